// The tree cursor and the element properties through the server object's
// IUpdate and IUpdate2 faces, on a tag file built for the test.
#include "editing/element_properties.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/tag_file_server.h"
#include "editing/resource_connections.h"
#include "store/connection_record_set.h"
#include "store/table_names.h"
#include "tests/core/server_fixture.h"
#include "tests/namespace/tag_file_rows.h"
#include "tests/support/raw_sqlite.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/com/unique_variant.h"
#include "tfplatform/dao/dao_error.h"
#include "tfplatform/dao/operation_scope.h"
#include "tfplatform/host/ns_status.h"
#include "tfserver/status_codes.h"

namespace tfs {

namespace {

using server_test::ServerOf;
using server_test::ServerTest;
using tag_file_rows::AddStructureRow;
using tag_file_rows::AddSymbol;

// An empty VARIANT for the id argument of ChangePos, GetPos and GetEntries. VariantInit sets it to
// VT_EMPTY, so there is nothing to clear.
VARIANT NoId() {
  VARIANT none;
  VariantInit(&none);
  return none;
}

// Adds one row to the resource's connection table inside an OperationScope on the database.
// is_default is the text stored in the default column, "True" or "False".
void AddConnection(tf::dao::Database& db, std::string_view resource, const char* name, const char* is_default) {
  tf::dao::OperationScope scope(&db);
  CConnectionRecordSet rows(&db);
  rows.Open(store::BracketedTableName(store::ResourceTable::kConnection, resource));
  rows.AddNew();
  rows.m_Connection = name;
  rows.m_DefaultConnection = is_default;
  rows.Update();
}

// PLC1 (absolute addresses), its symbols (Connection S1\CP1, Access 3,
// Visible 2): Motor (M0.0), the block symbols DB1, DB2, O'Neil|x and Empty
// (no tree); its trees, each member's Address "m" and its ID, the level-1
// rows' Connection "---":
//   1 DB1 { 2 A { 3 X }, 4 B }   5 DB2 { 6 A, 7 C { 8 Y } }   9 O'Neil|x { 10 Q }
// and the connections CON1 and CON2 (the default).
// PLC2 (symbolic): the symbol S1, no connections.
void BuildPlant(const std::string& path) {
  tag_file_test::TagFileBuilder builder(path);
  builder.AddResource("PLC1", "C:\\prog").AddResource("PLC2");
  tf::dao::Database& db = builder.Database();
  AddSymbol(db, "PLC1", tag_file_rows::Symbol("Motor", TYPE_BOOL, "M0.0"));
  AddSymbol(db, "PLC1", tag_file_rows::Symbol("DB1", 25, "DB1", "UDT1"));
  AddSymbol(db, "PLC1", tag_file_rows::Symbol("DB2", 25, "DB2", "UDT2"));
  AddSymbol(db, "PLC1", tag_file_rows::Symbol("O'Neil|x", 25, "DB3", "UDT3"));
  AddSymbol(db, "PLC1", tag_file_rows::Symbol("Empty", 25, "DB4", "UDT4"));
  const struct {
    LONG id;
    LONG level;
    const char* name;
  } rows[] = {{1, 1, "DB1"}, {2, 2, "A"}, {3, 3, "X"}, {4, 2, "B"},        {5, 1, "DB2"},
              {6, 2, "A"},   {7, 2, "C"}, {8, 3, "Y"}, {9, 1, "O'Neil|x"}, {10, 2, "Q"}};
  for (const auto& row : rows) {
    store::StructureRow member =
        tag_file_rows::Member(row.id, row.level, row.name, TYPE_INT, 16, 0, 0, "m" + std::to_string(row.id));
    // The level-1 rows get the Connection "---" instead of the symbols' "S1\\CP1", so the reads
    // can tell a block's level-1 row from its Tag List row. Each member's Address "m" plus its ID
    // shows in State which row changed.
    if (row.level == 1) member.m_Connection = "---";
    AddStructureRow(db, "PLC1", member);
  }
  // CON1 is added before CON2, which is the order GetConnections must list. CON2 is the default,
  // so PLC1's Connection reads "CON2".
  AddConnection(db, "PLC1", "CON1", "False");
  AddConnection(db, "PLC1", "CON2", "True");
  // PLC2 gets no connection rows, so its Connection and GetConnections both give E_FAIL.
  AddSymbol(db, "PLC2", tag_file_rows::Symbol("S1", TYPE_INT, "MW0"));
}

// Visible, Access, Connection and Address of every Tag List row ("T:" and
// the name) and every Structure row ("S:" and the ID) of PLC1 and PLC2.
using TableState = std::map<std::string, std::string>;

// Every test gets a freshly built plant file and one server opened on it. update_ and update2_ are
// two interfaces of that same server object.
class ElementPropertiesTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    path_ = folder_.File("plant.ssd");
    BuildPlant(path_);
    engineer_ = NewServer();
    // The tag file is put on the server before Open is called.
    ASSERT_EQ(server_test::PutTagFile(engineer_.Get(), path_), S_OK);
    ASSERT_EQ(engineer_->Open(), S_OK);
    ASSERT_EQ(engineer_.As(update_), S_OK);
    ASSERT_EQ(engineer_.As(update2_), S_OK);
  }
  void TearDown() override {
    // The interface pointers and the engineer are all released before the base TearDown runs.
    update_.Reset();
    update2_.Reset();
    engineer_.Reset();
    ServerTest::TearDown();
  }

