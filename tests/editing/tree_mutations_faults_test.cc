// The tree edits and the copies under SQLite allocation and I/O faults: every
// run answers a status and leaves a tag file that passes the integrity check
// and holds the state before the call or the one after it; a copy's name
// holds no file or a whole copy, never a part of one.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>

#include "editing/database_copies.h"
#include "tests/core/server_fixture.h"
#include "tests/support/layer_faults.h"
#include "tests/support/raw_sqlite.h"
#include "tests/support/sqlite_faults.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_variant.h"
#include "tfplatform/dao/engine.h"
#include "tfserver/constants.h"
#include "tfserver/status_codes.h"
#include "tfserver/update.h"

namespace tfs {
namespace {

using server_test::ServerTest;
using sqlite_faults::Kind;

HRESULT At(IUpdate2* update, const char* position) {
  return update->ChangePos(tf::Bstr::FromUtf8(position).Get(), *tf::Variant().Get(), 0);
}

class TreeFaultsTest : public ServerTest, public ::testing::WithParamInterface<std::tuple<Kind, bool>> {
 protected:
  static void SetUpTestSuite() { sqlite_faults::InstallOverLayer(); }
  void SetUp() override {
    ServerTest::SetUp();
    {
      tag_file_test::TagFileBuilder builder(template_);
      builder.AddResource("R1").AddLookupTable();
    }
    // N1 {a}, N2 {b with two bounds}.
    tf::ComPtr<ITFEngineer2> server = NewServer();
    ASSERT_EQ(server_test::PutTagFile(server.Get(), template_), S_OK);
    ASSERT_EQ(server->Open(), S_OK);
    tf::ComPtr<IUpdate2> update;
    ASSERT_EQ(server.As(update), S_OK);
    for (const auto& [position, name, node] : {std::tuple{"R1", "N1", true}, std::tuple{"R1/N1", "a", false},
                                               std::tuple{"R1", "N2", true}, std::tuple{"R1/N2", "b", false}}) {
      ASSERT_EQ(At(update.Get(), position), S_OK);
      const tf::Bstr text = tf::Bstr::FromUtf8(name);
      ASSERT_EQ(node ? update->AddNewBlock(text.Get())
                     : update->AddNewSymbol(text.Get(), tf::Bstr(L"MW0").Get(), tf::Bstr(L"PN1").Get(), ACCESS_BOTH),
                S_OK);
    }
    ASSERT_EQ(server->Close(), S_OK);
    ASSERT_EQ(test_support::RawSql(template_, "INSERT INTO [Bounds R1] VALUES (4, 1, 0, 9), (4, 2, 1, 3)"), "");
  }
  void TearDown() override {
    update_.Reset();
    server_.Reset();
    ServerTest::TearDown();
  }

  // `file` is the file the loop checks; `prepare` puts what else the call
  // meets in place before each run.
  void Loop(const std::function<HRESULT(IUpdate2*)>& run, const std::string& file,
            const std::function<void()>& prepare = {}) {
    sqlite_faults::Operation loop;
    loop.file = file;
    loop.reset = [&] {
      for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(work_ + suffix);
      std::filesystem::copy_file(template_, work_);
      server_ = NewServer();
      ASSERT_EQ(server_test::PutTagFile(server_.Get(), work_), S_OK);
      ASSERT_EQ(server_->Open(), S_OK);
      ASSERT_EQ(server_.As(update_), S_OK);
      if (prepare) prepare();
    };
    loop.run = [&] {
      const HRESULT status = run(update_.Get());
      EXPECT_TRUE(status == S_OK || status == E_OUTOFMEMORY || status == E_FAIL || status == E_CREATEDATABASEFAILED ||
                  HRESULT_FACILITY(status) == 0xA || status == kCopyTargetHeld)
          << std::hex << "0x" << static_cast<unsigned long>(status);
      return status == S_OK;
    };
    loop.finish = [&] {
      update_.Reset();
      server_.Reset();
    };
    sqlite_faults::RunFaultLoop(loop, std::get<0>(GetParam()), std::get<1>(GetParam()));
  }

  const std::string template_ = folder_.File("template.ssd");
  const std::string work_ = folder_.File("plant.ssd");
  tf::ComPtr<ITFEngineer2> server_;
  tf::ComPtr<IUpdate2> update_;
};

TEST_P(TreeFaultsTest, AChildThatMovesRowsAndBoundsLandsWholeOrNotAtAll) {
  Loop(
      [](IUpdate2* update) {
        if (At(update, "R1/N1") != S_OK) return E_FAIL;
        return update->AddNewSymbol(tf::Bstr(L"x").Get(), tf::Bstr(L"MW2").Get(), tf::Bstr(L"PN1").Get(), ACCESS_BOTH);
      },
      work_);
}

TEST_P(TreeFaultsTest, ATopLevelNodeLandsWholeOrNotAtAll) {
  Loop(
      [](IUpdate2* update) {
        if (At(update, "R1") != S_OK) return E_FAIL;
        return update->AddNewBlock(tf::Bstr(L"N3").Get());
      },
      work_);
}

TEST_P(TreeFaultsTest, ASymbolWithItsTreeAndBoundsIsDeletedWholeOrNotAtAll) {
  Loop(
      [](IUpdate2* update) {
        if (At(update, "R1") != S_OK) return E_FAIL;
        return update->Delete(tf::Bstr(L"N2").Get());
      },
      work_);
}

TEST_P(TreeFaultsTest, ACopysNameHoldsAWholeCopyOrWhatWasThere) {
  const std::string copy = folder_.File("COPY.ssd");
  Loop(
      [&](IUpdate2* update) {
        const HRESULT status =
            update->CreateDatabase(tf::Bstr::FromUtf8(folder_.File("copy.wsd")).Get(), VARIANT_FALSE);
        // Nothing but the copy itself is left beside it.
        for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
          EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos) << entry.path();
        }
        return status;
      },
      copy,
      [&] {
        // What stood under the name before: a tag file of its own, without
        // the symbols.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(copy + suffix);
        std::filesystem::copy_file(template_, copy);
        ASSERT_EQ(test_support::RawSql(copy, "DELETE FROM [Tag List R1]"), "");
      });
}

INSTANTIATE_TEST_SUITE_P(Faults, TreeFaultsTest, sqlite_faults::WriteFaults(), sqlite_faults::WriteFaultName);
}  // namespace
}  // namespace tfs
