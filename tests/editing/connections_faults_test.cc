// GetConnections under I/O faults: a read that fails anywhere, also halfway
// through a long Connection table, answers the failure and hands out no list;
// a read that answers success hands out every connection.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "tests/core/server_fixture.h"
#include "tests/support/layer_faults.h"
#include "tests/support/raw_sqlite.h"
#include "tests/support/sqlite_faults.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_variant.h"
#include "tfplatform/dao/engine.h"

namespace tfs {
namespace {

using server_test::ServerTest;

// Enough connections to fill many pages of the table and many batches of a
// walk over it.
constexpr int kConnections = 2000;

class ConnectionsFaultsTest : public ServerTest {
 protected:
  static void SetUpTestSuite() { sqlite_faults::InstallOverLayer(); }
  void SetUp() override {
    ServerTest::SetUp();
    path_ = folder_.File("plant.ssd");
    {
      tag_file_test::TagFileBuilder builder(path_);
      builder.AddResource("PLC1").AddLookupTable();
    }
    ASSERT_EQ(test_support::RawSql(path_, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                              std::to_string(kConnections) +
                                              ") INSERT INTO [Connection PLC1] SELECT printf('CON%05d %s', i, "
                                              "substr(hex(zeroblob(40)), 1, 80)), 'False' FROM n;"),
              "");
  }

  std::string path_;
};

TEST_F(ConnectionsFaultsTest, AReadCutShortAnswersItsFailureAndNoList) {
  bool failed = false;
  for (long nth = 1;; ++nth) {
    tf::ComPtr<ITFEngineer2> engineer = NewServer();
    ASSERT_EQ(server_test::PutTagFile(engineer.Get(), path_), S_OK);
    // Opened afresh each time, so that the table's pages are read by the walk.
    ASSERT_EQ(engineer->Open(), S_OK);
    tf::ComPtr<IUpdate> update;
    ASSERT_EQ(engineer.As(update), S_OK);
    ASSERT_EQ(update->ChangePos(tf::Bstr(L"PLC1").Get(), *tf::Variant().Get(), 0), S_OK);
    tf::Variant connections;
    sqlite_faults::Arm(sqlite_faults::Kind::kIo, nth, false);
    const HRESULT status = update->GetConnections(connections.Put());
    const sqlite_faults::Tally tally = sqlite_faults::Disarm();
    if (SUCCEEDED(status)) {
      ASSERT_EQ(connections.Type(), VT_ARRAY | VT_BSTR) << nth;
      EXPECT_EQ(connections.Get()->parray->rgsabound[0].cElements, static_cast<ULONG>(kConnections)) << nth;
    } else {
      EXPECT_EQ(connections.Type(), VT_EMPTY) << nth;
      failed = true;
    }
    engineer->Close();
    if (!tally.met) break;
    ASSERT_LT(nth, 1000) << "the read never ran without meeting its fault";
  }
  EXPECT_TRUE(failed);
}

}  // namespace
}  // namespace tfs