  // Moves the tree cursor through IUpdate. Because this helper returns void, a failed ASSERT stops
  // only the helper, not the test.
  void MoveTo(const std::string& cursor) {
    tf::Bstr text = tf::Bstr::FromUtf8(cursor);
    ASSERT_EQ(update_->ChangePos(text.Get(), NoId(), 0), S_OK);
  }

  // Reads both resources' tables with raw SQL instead of through the server, so a test sees
  // exactly what was stored.
  TableState State() const {
    TableState state;
    for (const char* resource : {"PLC1", "PLC2"}) {
      // The key is followed by '#', then Visible, Access, Connection and Address separated by
      // spaces. IFNULL turns a null into the empty text, so a null Connection appears as two
      // spaces, as in "2 3  M0.0".
      const std::string columns =
          " || '#' || IFNULL(Visible, '') || ' ' || IFNULL(Access, '') || ' ' || "
          "IFNULL(Connection, '') || ' ' || IFNULL(Address, '')";
      const std::string text =
          test_support::RawSql(path_, std::string("SELECT '") + resource + " T:' || [Symbol Name]" + columns +
                                          " FROM [Tag List " + resource + "]; SELECT '" + resource + " S:' || ID" +
                                          columns + " FROM [Structure " + resource + "];");
      // A failed query shows up in the text as "<error", which fails the test and prints the whole
      // text.
      EXPECT_EQ(text.find("<error"), std::string::npos) << text;
      std::size_t begin = 0;
      // Each ';'-terminated piece of the text is taken as one row. Any text after the last ';' is
      // ignored.
      for (std::size_t end = text.find(';'); end != std::string::npos; begin = end + 1, end = text.find(';', begin)) {
        const std::string row = text.substr(begin, end - begin);
        // For example, "PLC1 T:Motor#2 3 S1\\CP1 M0.0" is stored under the key "PLC1 T:Motor" with
        // the value "2 3 S1\\CP1 M0.0".
        const std::size_t mark = row.find('#');
        state[row.substr(0, mark)] = row.substr(mark + 1);
      }
    }
    return state;
  }

  std::string path_;
  tf::ComPtr<ITFEngineer2> engineer_;
  tf::ComPtr<IUpdate> update_;
  tf::ComPtr<IUpdate2> update2_;
};

// The expected value is compared only when the expected status succeeds.
struct ReadCase {
  const char* cursor;
  ElementProperty property;
  HRESULT status;
  const char* value;  // the number or the text read
};

void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << "'" << c.cursor << "' property " << static_cast<int>(c.property);
}

// Short names for the case tables below.
constexpr auto kVisible = ElementProperty::kVisible;
constexpr auto kConnection = ElementProperty::kConnection;
constexpr auto kAccess = ElementProperty::kAccessRights;
constexpr auto kAddress = ElementProperty::kAddress;

