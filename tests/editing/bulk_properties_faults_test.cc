// GetProperties and PutProperties under SQLite allocation and I/O faults: a
// write answers a status and leaves a tag file that passes the integrity
// check and holds the rows before the call or all of those after it; a read
// that fails still gives both arrays with the identifiers' bounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>

#include "tests/core/server_fixture.h"
#include "tests/editing/bulk_plant.h"
#include "tests/editing/bulk_properties_calls.h"
#include "tests/support/layer_faults.h"
#include "tests/support/sqlite_faults.h"
#include "tfplatform/com/unique_variant.h"
#include "tfserver/constants.h"
#include "tfserver/status_codes.h"
#include "tfserver/update.h"

namespace tfs {
namespace {

using server_test::ServerTest;
using sqlite_faults::Kind;

// The parameter is a fault kind and a flag, passed unchanged to RunFaultLoop and Arm.
class BulkPropertiesFaultsTest : public ServerTest, public ::testing::WithParamInterface<std::tuple<Kind, bool>> {
 protected:
  // The fault layer is installed once for the suite, before any of its tests opens a tag file.
  static void SetUpTestSuite() { sqlite_faults::InstallOverLayer(); }
  void SetUp() override {
    ServerTest::SetUp();
    // The plant is built once per test into the template; each attempt copies it, so every attempt
    // starts from the same rows.
    bulk_test::BuildPlant(template_);
  }
  void TearDown() override {
    // The update interface is released before the server, and both before the fixture's teardown,
    // so no attempt's objects still hold the tag file.
    update_.Reset();
    server_.Reset();
    ServerTest::TearDown();
  }

  void Loop(const std::function<bool(IUpdate2*)>& run) {
    sqlite_faults::Operation loop;
    loop.file = work_;
    loop.reset = [&] {
      // Deleting SQLite's side files too keeps a journal or WAL left by a faulted attempt from
      // being applied to the fresh copy.
      for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(work_ + suffix);
      std::filesystem::copy_file(template_, work_);
      server_ = NewServer();
      ASSERT_EQ(server_test::PutTagFile(server_.Get(), work_), S_OK);
      ASSERT_EQ(server_->Open(), S_OK);
      ASSERT_EQ(server_.As(update_), S_OK);
    };
    loop.run = [&] { return run(update_.Get()); };
    loop.finish = [&] {
      update_.Reset();
      server_.Reset();
    };
    sqlite_faults::RunFaultLoop(loop, std::get<0>(GetParam()), std::get<1>(GetParam()));
  }

  // Passes S_OK, E_OUTOFMEMORY, E_FAIL or any status of facility 0xA and fails the test on
  // anything else, printing it in hex; it returns true only for S_OK, which the run hands back as
  // its own result.
  static bool Answered(HRESULT status) {
    EXPECT_TRUE(status == S_OK || status == E_OUTOFMEMORY || status == E_FAIL || HRESULT_FACILITY(status) == 0xA)
        << std::hex << "0x" << static_cast<unsigned long>(status);
    return status == S_OK;
  }

  // Both paths lie in the fixture's folder, which the base class sets up before these members are
  // initialized.
  const std::string template_ = folder_.File("template.ssd");
  const std::string work_ = folder_.File("plant.ssd");
  tf::ComPtr<ITFEngineer2> server_;
  tf::ComPtr<IUpdate2> update_;
};

TEST_P(BulkPropertiesFaultsTest, AMembersRowAndBoundsLandWholeOrNotAtAll) {
  Loop([](IUpdate2* update) {
    // One call carries a text, a number and two arrays of three numbers, so ARR's row and its
    // bounds must change together or stay as they were.
    const bulk_test::PutAnswer answer = bulk_test::Put(update, "PLC1/DB1/ARR", 1,
                                                       {{5000, tf::Variant(L"DB1.DBW40")},
                                                        {102, tf::Variant(99.0)},
                                                        {5005, bulk_test::IdArray({0, 1, 2})},
                                                        {5006, bulk_test::IdArray({4, 5, 6})}});
    return Answered(answer.status);
  });
}

TEST_P(BulkPropertiesFaultsTest, ABlockSymbolsTagListAndLevelOneRowsLandTogetherOrNotAtAll) {
  Loop([](IUpdate2* update) {
    // Changes the BLK symbol's Data Type and another value of the block in one call.
    return Answered(
        bulk_test::Put(update, "PLC1/BLK", 1, {{1, tf::Variant(LONG{TYPE_BLOCK})}, {5001, tf::Variant(L"CON7")}})
            .status);
  });
}

TEST_P(BulkPropertiesFaultsTest, AFailedReadStillGivesBothArrays) {
  std::filesystem::copy_file(template_, work_);
  server_ = NewServer();
  ASSERT_EQ(server_test::PutTagFile(server_.Get(), work_), S_OK);
  ASSERT_EQ(server_->Open(), S_OK);
  ASSERT_EQ(server_.As(update_), S_OK);
  long failed = 0;
  // The nth fault point is armed in turn on the same open server; each failed read must still
  // return both arrays, starting at lower bound 1 with one element per identifier.
  for (long nth = 1;; ++nth) {
    SCOPED_TRACE(nth);
    sqlite_faults::Arm(std::get<0>(GetParam()), nth, std::get<1>(GetParam()));
    const bulk_test::GetAnswer answer = bulk_test::Get(update_.Get(), "PLC1/DB2/C/Y", 1, {1, 5000, 7}, 1);
    const sqlite_faults::Tally tally = sqlite_faults::Disarm();
    if (!Answered(answer.status)) {
      ++failed;
      EXPECT_TRUE(answer.attributes.given);
      EXPECT_TRUE(answer.errors.given);
      EXPECT_EQ(answer.attributes.lower, 1);
      EXPECT_EQ(answer.attributes.elements.size(), 3U);
      EXPECT_EQ(answer.errors.elements.size(), 3U);
    }
    // The loop ends once a read runs without meeting its armed fault, or as soon as any check has
    // failed, so a failure is not repeated at every later point.
    if (!tally.met || HasFailure()) break;
  }
  // A read that meets no fault of this kind at all proves nothing here.
  if (std::get<0>(GetParam()) == Kind::kAllocation) {
    EXPECT_GT(failed, 0);
  }
}

// Every test runs once for each fault kind and flag from WriteFaults, named by WriteFaultName.
INSTANTIATE_TEST_SUITE_P(Faults, BulkPropertiesFaultsTest, sqlite_faults::WriteFaults(), sqlite_faults::WriteFaultName);

}  // namespace
}  // namespace tfs
