/*
 * Tests the tag file server's item-attribute calls. QueryAttributeIDs lists the attribute set of a
 * full element name that the Lookup Table holds. GetDescription fills one value and one error per
 * identifier from a symbol's Tag List row or a block member's Structure row. Each test first calls
 * Make, which writes a tag file with the builder helpers, hands it to a fresh server and usually
 * opens it. Describe and QueryIds then call the server and keep the out-VARIANTs in fixture
 * fields, which Values, Longs and Texts turn into comparable vectors. Mark and NewTrace cut the
 * trace so a test compares only the lines its own calls wrote.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/tag_file_server.h"
#include "store/resource_record_set.h"
#include "store/structure_record_set.h"
#include "store/table_names.h"
#include "store/tag_list_record_set.h"
#include "tests/core/server_fixture.h"
#include "tfplatform/com/text.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/com/unique_variant.h"
#include "tfplatform/dao/dao_error.h"
#include "tfplatform/dao/operation_scope.h"
#include "tfplatform/host/ns_status.h"

namespace tfs {

namespace {

using server_test::ServerOf;
using server_test::ServerTest;
using store::BracketedTableName;
using store::ResourceTable;

// One symbol or member as the tests write it. data_type and access are narrowed to a byte when
// stored, eu_high and eu_low are the EU limits, and block_type is set only on block symbols and
// their level 1 Structure rows.
struct Row {
  const char* name;
  LONG data_type;
  LONG access;
  double eu_high;
  double eu_low;
  const char* block_type;
};

// Appends one row to the Tag List table of `resource`, whose bracketed name BracketedTableName
// builds. The OperationScope spans open, AddNew and Update, and nothing is stored until Update.
void AddSymbolRow(tag_file_test::TagFileBuilder& builder, const char* resource, const Row& row) {
  tf::dao::OperationScope scope(&builder.Database());
  CTagListRecordSet symbols(&builder.Database());
  symbols.Open(BracketedTableName(ResourceTable::kTagList, resource));
  symbols.AddNew();
  symbols.m_SymbolName = row.name;
  symbols.m_DataType = static_cast<BYTE>(row.data_type);
  symbols.m_Access = static_cast<BYTE>(row.access);
  symbols.m_EUHi = row.eu_high;
  symbols.m_EULo = row.eu_low;
  symbols.m_BlockType = row.block_type;
  symbols.Update();
}

// Appends one member row to the Structure table of `resource`. id gives the row order, and level
// places the member: a level 1 row opens a block and deeper rows nest under the nearest shallower
// row before them, as the lookups in MembersAreFoundInsideTheirOwnBlockOnly expect.
void AddStructureRow(tag_file_test::TagFileBuilder& builder, const char* resource, LONG id, LONG level,
                     const Row& row) {
  tf::dao::OperationScope scope(&builder.Database());
  CStructureRecordSet members(&builder.Database());
  members.Open(BracketedTableName(ResourceTable::kStructure, resource));
  members.AddNew();
  members.m_ID = id;
  members.m_Level = level;
  members.m_SymbolName = row.name;
  members.m_DataType = static_cast<BYTE>(row.data_type);
  members.m_Access = static_cast<BYTE>(row.access);
  members.m_EUHi = row.eu_high;
  members.m_EULo = row.eu_low;
  members.m_BlockType = row.block_type;
  members.Update();
}

// A Resource row whose five tables were never made.
void AddResourceRowOnly(tag_file_test::TagFileBuilder& builder, const char* resource) {
  tf::dao::OperationScope scope(&builder.Database());
  CResourceRecordSet resources(&builder.Database());
  // Open with no table name works on the Resource table itself. Only m_ResourceID is set, so Ghost
  // has no Tag List or Structure table, which the Ghost cases in WhatIsMissingDecidesTheResult
  // rely on.
  resources.Open();
  resources.AddNew();
  resources.m_ResourceID = resource;
  resources.Update();
}

// Builds a one-dimensional VT_I4 SAFEARRAY whose first index is `lower`; for example, ids {5, 102}
// with lower 1 sit at indices 1 and 2. GetDescription is expected to carry that bound over to its
// out arrays.
tf::Variant IdArray(const std::vector<LONG>& ids, LONG lower = 0) {
  tf::SafeArray array = tf::SafeArray::CreateVector(VT_I4, lower, static_cast<ULONG>(ids.size()));
  for (std::size_t i = 0; i < ids.size(); ++i) {
    LONG at = lower + static_cast<LONG>(i);
    LONG id = ids[i];
    // Each put is checked with EXPECT rather than ASSERT, so a failed write is reported but the
    // array is still returned.
    EXPECT_EQ(SafeArrayPutElement(array.Get(), &at, &id), S_OK);
  }
  return tf::Variant(std::move(array));
}

// "EMPTY", "I2:18", "I4:2", "R8:100.5".
std::string Show(const VARIANT& value) {
  // The buffer is used only for R8. %g prints 100.5 as 100.5 and 9.0 as 9, which is why the
  // expected strings read R8:9 and R8:8.
  char text[64];
  switch (value.vt) {
    case VT_EMPTY:
      return "EMPTY";
    case VT_I2:
      return "I2:" + std::to_string(value.iVal);
    case VT_I4:
      return "I4:" + std::to_string(value.lVal);
    case VT_R8:
      std::snprintf(text, sizeof text, "R8:%g", value.dblVal);
      return text;
    default:
      // Any other type is shown by its numeric vt, so an unexpected type still fails the
      // comparison with a readable value.
      return "vt=" + std::to_string(value.vt);
  }
}

// Reads a VT_ARRAY|VT_VARIANT out-value into Show strings in storage order, whatever its lower
// bound. On any other type it records a failure and returns an empty vector, so the comparison
// that follows fails as well.
std::vector<std::string> Values(const VARIANT& attributes) {
  std::vector<std::string> values;
  EXPECT_EQ(attributes.vt, VT_ARRAY | VT_VARIANT);
  if (attributes.vt != (VT_ARRAY | VT_VARIANT)) return values;
  tf::SafeArrayData<VARIANT> data(attributes.parray);
  // Only the first dimension's element count is used; GetDescription's outs are expected to be
  // one-dimensional.
  for (ULONG i = 0; i < attributes.parray->rgsabound[0].cElements; ++i) values.push_back(Show(data[i]));
  return values;
}

// Same pattern as Values for a VT_ARRAY|VT_I4 array, used for the per-identifier error codes and
// the attribute ids and types.
std::vector<LONG> Longs(const VARIANT& value) {
  std::vector<LONG> codes;
  EXPECT_EQ(value.vt, VT_ARRAY | VT_I4);
  if (value.vt != (VT_ARRAY | VT_I4)) return codes;
  tf::SafeArrayData<LONG> data(value.parray);
  for (ULONG i = 0; i < value.parray->rgsabound[0].cElements; ++i) codes.push_back(data[i]);
  return codes;
}

std::vector<std::wstring> Texts(const VARIANT& value) {
  std::vector<std::wstring> texts;
  EXPECT_EQ(value.vt, VT_ARRAY | VT_BSTR);
  if (value.vt != (VT_ARRAY | VT_BSTR)) return texts;
  tf::SafeArrayData<BSTR> data(value.parray);
  // Each BSTR is copied by its SysStringLen length rather than up to a terminator.
  for (ULONG i = 0; i < value.parray->rgsabound[0].cElements; ++i) texts.emplace_back(data[i], SysStringLen(data[i]));
  return texts;
}

LONG LowerBound(const VARIANT& value) {
  // Starts at -99, so a failed SafeArrayGetLBound gives a bound no test expects, on top of the
  // recorded EXPECT failure.
  LONG lower = -99;
  EXPECT_EQ(SafeArrayGetLBound(value.parray, 1, &lower), S_OK);
  return lower;
}

// Holds one server object per test and the out-VARIANTs of the latest Describe or QueryIds, which
// each call passes back to the server through Put.
class ItemAttributesTest : public ServerTest {
 protected:
  void TearDown() override {
    server_.Reset();
    ServerTest::TearDown();
  }

  // PLC1 holds plain symbols and the block symbols DB1 (a member inside
  // nested structures, a member standing for a symbol) and DB2; PLC2 a block
  // symbol whose Structure table is empty; Ghost only a Resource row. Extra
  // Tag List rows of PLC1 come from `symbols`.
  void Make(bool open = true, bool trace = false, const std::vector<Row>& symbols = {}) {
    const std::string path = folder_.File("plant.ssd");
    {
      // The builder lives in its own block, so it is destroyed before the path is handed to the
      // server.
      tag_file_test::TagFileBuilder builder(path);
      // PLC1 and PLC2 get their tables through AddResource, and AddLookupTable adds the Lookup
      // Table; Ghost gets only its Resource row, below.
      builder.AddResource("PLC1").AddResource("PLC2").AddLookupTable();
      AddResourceRowOnly(builder, "Ghost");
      // The five fixed PLC1 symbols. Motor's values (type 4, access 1, EU 100.5 and -1.25) are the
      // ones the tests read back, and DB1 and DB2 are the block symbols whose members follow.
      for (const Row& row :
           {Row{"Motor", 4, 1, 100.5, -1.25, ""}, Row{"O'Brien", 8, 2, 10, 0, ""}, Row{"A|B", 1, 3, 1, 0, ""},
            Row{"DB1", 25, 3, 0, 0, "DB_T1"}, Row{"DB2", 25, 3, 0, 0, "DB_T2"}}) {
        AddSymbolRow(builder, "PLC1", row);
      }
      // Extra rows from the test are written to the same PLC1 Tag List after the fixed ones.
      for (const Row& row : symbols) AddSymbolRow(builder, "PLC1", row);
      // PLC2 gets a block symbol but no Structure rows, so its Structure table stays empty.
      AddSymbolRow(builder, "PLC2", Row{"DB9", 25, 3, 0, 0, "DB_T9"});
      // In id order: DB1 opens at level 1 with Speed, S and Link at level 2, Inner under S and X
      // under Inner. DB2 opens at id 7 with Only2, which ends DB1's tree.
      AddStructureRow(builder, "PLC1", 1, 1, Row{"DB1", 64, 0, 0, 0, "DB_T1"});
      AddStructureRow(builder, "PLC1", 2, 2, Row{"Speed", 5, 2, 300, -300, ""});
      AddStructureRow(builder, "PLC1", 3, 2, Row{"S", 32, 3, 0, 0, "UDT_S"});
      AddStructureRow(builder, "PLC1", 4, 3, Row{"Inner", 32, 3, 0, 0, "UDT_I"});
      AddStructureRow(builder, "PLC1", 5, 4, Row{"X", 6, 1, 7, 1, ""});
      AddStructureRow(builder, "PLC1", 6, 2, Row{"Link", 128, 3, 9, 8, ""});
      AddStructureRow(builder, "PLC1", 7, 1, Row{"DB2", 64, 0, 0, 0, "DB_T2"});
      AddStructureRow(builder, "PLC1", 8, 2, Row{"Only2", 1, 2, 1, 0, ""});
      // Only the three plain symbols get Lookup rows, so QueryAttributeIDs finds these names and
      // no block or member name.
      builder.AddLookupRow("PLC1\\Motor", "_M0").AddLookupRow("PLC1\\O'Brien", "_M1").AddLookupRow("PLC1\\A|B", "_M2");
    }
    Settings settings;
    settings.trace_on = trace;
    server_ = NewServer(settings);
    ASSERT_EQ(server_test::PutTagFile(server_.Get(), path), S_OK);
    // With `open` false the tag file is assigned but not opened, which
    // WithoutAnOpenTagFileNothingIsFound needs.
    if (open) {
      ASSERT_EQ(server_->Open(), S_OK);
    }
  }
  // Reaches the implementation object behind the interface pointer, on which the tests call
  // GetDescription and QueryAttributeIDs directly.
  CTagFileServer2& Server() { return ServerOf(server_.Get()); }

  // Passes an empty VARIANT second and the ids packed by IdArray starting at `lower`. full_name is
  // passed through, with 1 meaning a full element name, and the outs land in attributes_ and
  // errors_.
  HRESULT Describe(const wchar_t* name, const std::vector<LONG>& ids, LONG full_name = 1, LONG lower = 0) {
    tf::Bstr text(name);
    return Server().GetDescription(text.Get(), *tf::Variant(), full_name, *IdArray(ids, lower), attributes_.Put(),
                                   errors_.Put());
  }
  // Always asks with full_name 1; the ids, types and texts arrays land in ids_, types_ and texts_.
  HRESULT QueryIds(const wchar_t* name) {
    tf::Bstr text(name);
    return Server().QueryAttributeIDs(text.Get(), *tf::Variant(), 1, ids_.Put(), types_.Put(), texts_.Put());
  }

  // The trace written since Mark().
  void Mark() { mark_ = TraceText().size(); }
  // Takes the text from the offset Mark saved, which assumes the trace only grows between the two
  // calls.
  std::string NewTrace() const { return TraceText().substr(mark_); }

  // Trace length at the last Mark; it starts at 0, so without a Mark NewTrace returns the whole
  // trace.
  std::size_t mark_ = 0;
  tf::ComPtr<ITFEngineer2> server_;
  tf::Variant attributes_, errors_;
  tf::Variant ids_, types_, texts_;
};

// A full_name of 0 is refused before any argument is looked at. A null name and null outs still
// give E_NOTIMPL, and the trace holds no leave line.
TEST_F(ItemAttributesTest, QueryAttributeIDsOfRelativeNamesIsNotImplementedEvenWithoutOuts) {
  Make(true, true);
  Mark();
  EXPECT_EQ(Server().QueryAttributeIDs(nullptr, *tf::Variant(), 0, nullptr, nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(NewTrace(),
            "> Enter TFServer::INSInfo2::QueryAttributeIDs\n"
            "Info: QueryAttributeIDs implemented only for FullElementNames! \n");
}

// Each name the Lookup Table holds, including the ones with an apostrophe and a bar, gets the same
// four identifiers, value types and texts, in the same order, with every array starting at index
// 0.
TEST_F(ItemAttributesTest, QueryAttributeIDsListsTheAttributeSetOfNamesTheLookupTableHolds) {
  Make();
  for (const wchar_t* name : {L"PLC1\\Motor", L"PLC1\\O'Brien", L"PLC1\\A|B"}) {
    ASSERT_EQ(QueryIds(name), S_OK) << name;
    EXPECT_EQ(Longs(*ids_), (std::vector<LONG>{1, 5, 102, 103}));
    EXPECT_EQ(Longs(*types_), (std::vector<LONG>{2, 3, 5, 5}));
    EXPECT_EQ(Texts(*texts_),
              (std::vector<std::wstring>{L"Item Canonical Data Type", L"Item Access Rigths", L"High EU", L"Low EU"}));
    EXPECT_EQ(LowerBound(*ids_), 0);
    EXPECT_EQ(LowerBound(*texts_), 0);
  }
}

TEST_F(ItemAttributesTest, QueryAttributeIDsTakesTheNameAsGivenAndLeavesTheOutsAlone) {
  Make(true, true);
  // The name is not normalised: no SYM: prefix dropped, no separator changed.
  for (const wchar_t* name : {L"SYM:\\PLC1\\Motor", L"PLC1/Motor", L"PLC1.Motor", L"PLC1\\Nothing", L""}) {
    VARIANT ids, types, texts;
    // The outs are preset to VT_I4 holding 7, so the check below shows the server wrote nothing
    // when the name was not found.
    ids.vt = types.vt = texts.vt = VT_I4;
    ids.lVal = types.lVal = texts.lVal = 7;
    tf::Bstr text(name);
    EXPECT_EQ(Server().QueryAttributeIDs(text.Get(), *tf::Variant(), 1, &ids, &types, &texts), E_NOSUCHITEM) << name;
    EXPECT_TRUE(ids.vt == VT_I4 && ids.lVal == 7 && types.lVal == 7 && texts.lVal == 7) << name;
  }
  // Only the last call's trace is checked, through ends_with; it holds an error line and no leave
  // line.
  EXPECT_TRUE(
      TraceText().ends_with("> Enter TFServer::INSInfo2::QueryAttributeIDs\n"
                            "Error: ElementName not found! \n"))
      << TraceText();
}

// Each case makes one more place non-null, so each trace line names the first missing place in the
// order the server checks them: name, then types, then texts, then ids.
TEST_F(ItemAttributesTest, QueryAttributeIDsRefusesMissingPlacesInOrder) {
  Make(true, true);
  tf::Bstr name(L"PLC1\\Motor");
  VARIANT b, c;
  struct Case {
    BSTR name;
    VARIANT* ids;
    VARIANT* types;
    VARIANT* texts;
    const char* line;
  } cases[] = {
      {nullptr, nullptr, nullptr, nullptr, "Error: ElementName = NULL\n"},
      {name.Get(), nullptr, nullptr, &c, "Error: pvtvartype = NULL\n"},
      {name.Get(), nullptr, &b, nullptr, "Error: pvttext = NULL\n"},
      {name.Get(), nullptr, &b, &c, "Error: pvtAttributeIDs = NULL\n"},
  };
  std::string expected;
  Mark();
  // Every refusal writes an enter, an error and a leave line, so the expected trace is built by
  // concatenation.
  for (const Case& x : cases) {
    EXPECT_EQ(Server().QueryAttributeIDs(x.name, *tf::Variant(), 1, x.ids, x.types, x.texts), E_POINTER) << x.line;
    expected += std::string("> Enter TFServer::INSInfo2::QueryAttributeIDs\n") + x.line +
                "< Leave TFServer::INSInfo2::QueryAttributeIDs lRetVal = E_POINTER\n";
  }
  EXPECT_EQ(NewTrace(), expected);
}

// Motor's access 1 reads back as I4:2 and its EU high as R8:100.5. At the symbol level each
// identifier adds a Setting line and a value line to the trace.
TEST_F(ItemAttributesTest, DescribesASymbolFromItsTagListRowWithTheSymbolLevelTrace) {
  Make(true, true);
  Mark();
  ASSERT_EQ(Describe(L"PLC1\\Motor", {5, 102}), S_OK);
  EXPECT_EQ(Values(*attributes_), (std::vector<std::string>{"I4:2", "R8:100.5"}));
  EXPECT_EQ(Longs(*errors_), (std::vector<LONG>{0, 0}));
  EXPECT_EQ(NewTrace(),
            "> Enter TFServer::INSInfo2::GetDescription 'PLC1\\Motor'\n"
            "Setting access right (ID=5)\n"
            "AR = write only\n"
            "Setting EUHi (ID=102)\n"
            "EUHi = 100.500000\n"
            "< Leave TFServer::INSInfo2::GetDescription lRetVal = 0x00000000\n");
}

// Identifier 7 is outside the set, so its value stays EMPTY and its error is E_NOSUCHATTRIBUTE,
// which the trace prints as c0048102. The other identifiers are still filled, and this one error
// turns the result into S_FALSE.
TEST_F(ItemAttributesTest, AnIdentifierOutsideTheSetGetsItsErrorAndTheCallSFalse) {
  Make(true, true);
  Mark();
  ASSERT_EQ(Describe(L"PLC1\\Motor", {1, 7, 103}), S_FALSE);
  EXPECT_EQ(Values(*attributes_), (std::vector<std::string>{"I2:18", "EMPTY", "R8:-1.25"}));
  EXPECT_EQ(Longs(*errors_), (std::vector<LONG>{0, E_NOSUCHATTRIBUTE, 0}));
  EXPECT_EQ(NewTrace(),
            "> Enter TFServer::INSInfo2::GetDescription 'PLC1\\Motor'\n"
            "Setting canonical data type (ID=1)\n"
            "Canonical DT = 0x00000012\n"
            "AttributeID (7) not found!\n"
            "Settings Error=c0048102\n"
            "Setting EULo (ID=103)\n"
            "EULo = -1.250000\n"
            "< Leave TFServer::INSInfo2::GetDescription lRetVal = 0x00000001\n");
}

// Pins the canonical type and access right the server derives from a Tag List row. For access, 1
// reads back as 2, 2 as 1 and 3 as 3, while 0 and the out-of-range 4 and 9 read back as 0.
TEST_F(ItemAttributesTest, CanonicalTypeAndAccessRightsOfSymbolRows) {
  struct Case {
    Row row;
    const char* canonical;
    const char* rights;
  } cases[] = {
      {{"Writable", 4, 1, 0, 0, ""}, "I2:18", "I4:2"}, {{"Readable", 8, 2, 0, 0, ""}, "I2:5", "I4:1"},
      {{"Both", 1, 3, 0, 0, ""}, "I2:11", "I4:3"},     {{"NoAccess", 7, 0, 0, 0, ""}, "I2:3", "I4:0"},
      {{"Odd", 19, 9, 0, 0, ""}, "I2:8", "I4:0"},      {{"Struct", 32, 4, 0, 0, ""}, "I2:32", "I4:0"},
      {{"Date", 9, 2, 0, 0, ""}, "I2:8209", "I4:1"},
  };
  std::vector<Row> rows;
  for (const Case& c : cases) rows.push_back(c.row);
  // The cases' rows are added to PLC1 next to the fixed ones, with the trace off.
  Make(true, false, rows);
  for (const Case& c : cases) {
    const std::wstring name = L"PLC1\\" + tf::Utf8ToWide(c.row.name);
    ASSERT_EQ(Describe(name.c_str(), {1, 5}), S_OK) << c.row.name;
    EXPECT_EQ(Values(*attributes_), (std::vector<std::string>{c.canonical, c.rights})) << c.row.name;
  }
}

TEST_F(ItemAttributesTest, SymbolsFoundWhateverTheirNamesHold) {
  Make();
  struct Case {
    const wchar_t* name;
    const char* canonical;
  } cases[] = {
      {L"PLC1\\O'Brien", "I2:5"}, {L"PLC1\\A|B", "I2:11"}, {L"SYM:\\PLC1\\Motor", "I2:18"},
      {L"plc1\\MOTOR", "I2:18"},  {L"PLC1\\DB1", "I2:25"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Describe(c.name, {1}), S_OK) << c.name;
    EXPECT_EQ(Values(*attributes_), std::vector<std::string>{c.canonical}) << c.name;
  }
}

TEST_F(ItemAttributesTest, AMemberStandingForASymbolHasNoCanonicalType) {
  Make(true, true);
  Mark();
  // Link's data type 128 gives no canonical type: its slot stays EMPTY with E_FAIL, and the call
  // returns S_FALSE. Access 3 and EU limits 9 and 8 still come from its Structure row.
  ASSERT_EQ(Describe(L"PLC1\\DB1\\Link", {1, 5, 102, 103}), S_FALSE);
  EXPECT_EQ(Values(*attributes_), (std::vector<std::string>{"EMPTY", "I4:3", "R8:9", "R8:8"}));
  EXPECT_EQ(Longs(*errors_), (std::vector<LONG>{E_FAIL, 0, 0, 0}));
  // No "Setting ..." lines at the member level.
  EXPECT_EQ(NewTrace(),
            "> Enter TFServer::INSInfo2::GetDescription 'PLC1\\DB1\\Link'\n"
            "Canonical DT = Symbolic, set error E_FAIL. The real type of a symbol must be determined by the core "
            "with the runtime name\n"
            "AR = read/write\n"
            "EUHi = 9.000000\n"
            "EULo = 8.000000\n"
            "< Leave TFServer::INSInfo2::GetDescription lRetVal = 0x00000001\n");
}

// Member names are matched level by level inside the named block's tree. '.' and '/' work as
// separators like '\\', but a member is not found under another block or by skipping levels.
TEST_F(ItemAttributesTest, MembersAreFoundInsideTheirOwnBlockOnly) {
  Make();
  struct Case {
    const wchar_t* name;
    HRESULT result;
    std::vector<std::string> values;
  } cases[] = {
      {L"PLC1\\DB1\\S\\Inner\\X", S_OK, {"I2:19", "I4:2", "R8:7", "R8:1"}},
      {L"PLC1.DB1/S\\Inner\\X", S_OK, {"I2:19", "I4:2", "R8:7", "R8:1"}},
      {L"SYM:\\PLC1\\DB1\\Speed", S_OK, {"I2:2", "I4:1", "R8:300", "R8:-300"}},
      {L"PLC1\\DB2\\Only2", S_OK, {"I2:11", "I4:1", "R8:1", "R8:0"}},
      // Speed lies in DB1's tree, X two levels deeper than asked.
      {L"PLC1\\DB2\\Speed", E_NOSUCHITEM, {"EMPTY", "EMPTY", "EMPTY", "EMPTY"}},
      {L"PLC1\\DB1\\X", E_NOSUCHITEM, {"EMPTY", "EMPTY", "EMPTY", "EMPTY"}},
      {L"PLC1\\DB1\\Inner\\X", E_NOSUCHITEM, {"EMPTY", "EMPTY", "EMPTY", "EMPTY"}},
  };
  // A member that is not found leaves every value EMPTY and every error 0; only the returned
  // status reports it.
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(c.name, {1, 5, 102, 103}), c.result) << c.name;
    EXPECT_EQ(Values(*attributes_), c.values) << c.name;
    EXPECT_EQ(Longs(*errors_), (std::vector<LONG>{0, 0, 0, 0})) << c.name;
  }
}

TEST_F(ItemAttributesTest, WhatIsMissingDecidesTheResult) {
  Make();
  struct Case {
    const wchar_t* name;
    HRESULT result;
  } cases[] = {
      // Symbol level: every failure to find the row, engine errors included.
      {L"PLC1\\Nothing", E_NOSUCHITEM},
      {L"PLC1\\", E_NOSUCHITEM},
      {L"PLC9\\Motor", E_NOSUCHITEM},
      {L"Ghost\\Motor", E_NOSUCHITEM},  // no Tag List table
      // A resource element MakeSafeName would change never reaches a table name.
      {L"!PLC1\\Motor", E_NOSUCHITEM},
      {L"PLC1]; DROP TABLE x\\Motor", E_NOSUCHITEM},
      // Member level: no resource or block symbol is E_FAIL, an engine error its code.
      {L"PLC9\\DB1\\Speed", E_FAIL},
      {L"!PLC1\\DB1\\Speed", E_FAIL},
      {L"PLC1\\NoBlock\\Speed", E_FAIL},
      {L"Ghost\\DB1\\Speed", tf::dao::StatusOf(tf::dao::ErrorNumber::kTableNotFound)},
      {L"PLC1\\DB1\\Nothing", E_NOSUCHITEM},
      {L"PLC1\\Motor\\X", E_NOSUCHITEM},  // a plain symbol has no tree
      {L"PLC2\\DB9\\X", E_NOSUCHITEM},    // an empty Structure table holds no member either
  };
  // Whatever is missing, the outs are still arrays of EMPTY values with zero errors, so only the
  // status tells the cases apart.
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(c.name, {1, 102}), c.result) << c.name;
    EXPECT_EQ(Values(*attributes_), (std::vector<std::string>{"EMPTY", "EMPTY"})) << c.name;
    EXPECT_EQ(Longs(*errors_), (std::vector<LONG>{0, 0})) << c.name;
  }
  // The tables are all still there.
  ASSERT_EQ(Describe(L"PLC1\\Motor", {1}), S_OK);
}

// The out arrays take the lower bound of the identifier array, whether it is positive, negative or
// belongs to an empty array; Values reads in storage order, so the order of the values is the
// same.
TEST_F(ItemAttributesTest, TheArraysKeepTheLowerBoundOfTheIdentifiers) {
  Make();
  ASSERT_EQ(Describe(L"PLC1\\Motor", {102, 103}, 1, 1), S_OK);
  EXPECT_EQ(LowerBound(*attributes_), 1);
  EXPECT_EQ(LowerBound(*errors_), 1);
  EXPECT_EQ(Values(*attributes_), (std::vector<std::string>{"R8:100.5", "R8:-1.25"}));

  ASSERT_EQ(Describe(L"PLC1\\DB1\\Speed", {5}, 1, -3), S_OK);
  EXPECT_EQ(LowerBound(*attributes_), -3);
  EXPECT_EQ(Values(*attributes_), std::vector<std::string>{"I4:1"});

  // An empty identifier array still gives S_OK and empty out arrays that carry bound 4.
  ASSERT_EQ(Describe(L"PLC1\\Motor", {}, 1, 4), S_OK);
  EXPECT_EQ(Values(*attributes_), std::vector<std::string>{});
  EXPECT_EQ(LowerBound(*errors_), 4);
}

TEST_F(ItemAttributesTest, NamesThatReadNothingAnswerSOkWithEmptyAttributes) {
  Make(true, true);
  // Relative names are not described, whatever they hold; "SYM:" alone names
  // no resource.
  for (const wchar_t* name : {L"PLC1\\Motor", L"Motor", L"\\\\"}) {
    // Unlike QueryAttributeIDs, which answers E_NOTIMPL to full_name 0, GetDescription answers
    // S_OK and leaves every slot EMPTY with error 0.
    EXPECT_EQ(Describe(name, {1, 5}, 0), S_OK) << name;
    EXPECT_EQ(Values(*attributes_), (std::vector<std::string>{"EMPTY", "EMPTY"})) << name;
    EXPECT_EQ(Longs(*errors_), (std::vector<LONG>{0, 0})) << name;
  }
  // With nothing after the prefix but a symbol name, no lookup happens: the trace holds only the
  // enter and leave lines.
  EXPECT_EQ(Describe(L"SYM:\\Motor", {1, 5}), S_OK);
  EXPECT_EQ(Values(*attributes_), (std::vector<std::string>{"EMPTY", "EMPTY"}));
  EXPECT_TRUE(
      TraceText().ends_with("> Enter TFServer::INSInfo2::GetDescription 'SYM:\\Motor'\n"
                            "< Leave TFServer::INSInfo2::GetDescription lRetVal = 0x00000000\n"))
      << TraceText();
}

// Names that have no resource part, a leading separator, doubled separators or no text at all give
// E_INVALIDITEMLEXICAL, and the outs still hold EMPTY values and zero errors.
TEST_F(ItemAttributesTest, NamesThatCannotBeSplitHandOutTheEmptyArrays) {
  Make(true, true);
  Mark();
  for (const wchar_t* name : {L"Motor", L"\\Motor", L"PLC1\\\\Motor", L"PLC1..DB1\\X", L"/PLC1\\X", L""}) {
    EXPECT_EQ(Describe(name, {1, 5}), E_INVALIDITEMLEXICAL) << name;
    EXPECT_EQ(Values(*attributes_), (std::vector<std::string>{"EMPTY", "EMPTY"})) << name;
    EXPECT_EQ(Longs(*errors_), (std::vector<LONG>{0, 0})) << name;
  }
  // Returned at once, without the leave line.
  EXPECT_EQ(NewTrace().find("< Leave"), std::string::npos) << NewTrace();
}

// With the file assigned but not opened, full names give E_NOSUCHITEM at both levels and from
// QueryAttributeIDs. A name that cannot be split still gives E_INVALIDITEMLEXICAL.
TEST_F(ItemAttributesTest, WithoutAnOpenTagFileNothingIsFound) {
  Make(false, true);
  EXPECT_EQ(Describe(L"PLC1\\Motor", {1, 5}), E_NOSUCHITEM);
  EXPECT_EQ(Values(*attributes_), (std::vector<std::string>{"EMPTY", "EMPTY"}));
  EXPECT_EQ(Longs(*errors_), (std::vector<LONG>{0, 0}));
  EXPECT_EQ(Describe(L"PLC1\\DB1\\Speed", {1}), E_NOSUCHITEM);
  EXPECT_EQ(Describe(L"Motor", {1}), E_INVALIDITEMLEXICAL);
  EXPECT_EQ(QueryIds(L"PLC1\\Motor"), E_NOSUCHITEM);
  // The leave line prints E_NOSUCHITEM as 0xC0048101, and the not-found line here has no Error:
  // prefix.
  EXPECT_NE(TraceText().find("> Enter TFServer::INSInfo2::GetDescription 'PLC1\\Motor'\n"
                             "ElementName not found!\n"
                             "< Leave TFServer::INSInfo2::GetDescription lRetVal = 0xC0048101\n"),
            std::string::npos)
      << TraceText();
}

// Each missing pointer gives E_POINTER and its own trace line. A null name is printed as '(null)',
// and no leave line follows the missing attributes pointer.
TEST_F(ItemAttributesTest, GetDescriptionRefusesMissingPlacesWithTheirTraceLines) {
  Make(true, true);
  tf::Bstr name(L"PLC1\\Motor");
  tf::Variant ids = IdArray({1});
  VARIANT attributes, errors;
  Mark();
  EXPECT_EQ(Server().GetDescription(nullptr, *tf::Variant(), 1, *ids, &attributes, &errors), E_POINTER);
  EXPECT_EQ(Server().GetDescription(name.Get(), *tf::Variant(), 1, *ids, &attributes, nullptr), E_POINTER);
  EXPECT_EQ(Server().GetDescription(name.Get(), *tf::Variant(), 1, *ids, nullptr, &errors), E_POINTER);
  EXPECT_EQ(NewTrace(),
            "> Enter TFServer::INSInfo2::GetDescription '(null)'\n"
            "Error: ElementName = NULL\n"
            "< Leave TFServer::INSInfo2::GetDescription lRetVal = E_POINTER\n"
            "> Enter TFServer::INSInfo2::GetDescription 'PLC1\\Motor'\n"
            "Error: pvtErrors = NULL\n"
            "< Leave TFServer::INSInfo2::GetDescription lRetVal = E_POINTER\n"
            "> Enter TFServer::INSInfo2::GetDescription 'PLC1\\Motor'\n"
            "Error: pvtAttributes = NULL\n");
}

// Only a by-value, one-dimensional VT_ARRAY|VT_I4 is accepted. A scalar, an I2 array, a
// by-reference array, a null array pointer, a two-dimensional array and VT_EMPTY all give
// E_INVALIDARG and leave the outs as they were.
TEST_F(ItemAttributesTest, GetDescriptionWantsExactlyAnArrayOfLongs) {
  Make(true, true);
  tf::Variant held = IdArray({1});
  // `held` keeps ownership of the array; by_reference only points at this borrowed pointer, so
  // nothing is freed twice.
  SAFEARRAY* held_array = held->parray;
  VARIANT by_reference;
  by_reference.vt = VT_BYREF | VT_ARRAY | VT_I4;
  by_reference.pparray = &held_array;
  VARIANT null_array;
  null_array.vt = VT_ARRAY | VT_I4;
  null_array.parray = nullptr;
  tf::SafeArray shorts = tf::SafeArray::CreateVector(VT_I2, 0, 1);
  tf::Variant short_array(std::move(shorts));
  tf::Variant two_dimensions(tf::SafeArray::Create2D(VT_I4, 0, 2, 0, 2));
  tf::Variant scalar(LONG{1});
  tf::Variant empty;
  const VARIANT* inputs[] = {scalar.Get(), short_array.Get(),    &by_reference,
                             &null_array,  two_dimensions.Get(), empty.Get()};
  tf::Bstr name(L"PLC1\\Motor");
  for (const VARIANT* input : inputs) {
    VARIANT attributes, errors;
    // The outs are preset to VT_I4, so an out the server wrote would show up as a different type.
    attributes.vt = errors.vt = VT_I4;
    EXPECT_EQ(Server().GetDescription(name.Get(), *tf::Variant(), 1, *input, &attributes, &errors), E_INVALIDARG)
        << input->vt;
    EXPECT_TRUE(attributes.vt == VT_I4 && errors.vt == VT_I4) << "the outs are not written";
  }
  // That line has no line end: the next time stamp follows on it.
  const std::string text = TraceText();
  EXPECT_NE(text.find("> Enter TFServer::INSInfo2::GetDescription 'PLC1\\Motor'\n"
                      "Error: vtAttributeIDs does not contain a SAFEARRAY(LONG)"),
            std::string::npos)
      << text;
  EXPECT_TRUE(text.ends_with(" < Leave TFServer::INSInfo2::GetDescription lRetVal = E_INVALIDARG\n")) << text;
}

}  // namespace

}  // namespace tfs