class ElementReadTest : public ElementPropertiesTest, public testing::WithParamInterface<ReadCase> {
 protected:
  // The property's read through IUpdate: its status and what it gave.
  HRESULT Read(ElementProperty property, std::string& value) {
    // E_UNEXPECTED stays only if the property matches no case in the switch.
    HRESULT status = E_UNEXPECTED;
    switch (property) {
      case ElementProperty::kVisible: {
        // ITEM_NOCHANGE is the starting value, so a getter that writes nothing reads as that value
        // rather than as a leftover.
        VisibleConstants v = ITEM_NOCHANGE;
        status = update_->get_Visible(&v);
        value = std::to_string(v);
        break;
      }
      case ElementProperty::kAccessRights: {
        // ACCESS_NOCHANGE is the starting value, so a getter that writes nothing reads as that
        // value rather than as a leftover.
        AccessConstants a = ACCESS_NOCHANGE;
        status = update_->get_AccessRights(&a);
        value = std::to_string(a);
        break;
      }
      case ElementProperty::kConnection:
      case ElementProperty::kAddress: {
        tf::Bstr text;
        status = property == kConnection ? update_->get_Connection(text.Put()) : update_->get_Address(text.Put());
        // A null BSTR is shown as "<null>", so it cannot pass for the empty text that the root's
        // Address expects.
        value = text.IsNull() ? "<null>" : text.ToUtf8();
        break;
      }
    }
    return status;
  }
};

TEST_P(ElementReadTest, ReadsTheElementsRowOrTheLevelsValue) {
  const ReadCase& c = GetParam();
  MoveTo(c.cursor);
  std::string value;
  EXPECT_EQ(Read(c.property, value), c.status);
  if (SUCCEEDED(c.status)) {
    EXPECT_EQ(value, c.value);
  }
}

// "PLC1/Empty" has no tree, so its Address comes from its Tag List row, "DB4". "PLC1\\DB2.C/Y"
// mixes all three separators and still finds ID 8. "PLC1/Motor/A" fails because a symbol without a
// tree has no members. "PLC1/O'Neil" fails because only a whole name matches.
INSTANTIATE_TEST_SUITE_P(
    Levels, ElementReadTest,
    testing::Values(
        // The root and a resource touch no row (a resource that does not exist reads the same).
        ReadCase{"", kVisible, S_OK, "2"}, ReadCase{"", kAccess, S_OK, "3"}, ReadCase{"", kAddress, S_OK, ""},
        ReadCase{"", kConnection, E_WRONGLEVEL, ""}, ReadCase{"NOSUCH", kVisible, S_OK, "2"},
        ReadCase{"PLC1", kAccess, S_OK, "3"}, ReadCase{"PLC1", kAddress, S_OK, ""},
        // A resource's Connection is its default connection.
        ReadCase{"PLC1", kConnection, S_OK, "CON2"}, ReadCase{"PLC2", kConnection, E_FAIL, ""},
        // A symbol without a tree reads its Tag List row; a block symbol its level-1 row.
        ReadCase{"PLC1/Motor", kAddress, S_OK, "M0.0"}, ReadCase{"PLC1/Motor", kConnection, S_OK, "S1\\CP1"},
        ReadCase{"PLC1/Empty", kAddress, S_OK, "DB4"}, ReadCase{"PLC1/DB1", kConnection, S_OK, "---"},
        ReadCase{"PLC1/DB1", kAddress, S_OK, "m1"}, ReadCase{"PLC1\\DB2.C/Y", kAddress, S_OK, "m8"},
        ReadCase{"PLC1/DB1/A/X", kAddress, S_OK, "m3"}, ReadCase{"PLC1/O'Neil|x", kAddress, S_OK, "m9"},
        ReadCase{"PLC1/O'Neil|x/Q", kAddress, S_OK, "m10"},
        // A member is looked for only in the tree of its own symbol: C and Y
        // are members of DB2, not of DB1.
        ReadCase{"PLC1/DB1/C", kAddress, E_FAIL, ""}, ReadCase{"PLC1/DB1/C/Y", kVisible, E_FAIL, ""},
        ReadCase{"PLC1/DB1/X", kAddress, E_FAIL, ""}, ReadCase{"PLC1/Motor/A", kAddress, E_FAIL, ""},
        ReadCase{"PLC1/NOSUCH", kVisible, E_FAIL, ""}, ReadCase{"PLC1/O'Neil", kVisible, E_FAIL, ""},
        ReadCase{"PLC1//DB1", kVisible, E_INVALIDITEMLEXICAL, ""},
        ReadCase{"PLC1/", kAddress, E_INVALIDITEMLEXICAL, ""}));

