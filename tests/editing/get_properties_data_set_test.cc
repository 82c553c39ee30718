// GetProperties over a generated tag file: every attribute of every symbol
// and of every member of a block equals what the tag file's rows hold, read
// with plain SQLite.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/tag_file_server.h"
#include "generator/data_set.h"
#include "tests/core/server_fixture.h"
#include "tests/editing/bulk_properties_calls.h"
#include "tfserver/constants.h"

namespace tfs {
namespace {

using server_test::ServerTest;
using Strings = std::vector<std::string>;

// The attribute IDs asked of GetProperties for each name. ExpectAttributes' expected lists hold
// one value per ID in this same order.
const std::vector<LONG> kEveryId = {1, 4, 5, 102, 103, 5000, 5001, 5002, 5003, 5004, 5005, 5006, 5007, 5008};

// One row of a table as plain SQLite reads it, by column name.
class RawRows {
 public:
  RawRows(sqlite3* db, const std::string& sql) { sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr); }
  ~RawRows() { sqlite3_finalize(statement_); }
  RawRows(const RawRows&) = delete;
  RawRows& operator=(const RawRows&) = delete;

  bool Next() { return statement_ != nullptr && sqlite3_step(statement_) == SQLITE_ROW; }
  // Finds a column by a linear search of the names. An unknown name records a failure and falls
  // back to column 0.
  int Column(const char* name) const {
    for (int i = 0; i < sqlite3_column_count(statement_); ++i)
      if (std::string(sqlite3_column_name(statement_, i)) == name) return i;
    ADD_FAILURE() << "no column " << name;
    return 0;
  }
  // As GetProperties gives the column: null reads as 0 or the empty text.
  std::string Integer(const char* name) const {
    // The value is prefixed "I4:". sqlite3_column_int64 gives 0 for a null.
    return "I4:" + std::to_string(sqlite3_column_int64(statement_, Column(name)));
  }
  std::string Real(const char* name, const char* kind = "R8") const {
    char text[48];
    // The value is prefixed with kind, which is "DATE" for the time stamp. %.17g prints enough
    // digits to tell any two doubles apart, so the comparison is exact.
    std::snprintf(text, sizeof text, "%s:%.17g", kind, sqlite3_column_double(statement_, Column(name)));
    return text;
  }
  std::string Text(const char* name) const {
    const unsigned char* text = sqlite3_column_text(statement_, Column(name));
    // sqlite3_column_text gives null for a null column, which is shown here as the empty text
    // after "BSTR:".
    return std::string("BSTR:") + (text != nullptr ? reinterpret_cast<const char*>(text) : "");
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

class GetPropertiesDataSetTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    dataset::CreateEmptyTagFile(path_);
    // One symbolic resource, one resource of a program: members with
    // addresses of their own and without.
    dataset::GenerateTagFile(path_, {2, 1, 30, 3, 80, 7});
    server_ = NewServer();
    ASSERT_EQ(server_test::PutTagFile(server_.Get(), path_), S_OK);
    ASSERT_EQ(server_->Open(), S_OK);
    ASSERT_EQ(server_.As(update_), S_OK);
    // A separate read-only connection, next to the server's, from which the expected values are
    // read.
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &raw_, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  }
  void TearDown() override {
    sqlite3_close(raw_);
    update_.Reset();
    server_.Reset();
    ServerTest::TearDown();
  }

  // Reads a name's attributes through bulk_test::Get and expects both the values and the per-ID
  // errors. The errors are "1" exactly where the value is "EMPTY". A symbol has eight values and
  // six "EMPTY", so its errors are eight "0" followed by six "1".
  void ExpectAttributes(const std::string& name, const Strings& values) {
    SCOPED_TRACE(name);
    const bulk_test::GetAnswer answer = bulk_test::Get(update_.Get(), name, 1, kEveryId);
    ASSERT_EQ(answer.status, S_OK);
    EXPECT_EQ(answer.attributes.elements, values);
    Strings errors;
    for (const std::string& value : values) errors.push_back(value == "EMPTY" ? "1" : "0");
    EXPECT_EQ(answer.errors.elements, errors);
  }

  const std::string path_ = folder_.File("plant.ssd");
  tf::ComPtr<ITFEngineer2> server_;
  tf::ComPtr<IUpdate2> update_;
  sqlite3* raw_ = nullptr;
};

TEST_F(GetPropertiesDataSetTest, EverySymbolsAttributesAreItsTagListRows) {
  long symbols = 0;
  for (const char* resource : {"PLC1", "PLC2"}) {
    RawRows rows(raw_, std::string("SELECT * FROM \"Tag List ") + resource + "\"");
    while (rows.Next()) {
      ++symbols;
      // substr(5) drops the "BSTR:" prefix, giving names such as "PLC1\\Motor".
      ExpectAttributes(std::string(resource) + "\\" + rows.Text("Symbol Name").substr(5),
                       {rows.Integer("Data Type"), rows.Real("Time Stamp", "DATE"), rows.Integer("Access"),
                        rows.Real("EUHi"), rows.Real("EULo"), rows.Text("Address"), rows.Text("Connection"),
                        rows.Integer("Visible"), "EMPTY", "EMPTY", "EMPTY", "EMPTY", "EMPTY", "EMPTY"});
    }
  }
  // Guards against the loop passing only because the tables are empty.
  EXPECT_GT(symbols, 60);
}

TEST_F(GetPropertiesDataSetTest, EveryMembersAttributesAreItsStructureRow) {
  for (const char* resource : {"PLC1", "PLC2"}) {
    // Ordered by ID so that every row comes after the rows above it in its tree.
    RawRows rows(raw_, std::string("SELECT * FROM \"Structure ") + resource + "\" ORDER BY ID");
    // The element path of the row: the resource, then one name per level.
    std::vector<std::string> path = {resource};
    long members = 0;
    while (rows.Next()) {
      // substr(3) drops "I4:". After resize(level), the path keeps the resource and the names of
      // the levels above this row. A level-2 row therefore gives "PLC1\\block\\member".
      const auto level = static_cast<std::size_t>(std::stol(rows.Integer("Level").substr(3)));
      path.resize(level);
      path.push_back(rows.Text("Symbol Name").substr(5));
      // A level-1 row only starts a new block's path and is not checked as a member.
      if (level == 1) continue;
      ++members;
      std::string name;
      for (const std::string& element : path) name += (name.empty() ? "" : "\\") + element;
      ExpectAttributes(
          name, {rows.Integer("Data Type"), "EMPTY", rows.Integer("Access"), rows.Real("EUHi"), rows.Real("EULo"),
                 rows.Text("Address"), rows.Text("Connection"), rows.Integer("Visible"), rows.Text("Block Type"),
                 "EMPTY", "EMPTY", "EMPTY", rows.Integer("Size"), rows.Integer("Offset")});
      // Stops at the first mismatch so that one wrong column does not repeat its failure for every
      // later member.
      if (HasFailure()) return;
    }
    EXPECT_EQ(members, 3 * 80);
  }
}

}  // namespace
}  // namespace tfs
