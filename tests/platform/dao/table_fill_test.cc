// Filling a table through one prepared INSERT with its declared extra
// indexes built at the end: the rows land in order, and the indexes are
// there (and used) after the fill, after a fill left without Finish, and
// after a write rolled back halfway.
#include "tfplatform/dao/table_fill.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/platform/dao/dao_test_support.h"
#include "tests/support/raw_sqlite.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/engine.h"
#include "tfplatform/dao/operation_scope.h"
#include "tfplatform/dao/write_transaction.h"

namespace tf::dao {
namespace {

using namespace std::chrono_literals;
using testing::Column;
using testing::ErrorOf;
using testing::TempDir;

constexpr std::array<std::string_view, 3> kColumns{"ElementName", "AbsoluteAddress", "Server"};
// A table of the Lookup Table's layout under a name of its own, so that its
// index is declared for this suite alone.
constexpr const char* kTable = "Fill Entries";
constexpr const char* kIndex = "__tf_x:Fill Entries:ElementName";

class TableFillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Instance().DeclareExtraIndex({kTable, "ElementName", {"ElementName"}});
    path_ = dir_.File("t.ssd");
    db_ = Engine::Instance().DefaultWorkspace().CreateDatabase(path_);
    TableDefInfo table = testing::LookupTable();
    table.name = kTable;
    db_->CreateTableDef(table);
    Fill(*db_, {"OLD\\A", "OLD\\B"}, /*finish=*/true);
  }

  // Fills the table with one row per name inside a write of its own.
  static void Fill(Database& db, const std::vector<std::string>& names, bool finish) {
    WriteTransaction write(db, 100ms);
    {
      TableFill fill(db, kTable, kColumns);
      for (const std::string& name : names) {
        fill.SetText(0, name);
        const std::string runtime_name = "_" + name;  // bound, not copied
        fill.SetText(1, runtime_name);
        fill.SetText(2, "");
        fill.Append();
      }
      if (finish) fill.Finish();
    }
    write.Commit();
  }

  std::vector<std::string> Indexes() {
    return testing::RawQuery(
        path_, std::string("SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = '") + kTable + "'");
  }
  // The plan SQLite makes for the search by element name.
  std::string SearchPlan() {
    return test_support::RawSql(
        path_, std::string("EXPLAIN QUERY PLAN SELECT * FROM \"") + kTable + "\" WHERE ElementName = 'x'");
  }
  std::vector<std::string> Rows() {
    return testing::RawQuery(
        path_,
        "SELECT \"Index\" || ' ' || ElementName || ' ' || coalesce(AbsoluteAddress, 'null') || ' ' || "
        "coalesce(Server, 'null') FROM \"Fill Entries\" ORDER BY \"Index\"");
  }

  TempDir dir_;
  std::string path_;
  std::unique_ptr<Database> db_;
};

TEST_F(TableFillTest, AppendsInOrderAndBuildsTheIndexAtTheEnd) {
  WriteTransaction write(*db_, 100ms);
  {
    TableFill fill(*db_, kTable, kColumns);
    // While the table fills, its extra index is gone.
    EXPECT_TRUE(Column(*db_, std::string("SELECT name FROM sqlite_schema WHERE name = '") + kIndex + "'").empty());
    fill.SetText(0, "NEW\\C");
    fill.SetText(1, "_C");
    fill.SetText(2, "@S");
    fill.Append();
    // A column not set is null.
    fill.SetText(0, "NEW\\D");
    fill.Append();
    fill.Finish();
    EXPECT_EQ(ErrorOf([&] { fill.Append(); }), 3000);
  }
  write.Commit();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1 OLD\\A _OLD\\A null", "2 OLD\\B _OLD\\B null", "3 NEW\\C _C @S",
                                              "4 NEW\\D null null"}));
  EXPECT_EQ(Indexes(), (std::vector<std::string>{kIndex}));
  EXPECT_NE(SearchPlan().find(kIndex), std::string::npos) << SearchPlan();
}

TEST_F(TableFillTest, LeftWithoutFinishTheWriteStillCommitsTheIndex) {
  Fill(*db_, {"NEW\\C"}, /*finish=*/false);
  EXPECT_EQ(Rows().size(), 3u);
  EXPECT_EQ(Indexes(), (std::vector<std::string>{kIndex}));
  EXPECT_NE(SearchPlan().find(kIndex), std::string::npos) << SearchPlan();
}

TEST_F(TableFillTest, AWriteAbandonedHalfwayLeavesTheTableWithItsIndex) {
  const std::vector<std::string> before = Rows();
  EXPECT_THROW(
      {
        WriteTransaction write(*db_, 100ms);
        TableFill fill(*db_, kTable, kColumns);
        fill.SetText(0, "NEW\\C");
        fill.Append();
        throw std::runtime_error("halfway");
      },
      std::runtime_error);
  EXPECT_EQ(Rows(), before);
  EXPECT_EQ(Indexes(), (std::vector<std::string>{kIndex}));
  EXPECT_NE(SearchPlan().find(kIndex), std::string::npos) << SearchPlan();
}

TEST_F(TableFillTest, AFailedAppendInsertsNothingAndTheFillGoesOn) {
  WriteTransaction write(*db_, 100ms);
  {
    TableFill fill(*db_, kTable, std::array<std::string_view, 2>{"Index", "ElementName"});
    fill.SetText(0, "1");  // the key of OLD\A
    fill.SetText(1, "DUPLICATE");
    EXPECT_EQ(ErrorOf([&] { fill.Append(); }), 3022);
    fill.SetText(0, "7");
    fill.SetText(1, "NEW\\E");
    fill.Append();
    fill.Finish();
  }
  write.Commit();
  EXPECT_EQ(Rows().size(), 2u + 1u);
  EXPECT_EQ(testing::RawQuery(path_, "SELECT ElementName FROM \"Fill Entries\" WHERE \"Index\" = 7"),
            (std::vector<std::string>{"NEW\\E"}));
}

TEST_F(TableFillTest, RefusesWhatItCannotFill) {
  // Outside a write that holds the lock.
  EXPECT_EQ(ErrorOf([&] { TableFill fill(*db_, kTable, kColumns); }), 3000);
  {
    OperationScope scope(db_.get());
    EXPECT_EQ(ErrorOf([&] { TableFill fill(*db_, kTable, kColumns); }), 3000);
  }
  WriteTransaction write(*db_, 100ms);
  EXPECT_EQ(ErrorOf([&] { TableFill fill(*db_, "No Such Table", kColumns); }), 3078);
  EXPECT_EQ(ErrorOf([&] { TableFill fill(*db_, kTable, std::array<std::string_view, 1>{"Nope"}); }), 3265);
  TableFill fill(*db_, kTable, kColumns);
  EXPECT_EQ(ErrorOf([&] { fill.SetText(3, "x"); }), 3265);
}

}  // namespace
}  // namespace tf::dao