// The getters, GetConnections, GetPos and GetEntries all refuse a null out pointer with E_POINTER.
TEST_F(ElementPropertiesTest, NullOutLocationsAreRefused) {
  MoveTo("PLC1/Motor");
  EXPECT_EQ(update_->get_Visible(nullptr), E_POINTER);
  EXPECT_EQ(update_->get_AccessRights(nullptr), E_POINTER);
  EXPECT_EQ(update_->get_Connection(nullptr), E_POINTER);
  EXPECT_EQ(update_->get_Address(nullptr), E_POINTER);
  EXPECT_EQ(update_->GetConnections(nullptr), E_POINTER);
  EXPECT_EQ(update_->GetPos(nullptr, NoId(), nullptr), E_POINTER);
  EXPECT_EQ(update_->GetEntries(nullptr, 0x30, NoId(), 0, nullptr), E_POINTER);
}

struct WriteCase {
  const char* cursor;
  ElementProperty property;
  const char* value;  // a number for Visible and AccessRights
  HRESULT status;
  // The keys are State keys and the values are full new value strings. Any row not listed must
  // keep its value.
  std::map<std::string, std::string> changed;  // the rows that change, as State gives them
};

void PrintTo(const WriteCase& c, std::ostream* os) {
  *os << "'" << c.cursor << "' property " << static_cast<int>(c.property) << " = '" << c.value << "'";
}

class ElementWriteTest : public ElementPropertiesTest, public testing::WithParamInterface<WriteCase> {
 protected:
  HRESULT Write(ElementProperty property, const std::string& value) {
    // The text is built for every property, but it is passed only for Connection and Address.
    // std::stol would throw on a value that is not a number.
    tf::Bstr text = tf::Bstr::FromUtf8(value);
    switch (property) {
      case ElementProperty::kVisible:
        return update_->put_Visible(static_cast<VisibleConstants>(std::stol(value)));
      case ElementProperty::kAccessRights:
        return update_->put_AccessRights(static_cast<AccessConstants>(std::stol(value)));
      case ElementProperty::kConnection:
        return update_->put_Connection(text.Get());
      case ElementProperty::kAddress:
        return update_->put_Address(text.Get());
    }
    // This line is reached only for a property value outside the enum.
    return E_UNEXPECTED;
  }
};

TEST_P(ElementWriteTest, WritesTheElementsRowsAndNoOthers) {
  const WriteCase& c = GetParam();
  TableState expected = State();
  // ASSERT_TRUE stops a mistyped key from adding an entry that State never gives, which would fail
  // the comparison in a confusing way.
  for (const auto& [row, value] : c.changed) {
    ASSERT_TRUE(expected.contains(row)) << row;
    expected[row] = value;
  }
  MoveTo(c.cursor);
  EXPECT_EQ(Write(c.property, c.value), c.status);
  // The whole map is compared, so a write to any row not listed in changed fails the test.
  EXPECT_EQ(State(), expected);
}

// Visible at "PLC1/DB1" changes T:DB1 and S:1 to S:4 but not S:5, where the next level-1 row
// starts. For example, S:2 goes from "2 3 S1\\CP1 m2" to "1 3 S1\\CP1 m2". AccessRights at a block
// symbol changes both its Tag List row and its level-1 row. The cases accept Visible 1 and 2 and
// AccessRights 1 to 3, and refuse Visible 0, 3 and 5 and AccessRights 0 and 4. The root refuses
// Visible 5 even though it stores nothing.
INSTANTIATE_TEST_SUITE_P(
    Levels, ElementWriteTest,
    testing::Values(
        // Visible writes the element's row and its whole subtree.
        WriteCase{"PLC1/DB1",
                  kVisible,
                  "1",
                  S_OK,
                  {{"PLC1 T:DB1", "1 3 S1\\CP1 DB1"},
                   {"PLC1 S:1", "1 3 --- m1"},
                   {"PLC1 S:2", "1 3 S1\\CP1 m2"},
                   {"PLC1 S:3", "1 3 S1\\CP1 m3"},
                   {"PLC1 S:4", "1 3 S1\\CP1 m4"}}},
        WriteCase{"PLC1/DB1/A", kVisible, "1", S_OK, {{"PLC1 S:2", "1 3 S1\\CP1 m2"}, {"PLC1 S:3", "1 3 S1\\CP1 m3"}}},
        WriteCase{"PLC1/DB2/C", kVisible, "1", S_OK, {{"PLC1 S:7", "1 3 S1\\CP1 m7"}, {"PLC1 S:8", "1 3 S1\\CP1 m8"}}},
        // The last tree runs to the end of the table.
        WriteCase{
            "PLC1/O'Neil|x",
            kVisible,
            "1",
            S_OK,
            {{"PLC1 T:O'Neil|x", "1 3 S1\\CP1 DB3"}, {"PLC1 S:9", "1 3 --- m9"}, {"PLC1 S:10", "1 3 S1\\CP1 m10"}}},
        WriteCase{"PLC1/Motor", kVisible, "1", S_OK, {{"PLC1 T:Motor", "1 3 S1\\CP1 M0.0"}}},
        // The other properties write the element's rows only.
        WriteCase{"PLC1/DB1", kAccess, "1", S_OK, {{"PLC1 T:DB1", "2 1 S1\\CP1 DB1"}, {"PLC1 S:1", "2 1 --- m1"}}},
        WriteCase{"PLC1/DB2/C/Y", kConnection, "CON9", S_OK, {{"PLC1 S:8", "2 3 CON9 m8"}}},
        WriteCase{"PLC1/DB2/A", kAddress, "DB2.DBW4", S_OK, {{"PLC1 S:6", "2 3 S1\\CP1 DB2.DBW4"}}},
        WriteCase{"PLC1/Empty", kAddress, "DB40", S_OK, {{"PLC1 T:Empty", "2 3 S1\\CP1 DB40"}}},
        WriteCase{"PLC1/Motor", kConnection, "O'Neil|x", S_OK, {{"PLC1 T:Motor", "2 3 O'Neil|x M0.0"}}},
        // An empty text is stored as null.
        WriteCase{"PLC1/Motor", kConnection, "", S_OK, {{"PLC1 T:Motor", "2 3  M0.0"}}},
        // The root and a resource keep nothing, and an Address there is refused.
        WriteCase{"", kVisible, "1", S_OK, {}}, WriteCase{"PLC1", kAccess, "1", S_OK, {}},
        WriteCase{"PLC1", kConnection, "CON1", S_OK, {}}, WriteCase{"PLC1", kAddress, "x", E_WRONGLEVEL, {}},
        WriteCase{"", kAddress, "x", E_WRONGLEVEL, {}},
        // A symbolic resource's addresses are not set here.
        WriteCase{"PLC2/S1", kAddress, "MW2", E_FAIL, {}},
        WriteCase{"PLC2/S1", kAccess, "2", S_OK, {{"PLC2 T:S1", "2 2 S1\\CP1 MW0"}}},
        // Values outside the property's table are refused, at every level.
        WriteCase{"PLC1/DB1", kVisible, "0", E_INVALIDARG, {}}, WriteCase{"PLC1/DB1", kVisible, "3", E_INVALIDARG, {}},
        WriteCase{"PLC1/DB1", kAccess, "0", E_INVALIDARG, {}}, WriteCase{"PLC1/DB1", kAccess, "4", E_INVALIDARG, {}},
        WriteCase{"", kVisible, "5", E_INVALIDARG, {}},
        // An element that does not exist is reported; nothing is written,
        // least of all a member of the same name in another tree.
        WriteCase{"PLC1/DB1/Nope", kVisible, "1", E_FAIL, {}}, WriteCase{"PLC1/DB1/C", kVisible, "1", E_FAIL, {}},
        WriteCase{"PLC1/DB1/C/Y", kConnection, "Z", E_FAIL, {}}, WriteCase{"PLC1/DB1/A/Y", kAccess, "1", E_FAIL, {}},
        WriteCase{"PLC1/NOSUCH", kAccess, "1", E_FAIL, {}}, WriteCase{"PLC1/Motor/A", kAddress, "x", E_FAIL, {}},
        WriteCase{"PLC1/.DB1", kVisible, "1", E_INVALIDITEMLEXICAL, {}}));

TEST_F(ElementPropertiesTest, ALockedFileGivesTheDatabaseErrorAndWritesNothing) {
  const TableState before = State();
  sqlite3* holder = nullptr;
  // A second raw connection takes the write lock with BEGIN IMMEDIATE. SQLite still lets other
  // connections read while that lock is held, which is why the reads below must succeed.
  ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &holder, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  struct Case {
    const char* cursor;
    ElementProperty property;
    // The cases fill the number for Visible and AccessRights and the text for Connection and
    // Address.
    PropertyValue value;
  };
  const Case cases[] = {{"PLC1/DB1", kVisible, {1, ""}},
                        {"PLC1/DB1/A", kAccess, {1, ""}},
                        {"PLC1/Motor", kConnection, {0, "CON9"}},
                        {"PLC1/Motor", kAddress, {0, "M1.0"}}};
  for (const Case& c : cases) {
    ElementAccess access;
    // Calls the element functions directly on the server's database, bypassing COM, so lock_wait
    // can be set to zero and no write waits for the lock.
    access.database = ServerOf(engineer_.Get()).Database();
    access.cursor = c.cursor;
    access.lock_wait = std::chrono::milliseconds(0);
    EXPECT_EQ(WriteElementProperty(access, c.property, c.value), tf::dao::StatusOf(tf::dao::ErrorNumber::kLocked))
        << c.cursor;
    // Reading goes on.
    PropertyValue read;
    EXPECT_EQ(ReadElementProperty(access, c.property, read), S_OK) << c.cursor;
  }
  // Releases the lock and closes the holder, then checks that no failed write left a change.
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  EXPECT_EQ(State(), before);
}

// Converts a one-dimensional SAFEARRAY of BSTRs to UTF-8 texts. Any other variant gives a single
// marker text, so the comparison fails with readable output.
std::vector<std::string> Texts(const VARIANT& value) {
  if (value.vt != (VT_ARRAY | VT_BSTR)) return {"<not an array of texts>"};
  std::vector<std::string> texts;
  tf::SafeArrayData<BSTR> data(value.parray);
  for (ULONG i = 0; i < value.parray->rgsabound[0].cElements; ++i) texts.push_back(tf::BstrToUtf8(data[i]));
  return texts;
}

// A member cursor lists its resource's connections, while the root has none to give
// (E_WRONGLEVEL). PLC2 has no connection rows (E_FAIL), and a trailing separator is a lexical
// error.
TEST_F(ElementPropertiesTest, GetConnectionsListsTheResourcesConnectionsInTableOrder) {
  struct Case {
    const char* cursor;
    HRESULT status;
    std::vector<std::string> names;
  };
  const Case cases[] = {{"PLC1", S_OK, {"CON1", "CON2"}},
                        {"PLC1/DB1/A", S_OK, {"CON1", "CON2"}},
                        {"", E_WRONGLEVEL, {}},
                        {"PLC2", E_FAIL, {}},
                        {"PLC1\\", E_INVALIDITEMLEXICAL, {}},
                        // A resource without tables: the engine's "table not found".
                        {"PLC9", tf::dao::StatusOf(tf::dao::ErrorNumber::kTableNotFound), {}}};
  for (const Case& c : cases) {
    MoveTo(c.cursor);
    tf::Variant connections;
    // Whatever the variant held before is emptied.
    connections.Put()->vt = VT_I4;
    EXPECT_EQ(update2_->GetConnections(connections.Get()), c.status) << c.cursor;
    // Every failing case expects the variant to be VT_EMPTY afterwards, even though it was set to
    // VT_I4 before the call.
    if (c.names.empty()) {
      EXPECT_EQ(connections.Get()->vt, VT_EMPTY) << c.cursor;
    } else {
      EXPECT_EQ(Texts(*connections.Get()), c.names) << c.cursor;
      // The array must start at index 0.
      EXPECT_EQ(connections.Get()->parray->rgsabound[0].lLbound, 0);
    }
  }
}

TEST_F(ElementPropertiesTest, TheTreeCursorIsApartFromTheNameSpacePosition) {
  tf::ComPtr<INSInfo2> ns;
  ASSERT_EQ(engineer_.As(ns), S_OK);
  tf::Bstr plc1(L"PLC1");
  ASSERT_EQ(ns->ChangePos(plc1.Get(), NoId(), 0), S_OK);
  ASSERT_EQ(ServerOf(engineer_.Get()).NsPosition(), "PLC1");
  // IUpdate and IUpdate2 share one cursor.
  tf::Bstr db1(L"R1/DB1");
  ASSERT_EQ(update_->ChangePos(db1.Get(), NoId(), 0), S_OK);
  tf::Bstr b(L"b");
  tf::Bstr path;
  // GetPos with a name gives the cursor with that name appended, and it does not move the cursor.
  EXPECT_EQ(update2_->GetPos(b.Get(), NoId(), path.Put()), S_OK);
  EXPECT_EQ(path.ToUtf8(), "R1/DB1/b");
  // From "R1/DB1" this call leaves the cursor at "R1", as the GetPos below shows. The value 7 is
  // refused with E_INVALIDARG.
  EXPECT_EQ(update2_->ChangePos(nullptr, NoId(), 2), S_OK);
  EXPECT_EQ(update_->GetPos(nullptr, NoId(), path.Put()), S_OK);
  EXPECT_EQ(path.ToUtf8(), "R1");
  EXPECT_EQ(update_->ChangePos(nullptr, NoId(), 7), E_INVALIDARG);
  // None of the tree cursor's moves changed INSInfo2's position.
  EXPECT_EQ(ServerOf(engineer_.Get()).NsPosition(), "PLC1");
  // Closing and opening the tag file keeps it.
  ASSERT_EQ(engineer_->Close(), S_OK);
  ASSERT_EQ(engineer_->Open(), S_OK);
  EXPECT_EQ(update_->GetPos(nullptr, NoId(), path.Put()), S_OK);
  EXPECT_EQ(path.ToUtf8(), "R1");
}

// The plain names GetEntries lists at the tree cursor.
std::vector<std::wstring> Listed(INSEntries* browse) {
  std::vector<std::wstring> names;
  LONG count = 0;
  EXPECT_EQ(browse->get_Count(&count), S_OK);
  for (LONG i = 1; i <= count; ++i) {
    tf::Variant entry;
    EXPECT_EQ(browse->get_Item(i, entry.Put()), S_OK);
    tf::SafeArrayData<VARIANT> fields(entry.Get()->parray);
    names.emplace_back(fields[0].bstrVal, SysStringLen(fields[0].bstrVal));
  }
  return names;
}

TEST_F(ElementPropertiesTest, GetEntriesListsEveryRowAtTheCursorWhateverItsVisible) {
  // Motor and the member A are hidden first, so every listing below would show if the hidden rows
  // were left out.
  MoveTo("PLC1/Motor");
  ASSERT_EQ(update_->put_Visible(ITEM_NOTVISIBLE), S_OK);
  MoveTo("PLC1/DB1/A");
  ASSERT_EQ(update_->put_Visible(ITEM_NOTVISIBLE), S_OK);
  tf::Bstr all(L"*");
  struct Case {
    const char* cursor;
    LONG ordering;
    std::vector<std::wstring> names;
  };
  const Case cases[] = {{"", 0x11, {L"PLC1", L"PLC2"}},
                        {"PLC1", 0x31, {L"DB1", L"DB2", L"Empty", L"Motor", L"O'Neil|x"}},
                        {"PLC1", 0x21, {L"Motor"}},
                        {"PLC1/DB1", 0x31, {L"A", L"B"}},
                        {"PLC1/DB1/A", 0x31, {L"X"}}};
  for (const Case& c : cases) {
    MoveTo(c.cursor);
    tf::ComPtr<INSEntries> browse;
    // Each listing is compared in order, so its sort order is checked too.
    ASSERT_EQ(update2_->GetEntries(all.Get(), c.ordering, NoId(), 0, browse.Put()), S_OK) << c.cursor;
    EXPECT_EQ(Listed(browse.Get()), c.names) << c.cursor;
  }
  tf::ComPtr<INSEntries> browse;
  // Through IUpdate, ordering 0x2 gives E_NOTIMPL, and any pattern other than "*" gives
  // E_INVALIDARG and leaves browse null.
  EXPECT_EQ(update_->GetEntries(all.Get(), 0x2, NoId(), 0, browse.Put()), E_NOTIMPL);
  tf::Bstr other(L"A*");
  EXPECT_EQ(update_->GetEntries(other.Get(), 0x30, NoId(), 0, browse.Put()), E_INVALIDARG);
  EXPECT_EQ(browse.Get(), nullptr);
  // INSInfo2's listing at the same place leaves the hidden rows out.
  tf::ComPtr<INSInfo2> ns;
  ASSERT_EQ(engineer_.As(ns), S_OK);
  // The namespace position is set directly on the server rather than through ChangePos. With the
  // same ordering that listed Motor above, the result is empty because Motor is hidden.
  ServerOf(engineer_.Get()).NsPosition() = "PLC1";
  ASSERT_EQ(ns->GetNSEntries(all.Get(), 0x21, NoId(), 0, browse.Put()), S_OK);
  EXPECT_EQ(Listed(browse.Get()), std::vector<std::wstring>{});
}

}  // namespace

}  // namespace tfs
