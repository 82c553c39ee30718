/*
 * Exercises browsing of the server's symbol name space through INSInfo2: GetNSEntries listings,
 * entry attributes, failure codes, trace output, ChangePos and GetPos. The BrowseTest fixture
 * writes a tag file with two resources and a nested structure tree, puts it on a server with
 * tracing on, and opens it. Each test then sets the browse position directly on the server object
 * and calls the interface. List, Read, Names and EntryAt wrap the call and turn the returned
 * INSEntries into Entry values, and NewTrace returns only the trace written after SetUp. Most
 * tests are tables of cases checked in a loop, and each failure message names its position.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "core/tag_file_server.h"
#include "namespace/browse_fill.h"
#include "namespace/ns_entries.h"
#include "tests/core/server_fixture.h"
#include "tests/namespace/browse_rows.h"
#include "tests/namespace/tag_file_rows.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/host/ns_status.h"
#include "tfserver/status_codes.h"

namespace tfs {

namespace {

using browse_rows::Entry;
using browse_rows::TextOf;
using server_test::ServerOf;
using server_test::ServerTest;

// The unused ID and SpecType arguments.
VARIANT NoId() {
  VARIANT none;
  VariantInit(&none);
  return none;
}

// Three distinct stamps let the attribute tests tell where a time stamp came from: block symbols,
// plain symbols or the resource.
constexpr DATE kBlockStamp = 45000.5;
constexpr DATE kSymbolStamp = 44000.25;
constexpr DATE kResourceStamp = 43000.75;

// Builds a Tag List row. Visible defaults to 2, which listings show, while 1 marks a row that
// normal browsing skips (see Hidden below).
store::TagListRow Symbol(const char* name, BYTE data_type, const char* block_type, const char* address,
                         BYTE visible = 2) {
  store::TagListRow row;
  row.m_SymbolName = name;
  row.m_DataType = data_type;
  row.m_BlockType = block_type;
  row.m_Address = address;
  row.m_Visible = visible;
  // A non-empty block type marks a block symbol: DB10 with "UDT1" gets 45000.5, while Motor with
  // "" gets 44000.25.
  row.m_TimeStamp = block_type[0] != 0 ? kBlockStamp : kSymbolStamp;
  return row;
}

// Builds a structure row. Rows are given in ID order, and Level places each row under the nearest
// earlier row one level up, so Flag (level 2) belongs to DB10 and X (level 4) to Deep. Offsets are
// in bits, relative to the parent.
store::StructureRow Member(LONG id, LONG level, const char* name, BYTE data_type, LONG size, LONG offset,
                           const char* block_type = "", BYTE array_dims = 0, BYTE visible = 2) {
  store::StructureRow row;
  row.m_ID = id;
  row.m_Level = level;
  row.m_SymbolName = name;
  row.m_DataType = data_type;
  row.m_Size = size;
  row.m_Offset = offset;
  row.m_BlockType = block_type;
  row.m_ArrayDims = array_dims;
  row.m_Visible = visible;
  return row;
}

// PLC1 (absolute addresses) and PLC2 (symbolic):
//   PLC1: Motor (BOOL leaf), Hidden (not visible), DB10 (block, tree below),
//         Empty (block without tree), O'Brien|x (block), DB1 (block, plain Block Type empty)
//   DB10: Flag BOOL @35, Name STRING Size 256 @64, Inner STRUCT @2112
//           { A INT @16, Deep STRUCT @32 { X BOOL @3 }, Arr INT[0...9,1...3] @48 },
//         Hidden INT (not visible), Sym (symbol member MW10), SArr STRUCT[1...4] @4000
//   PLC2: DB5 { S STRUCT { T INT } }
void BuildPlant(const std::string& path) {
  // Each AddBounds call gives one dimension of an array member, keyed by member ID. Member 8 with
  // (1, 0, 9) and (2, 1, 3) reads back as INT[0...9,1...3].
  tag_file_test::TagFileBuilder builder(path);
  // PLC1 gets a path argument and PLC2 gets none. ResourceEntry shows that PLC2's first attribute
  // then reads "<Symbolic>", and PLC2's structured members get no address.
  builder.AddResource("PLC1", "C:\\prog").AddResource("PLC2").AddLookupTable();
  tf::dao::Database& db = builder.Database();
  browse_rows::SetResourceDetails(db, "PLC1", "host1", "inst1", kResourceStamp);
  store::TagListRow motor = Symbol("Motor", TYPE_BOOL, "", "M0.0");
  motor.m_Connection = "Conn1";
  motor.m_Access = 3;
  motor.m_EULo = -1.5;
  motor.m_EUHi = 2.5;
  tag_file_rows::AddSymbol(db, "PLC1", motor);
  tag_file_rows::AddSymbol(db, "PLC1", Symbol("Hidden", TYPE_INT, "", "MW2", 1));
  tag_file_rows::AddSymbol(db, "PLC1", Symbol("DB10", 25, "UDT1", "DB10"));
  tag_file_rows::AddSymbol(db, "PLC1", Symbol("Empty", 25, "UDT2", "DB11"));
  tag_file_rows::AddSymbol(db, "PLC1", Symbol("O'Brien|x", 32, "UDT3", "DB12"));

  // The level-1 row carries the block symbol's name. Empty has a symbol but no level-1 row, and it
  // lists as empty.
  tag_file_rows::AddStructureRow(db, "PLC1", Member(1, 1, "DB10", TYPE_BLOCK, 0, 0, "UDT1"));
  store::StructureRow flag = Member(2, 2, "Flag", TYPE_BOOL, 1, 35);
  flag.m_Connection = "Conn2";
  flag.m_Access = 2;
  flag.m_EULo = 0;
  flag.m_EUHi = 1;
  tag_file_rows::AddStructureRow(db, "PLC1", flag);
  tag_file_rows::AddStructureRow(db, "PLC1", Member(3, 2, "Name", TYPE_STRING, 256, 64));
  tag_file_rows::AddStructureRow(db, "PLC1", Member(4, 2, "Inner", TYPE_STRUCT, 0, 2112, "INNER"));
  tag_file_rows::AddStructureRow(db, "PLC1", Member(5, 3, "A", TYPE_INT, 16, 16));
  tag_file_rows::AddStructureRow(db, "PLC1", Member(6, 3, "Deep", TYPE_STRUCT, 0, 32, "DEEP"));
  tag_file_rows::AddStructureRow(db, "PLC1", Member(7, 4, "X", TYPE_BOOL, 1, 3));
  tag_file_rows::AddStructureRow(db, "PLC1", Member(8, 3, "Arr", TYPE_INT, 16, 48, "", 2));
  tag_file_rows::AddBounds(db, "PLC1", 8, 1, 0, 9);
  tag_file_rows::AddBounds(db, "PLC1", 8, 2, 1, 3);
  // Hidden has visible 1. Normal member listings skip it; only the tree-editing caller sees it.
  tag_file_rows::AddStructureRow(db, "PLC1", Member(9, 2, "Hidden", TYPE_INT, 16, 0, "", 0, 1));
  // Sym is a symbol member, so its address is shown as its own MW10 and is not derived from an
  // offset.
  store::StructureRow sym = Member(10, 2, "Sym", TYPE_SYMBOL, 16, 0);
  sym.m_Address = "MW10";
  tag_file_rows::AddStructureRow(db, "PLC1", sym);
  // SArr is a one-dimensional STRUCT array with bounds 1 to 4. Its offset of 4000 bits reads as
  // DB10.DBB500.
  tag_file_rows::AddStructureRow(db, "PLC1", Member(11, 2, "SArr", TYPE_STRUCT, 0, 4000, "S", 1));
  tag_file_rows::AddBounds(db, "PLC1", 11, 1, 1, 4);
  tag_file_rows::AddStructureRow(db, "PLC1", Member(12, 1, "O'Brien|x", TYPE_BLOCK, 0, 0, "UDT3"));
  tag_file_rows::AddStructureRow(db, "PLC1", Member(13, 2, "Y", TYPE_WORD, 16, 16));

  tag_file_rows::AddSymbol(db, "PLC2", Symbol("DB5", 25, "UDT5", "DB5"));
  tag_file_rows::AddStructureRow(db, "PLC2", Member(1, 1, "DB5", TYPE_BLOCK, 0, 0, "UDT5"));
  tag_file_rows::AddStructureRow(db, "PLC2", Member(2, 2, "S", TYPE_STRUCT, 0, 8, "SS"));
  tag_file_rows::AddStructureRow(db, "PLC2", Member(3, 3, "T", TYPE_INT, 16, 0));
}

class BrowseTest : public ServerTest {
 protected:
  // Tracing is switched on so TraceLines can compare output. The tag file is put before Open, and
  // the INSInfo2 interface is taken from the same object.
  void SetUp() override {
    ServerTest::SetUp();
    path_ = folder_.File("plant.ssd");
    BuildPlant(path_);
    Settings settings;
    settings.trace_on = true;
    engineer_ = NewServer(settings);
    ASSERT_EQ(server_test::PutTagFile(engineer_.Get(), path_), S_OK);
    ASSERT_EQ(engineer_->Open(), S_OK);
    ASSERT_EQ(engineer_.As(ns_), S_OK);
    // The trace length is recorded after Open, so NewTrace leaves out the setup lines.
    trace_start_ = TraceText().size();
  }
  void TearDown() override {
    // The interface is released before the server object it came from.
    ns_.Reset();
    engineer_.Reset();
    ServerTest::TearDown();
  }

  CTagFileServer2& Server() { return ServerOf(engineer_.Get()); }

  // GetNSEntries at `position` (set directly); the status, and the entries on success.
  HRESULT List(const std::string& position, LONG ordering, std::vector<Entry>* entries = nullptr,
               const wchar_t* filter = L"*") {
    // Writing the position directly bypasses ChangePos, so malformed positions such as
    // "PLC1//DB10" reach the fill unchanged.
    Server().NsPosition() = position;
    tf::Bstr text(filter);
    tf::ComPtr<INSEntries> browse;
    // NoId() fills the unused variant argument. A successful call fills the out pointer; a failed
    // one must leave it null.
    const HRESULT status = ns_->GetNSEntries(text.Get(), ordering, NoId(), 0, browse.Put());
    if (SUCCEEDED(status) && entries != nullptr) *entries = Read(browse.Get());
    if (FAILED(status)) {
      EXPECT_EQ(browse.Get(), nullptr);
    }
    return status;
  }
  static std::vector<Entry> Read(INSEntries* browse) {
    std::vector<Entry> entries;
    // Starts at -1 so that a failed get_Count leaves the loop empty. Items are numbered from 1 to
    // count.
    LONG count = -1;
    EXPECT_EQ(browse->get_Count(&count), S_OK);
    for (LONG i = 1; i <= count; ++i) {
      tf::Variant entry;
      EXPECT_EQ(browse->get_Item(i, entry.Put()), S_OK);
      entries.push_back(browse_rows::ReadEntry(*entry));
    }
    return entries;
  }
  std::vector<std::wstring> Names(const std::string& position, LONG ordering) {
    std::vector<Entry> entries;
    EXPECT_EQ(List(position, ordering, &entries), S_OK) << position << " " << ordering;
    std::vector<std::wstring> names;
    for (const Entry& entry : entries) names.push_back(entry.name);
    return names;
  }
  // The entry of this plain name at `position`.
  Entry EntryAt(const std::string& position, const std::wstring& name) {
    std::vector<Entry> entries;
    // 0x31 lists branches and leaves by plain name, so any entry at the position can be found.
    EXPECT_EQ(List(position, 0x31, &entries), S_OK);
    for (Entry& entry : entries)
      if (entry.name == name) return std::move(entry);
    ADD_FAILURE() << "no entry " << tf::WideToUtf8(name) << " at " << position;
    return {};
  }

  // The trace written since SetUp.
  std::string NewTrace() const { return TraceText().substr(trace_start_); }

  std::string path_;
  std::size_t trace_start_ = 0;
  tf::ComPtr<ITFEngineer2> engineer_;
  tf::ComPtr<INSInfo2> ns_;
};

using NameList = std::vector<std::wstring>;

struct ListingCase {
  const char* position;
  LONG ordering;
  NameList names;
};

TEST_F(BrowseTest, ListsEachLevelByOrderingFlags) {
  const ListingCase cases[] = {
      // The resources: branches only.
      {"", 0x1, {}},
      {"", 0x20, {}},
      {"", 0x10, {L"\\SYM:\\PLC1", L"\\SYM:\\PLC2"}},
      {"", 0x11, {L"PLC1", L"PLC2"}},
      {"", 0x30031, {L"PLC1", L"PLC2"}},
      // The visible symbols of a resource, in key order.
      {"PLC1", 0x31, {L"DB10", L"Empty", L"Motor", L"O'Brien|x"}},
      {"PLC1", 0x21, {L"Motor"}},
      {"PLC1", 0x11, {L"DB10", L"Empty", L"O'Brien|x"}},
      {"PLC1", 0x20, {L"\\SYM:\\PLC1\\Motor"}},
      // Members, nested; a deeper row never ends the list, a shallower one does.
      {"PLC1/DB10", 0x31, {L"Flag", L"Name", L"Inner", L"Sym", L"SArr"}},
      {"PLC1/DB10", 0x11, {L"Inner", L"SArr"}},
      {"PLC1/DB10", 0x21, {L"Flag", L"Name", L"Sym"}},
      {"PLC1/DB10/Inner", 0x31, {L"A", L"Deep", L"Arr"}},
      {"PLC1/DB10/Inner", 0x10, {L"\\SYM:\\PLC1/DB10/Inner\\Deep"}},
      {"PLC1/DB10/Inner", 0x20, {L"\\SYM:\\PLC1/DB10/Inner\\A", L"\\SYM:\\PLC1/DB10/Inner\\Arr"}},
      {"PLC1\\DB10\\Inner\\Deep", 0x30, {L"\\SYM:\\PLC1\\DB10\\Inner\\Deep\\X"}},
      {"SYM:\\PLC1.DB10.Inner.Deep", 0x21, {L"X"}},
      {"PLC1/DB10/Inner/Deep/X", 0x31, {}},
      // Separators and quoting inside the names.
      {"PLC1/O'Brien|x", 0x31, {L"Y"}},
      // A block symbol without a tree, and a member path that is not there.
      {"PLC1/Empty", 0x31, {}},
      {"PLC1/DB10/Nothing", 0x31, {}},
      {"PLC2/DB5", 0x31, {L"S"}},
  };
  for (const ListingCase& c : cases) {
    EXPECT_EQ(Names(c.position, c.ordering), c.names) << "at '" << c.position << "' ordering " << c.ordering;
  }
}

struct FailureCase {
  const char* position;
  LONG ordering;
  const wchar_t* filter;
  HRESULT status;
};

TEST_F(BrowseTest, FailuresByLevel) {
  // The filter must be exactly "*", and a null filter gives E_POINTER. An empty path element gives
  // E_INVALIDITEMLEXICAL, and ordering 0x2 or 0x40000 gives E_NOTIMPL. A missing resource fails
  // with E_NOSUCHITEM at the symbol level, but with E_FAIL once a member path follows it.
  const FailureCase cases[] = {
      {"", 0x10, L"x*", E_INVALIDARG},
      {"", 0x10, L"", E_INVALIDARG},
      {"", 0x10, nullptr, E_POINTER},
      {"", 0x2, L"*", E_NOTIMPL},
      {"", 0x40010, L"*", E_NOTIMPL},
      {"PLC1//DB10", 0x31, L"*", E_INVALIDITEMLEXICAL},
      {"PLC1/", 0x31, L"*", E_INVALIDITEMLEXICAL},
      // No Tag List table: an engine error at the symbol level.
      {"PLC9", 0x31, L"*", E_NOSUCHITEM},
      // A resource element that is no table-name part names no resource.
      {"PLC[1", 0x31, L"*", E_NOSUCHITEM},
      {"PLC[1/DB10", 0x31, L"*", E_FAIL},
      {"PLC9/DB10", 0x31, L"*", E_FAIL},
      {"PLC1/DB99", 0x31, L"*", E_FAIL},
  };
  for (const FailureCase& c : cases) {
    EXPECT_EQ(List(c.position, c.ordering, nullptr, c.filter), c.status) << "at '" << c.position << "'";
  }
  // The filter is kept whatever the fill makes of it.
  EXPECT_EQ(List("", 0x10, nullptr, L"abc"), E_INVALIDARG);
}

TEST_F(BrowseTest, OutLocation) {
  tf::Bstr filter(L"*");
  // A null out location gives E_POINTER.
  EXPECT_EQ(ns_->GetNSEntries(filter.Get(), 0x10, NoId(), 0, nullptr), E_POINTER);
  // A failed fill leaves the out location as it was.
  auto* sentinel = reinterpret_cast<INSEntries*>(0x1234);
  // The sentinel is only compared, never dereferenced.
  INSEntries* out = sentinel;
  Server().NsPosition() = "PLC9/DB1";
  EXPECT_EQ(ns_->GetNSEntries(filter.Get(), 0x10, NoId(), 0, &out), E_FAIL);
  EXPECT_EQ(out, sentinel);
}

TEST_F(BrowseTest, ResourceEntry) {
  std::vector<Entry> entries;
  // 0x11 lists the two resources by plain name. Each resource entry is a branch (kind -2, flags
  // 0x10) with four attributes and empty slots 4 and 5.
  ASSERT_EQ(List("", 0x11, &entries), S_OK);
  ASSERT_EQ(entries.size(), 2u);
  const Entry& plc1 = entries[0];
  EXPECT_EQ(plc1.kind, -2);
  EXPECT_EQ(plc1.flags, 0x10);
  EXPECT_EQ(plc1.slot4, VT_EMPTY);
  EXPECT_EQ(plc1.slot5, VT_EMPTY);
  ASSERT_EQ(plc1.attributes.size(), 4u);
  // PLC1's attributes come from its AddResource path and from SetResourceDetails; the third is a
  // DATE equal to kResourceStamp.
  EXPECT_EQ(TextOf(plc1.attributes[0]), L"C:\\prog");
  EXPECT_EQ(TextOf(plc1.attributes[1]), L"host1");
  ASSERT_EQ(plc1.attributes[2].Type(), VT_DATE);
  EXPECT_EQ(plc1.attributes[2]->date, kResourceStamp);
  EXPECT_EQ(TextOf(plc1.attributes[3]), L"inst1");
  // Columns never written read as empty texts.
  EXPECT_EQ(TextOf(entries[1].attributes[0]), L"<Symbolic>");
  EXPECT_EQ(TextOf(entries[1].attributes[1]), L"");
}

// The nine attributes of a symbol or member entry, as texts for comparison.
struct Attributes {
  std::wstring address;
  LONG var_type;
  DATE time_stamp;
  std::wstring connection;
  std::wstring access;
  std::wstring type_name;
  BYTE visible;
  double eu_lo;
  double eu_hi;
  // The defaulted comparison lets EXPECT_EQ compare all nine fields, and operator<< below prints
  // them when a check fails.
  bool operator==(const Attributes&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Attributes& a) {
  return out << tf::WideToUtf8(a.address) << " " << a.var_type << " " << a.time_stamp << " "
             << tf::WideToUtf8(a.connection) << " " << tf::WideToUtf8(a.access) << " " << tf::WideToUtf8(a.type_name)
             << " " << int{a.visible} << " " << a.eu_lo << " " << a.eu_hi;
}

Attributes AttributesOf(const Entry& entry) {
  EXPECT_EQ(entry.attributes.size(), 9u);
  // A wrong count returns a default value, so the comparison fails instead of indexing past the
  // vector.
  if (entry.attributes.size() != 9) return {};
  const auto& v = entry.attributes;
  // The numeric attributes must also have the expected variant types; the text ones are read
  // through TextOf.
  EXPECT_EQ(v[1].Type(), VT_I4);
  EXPECT_EQ(v[2].Type(), VT_DATE);
  EXPECT_EQ(v[6].Type(), VT_UI1);
  EXPECT_EQ(v[7].Type(), VT_R8);
  EXPECT_EQ(v[8].Type(), VT_R8);
  return {TextOf(v[0]), v[1]->lVal, v[2]->date,   TextOf(v[3]), TextOf(v[4]),
          TextOf(v[5]), v[6]->bVal, v[7]->dblVal, v[8]->dblVal};
}

struct AttributeCase {
  const char* position;
  const wchar_t* name;
  LONG kind;
  Attributes attributes;
};

TEST_F(BrowseTest, AttributesOfSymbolsAndMembers) {
  // Access reads "RW" for 3, "R" for 2 and "--" where none was set. A string of size 256 gives
  // STRING[254]. Inner at 2112 bits is byte 264, and SArr at 4000 bits is byte 500.
  const AttributeCase cases[] = {
      {"PLC1", L"Motor", 0, {L"M0.0", VT_BOOL, kSymbolStamp, L"Conn1", L"RW", L"BOOL", 2, -1.5, 2.5}},
      {"PLC1", L"DB10", -2, {L"DB10", 25, kBlockStamp, L"", L"--", L"DB", 2, 0, 0}},
      // Members carry the block symbol's time stamp and their bit offset
      // inside the block: 35 is byte 4, bit 3.
      {"PLC1/DB10", L"Flag", 0, {L"DB10.DBX4.3", VT_BOOL, kBlockStamp, L"Conn2", L"R", L"BOOL", 2, 0, 1}},
      {"PLC1/DB10", L"Name", 0, {L"DB10.DBB8", VT_BSTR, kBlockStamp, L"", L"--", L"STRING[254]", 2, 0, 0}},
      {"PLC1/DB10", L"Inner", -2, {L"DB10.DBB264", 32, kBlockStamp, L"", L"--", L"STRUCT", 2, 0, 0}},
      {"PLC1/DB10", L"Sym", 0, {L"MW10", 128, kBlockStamp, L"", L"--", L"Symbol", 2, 0, 0}},
      {"PLC1/DB10", L"SArr", -2, {L"DB10.DBB500", 32, kBlockStamp, L"", L"--", L"STRUCT[1...4]", 2, 0, 0}},
      // Offsets add up along the path: 2112 + 16, 2112 + 48, 2112 + 32 + 3.
      {"PLC1/DB10/Inner", L"A", 0, {L"DB10.DBW266", VT_I2, kBlockStamp, L"", L"--", L"INT", 2, 0, 0}},
      {"PLC1/DB10/Inner", L"Arr", 0, {L"DB10.DBW270", VT_I2, kBlockStamp, L"", L"--", L"INT[0...9,1...3]", 2, 0, 0}},
      {"PLC1/DB10/Inner/Deep", L"X", 0, {L"DB10.DBX268.3", VT_BOOL, kBlockStamp, L"", L"--", L"BOOL", 2, 0, 0}},
      // A symbolic resource's structured members have no address.
      {"PLC2/DB5", L"S", -2, {L"---", 32, kBlockStamp, L"", L"--", L"STRUCT", 2, 0, 0}},
  };
  for (const AttributeCase& c : cases) {
    const Entry entry = EntryAt(c.position, c.name);
    EXPECT_EQ(entry.kind, c.kind) << tf::WideToUtf8(c.name);
    // Branch entries (kind -2) carry flags 0x10, and leaf entries (kind 0) carry flags 0x20.
    EXPECT_EQ(entry.flags, c.kind == -2 ? 0x10 : 0x20);
    EXPECT_EQ(AttributesOf(entry), c.attributes) << "at " << c.position << " " << tf::WideToUtf8(c.name);
  }
}

TEST_F(BrowseTest, NullTextColumnReadsEmpty) {
  {
    // The builder lives in this inner scope, so it is destroyed before the file is put on the
    // server.
    tag_file_test::TagFileBuilder builder(folder_.File("nulls.ssd"));
    builder.AddResource("R");
    store::TagListRow row = Symbol("S", TYPE_INT, "", "(null)");
    row.m_Connection = "(null)";
    tag_file_rows::AddSymbol(builder.Database(), "R", row);
  }
  // The open tag file is closed first, so the new one can be put and opened in its place.
  ASSERT_EQ(engineer_->Close(), S_OK);
  ASSERT_EQ(server_test::PutTagFile(engineer_.Get(), folder_.File("nulls.ssd")), S_OK);
  ASSERT_EQ(engineer_->Open(), S_OK);
  // Address and Connection were written as "(null)", and both read back as empty texts.
  const Attributes a = AttributesOf(EntryAt("R", L"S"));
  EXPECT_EQ(a.address, L"");
  EXPECT_EQ(a.connection, L"");
}

TEST_F(BrowseTest, TreeEditingCallerListsHiddenRowsToo) {
  for (const char* position : {"PLC1", "PLC1/DB10"}) {
    tf::ComPtr<CNSEntries2> entries;
    // A CNSEntries2 built directly with kBrowseCallerUpdate and filled with 0x31 must list Hidden
    // at both the symbol and the member level.
    ASSERT_EQ(CNSEntries2::Create(&Server().Session(), position, "*", std::string(kBrowseCallerUpdate), entries), S_OK);
    ASSERT_EQ(entries->SqlFillArray(0x31), S_OK);
    bool hidden = false;
    for (const Entry& entry : Read(entries.Get())) hidden = hidden || entry.name == L"Hidden";
    EXPECT_TRUE(hidden) << position;
  }
  // Normal browsing at PLC1 still hides Hidden afterwards.
  EXPECT_EQ(Names("PLC1", 0x21), NameList{L"Motor"});
}

TEST_F(BrowseTest, WithoutTagFile) {
  // After Close, the root with no branch or leaf bit still succeeds. Listing resources gives
  // E_NOTAGFILEOPEN, a resource position gives E_NOSUCHITEM, and a member path gives
  // E_NOTAGFILEOPEN again.
  ASSERT_EQ(engineer_->Close(), S_OK);
  EXPECT_EQ(List("", 0x1, nullptr), S_OK);
  EXPECT_EQ(List("", 0x10, nullptr), E_NOTAGFILEOPEN);
  EXPECT_EQ(List("PLC1", 0x31, nullptr), E_NOSUCHITEM);
  EXPECT_EQ(List("PLC1/DB10", 0x31, nullptr), E_NOTAGFILEOPEN);
}

TEST_F(BrowseTest, TraceLines) {
  std::vector<Entry> entries;
  ASSERT_EQ(List("PLC1/DB10/Inner", 0x21, &entries), S_OK);
  ASSERT_EQ(List("", 0x10, &entries), S_OK);
  EXPECT_EQ(List("PLC9/DB1", 0x31, nullptr), E_FAIL);
  EXPECT_EQ(List("", 0x10, nullptr, L"?"), E_INVALIDARG);
  EXPECT_EQ(List("", 0x2, nullptr), E_NOTIMPL);
  // A line without its end leaves the next line's time stamp behind it.
  static const std::regex kStamp("[ 0-9]{2}:[ 0-9]{2}:[ 0-9]{2}:[ 0-9]{3} ");
  // Orderings are traced in decimal: 0x21 is 33, 0x10 is 16 and 0x31 is 49. Each added leaf gets
  // its own line. The unsupported ordering 2 returns before any fill, so its call has no
  // SQL_FillArray lines.
  EXPECT_EQ(std::regex_replace(NewTrace(), kStamp, ""),
            "> Enter TFServer::INSInfo2::GetNSEntries Filter='*' Ordering=33\n"
            ">> CNSEntries2::SQL_FillArray lOrdering=33\n"
            "   Adding 'A'\n"
            "   Adding 'Arr'\n"
            "<< CNSEntries2::SQL_FillArray - return 0x00000000\n"
            "< Leave TFServer::INSInfo2::GetNSEntries return 00000000\n"
            "> Enter TFServer::INSInfo2::GetNSEntries Filter='*' Ordering=16\n"
            ">> CNSEntries2::SQL_FillArray lOrdering=16\n"
            "<< CNSEntries2::SQL_FillArray - return 0x00000000\n"
            "< Leave TFServer::INSInfo2::GetNSEntries return 00000000\n"
            "> Enter TFServer::INSInfo2::GetNSEntries Filter='*' Ordering=49\n"
            ">> CNSEntries2::SQL_FillArray lOrdering=49\n"
            "<< CNSEntries2::SQL_FillArray - return E_FAIL"
            "< Leave TFServer::INSInfo2::GetNSEntries return 80004005\n"
            "> Enter TFServer::INSInfo2::GetNSEntries Filter='?' Ordering=16\n"
            ">> CNSEntries2::SQL_FillArray lOrdering=16\n"
            "   Error: Filter is not '*'\n"
            "<< CNSEntries2::SQL_FillArray - return E_INVALIDARG\n"
            "< Leave TFServer::INSInfo2::GetNSEntries return 80070057\n"
            "> Enter TFServer::INSInfo2::GetNSEntries Filter='*' Ordering=2\n"
            "< Leave TFServer::INSInfo2::GetNSEntries return E_NOTIMPL\n");
}

// --- ChangePos and GetPos -------------------------------------------------------

struct MoveCase {
  const char* from;
  LONG direction;
  const wchar_t* element;
  HRESULT status;
  const char* to;
};

TEST_F(BrowseTest, ChangePosMovesOnlyBetweenContainers) {
  // Direction 1 moves down into a named container and appends it with "/", and 2 moves up.
  // Direction 0 jumps to an absolute path: it drops a leading separator and "SYM:\" but keeps the
  // path's own separators. Naming a leaf or a missing item returns S_OK and keeps the position.
  // Moving up from the root gives E_FAIL, and any other direction gives E_INVALIDARG without
  // moving.
  const MoveCase cases[] = {
      {"PLC1", 1, L"DB10", S_OK, "PLC1/DB10"},
      {"PLC1/DB10", 2, L"", S_OK, "PLC1"},
      {"PLC1", 2, L"", S_OK, ""},
      {"", 2, L"", E_FAIL, ""},
      {"", 1, L"PLC1", S_OK, "PLC1"},
      {"PLC1/DB10", 1, L"Inner", S_OK, "PLC1/DB10/Inner"},
      {"PLC1/DB10/Inner", 1, L"Deep", S_OK, "PLC1/DB10/Inner/Deep"},
      {"PLC1/DB10/Inner/Deep", 2, L"", S_OK, "PLC1/DB10/Inner"},
      // No container of that name: S_OK, the position stays.
      {"PLC1", 1, L"Motor", S_OK, "PLC1"},
      {"PLC1", 1, L"Nothing", S_OK, "PLC1"},
      {"PLC1/DB10", 1, L"Flag", S_OK, "PLC1/DB10"},
      {"PLC1/DB10/Inner", 1, L"X", S_OK, "PLC1/DB10/Inner"},
      {"", 1, L"PLC9", S_OK, ""},
      {"", 1, L"", S_OK, ""},
      {"PLC1", 1, L"", S_OK, "PLC1"},
      {"PLC1", 1, L"O'Brien|x", S_OK, "PLC1/O'Brien|x"},
      // To: a leading separator and "SYM:\" are dropped.
      {"", 0, L"\\SYM:\\PLC1\\DB10", S_OK, "PLC1\\DB10"},
      {"PLC1\\DB10", 2, L"", S_OK, ""},
      {"PLC1", 0, L"SYM:\\PLC2", S_OK, "PLC2"},
      {"PLC1", 0, L".PLC1.DB10.Inner", S_OK, "PLC1.DB10.Inner"},
      {"PLC1", 0, L"", S_OK, ""},
      {"PLC1", 0, L"\\", S_OK, ""},
      {"PLC1", 0, L"\\SYM:\\PLC1\\Motor", S_OK, "PLC1"},
      {"PLC1", 0, L"PLC[1", S_OK, "PLC1"},
      // Up to a parent that is no container.
      {"PLC9/DB10", 2, L"", E_FAIL, "PLC9/DB10"},
      {"/PLC1", 2, L"", S_OK, ""},
      {"PLC1", 3, L"DB10", E_INVALIDARG, "PLC1"},
      {"PLC1", -1, L"DB10", E_INVALIDARG, "PLC1"},
  };
  for (const MoveCase& c : cases) {
    Server().NsPosition() = c.from;
    tf::Bstr element(c.element);
    EXPECT_EQ(ns_->ChangePos(element.Get(), NoId(), c.direction), c.status) << c.from << " " << c.direction;
    EXPECT_EQ(Server().NsPosition(), c.to) << c.from << " " << c.direction;
  }
  // A null element name counts as empty.
  Server().NsPosition() = "PLC1";
  EXPECT_EQ(ns_->ChangePos(nullptr, NoId(), 0), S_OK);
  EXPECT_EQ(Server().NsPosition(), "");
}

TEST_F(BrowseTest, ChangePosWithoutTagFileStoresOnlyTheRoot) {
  ASSERT_EQ(engineer_->Close(), S_OK);
  // Without a tag file, moving up fails. A jump to PLC1 returns S_OK yet leaves the earlier
  // position in place.
  Server().NsPosition() = "PLC1/DB10";
  tf::Bstr none(L"");
  EXPECT_EQ(ns_->ChangePos(none.Get(), NoId(), 2), E_FAIL);
  tf::Bstr plc1(L"PLC1");
  EXPECT_EQ(ns_->ChangePos(plc1.Get(), NoId(), 0), S_OK);
  EXPECT_EQ(Server().NsPosition(), "PLC1/DB10");
}

struct PosCase {
  const char* position;
  const wchar_t* element;
  const wchar_t* full_path;
};

TEST_F(BrowseTest, GetPos) {
  const PosCase cases[] = {
      {"", L"", L"\\SYM:\\"},
      {"", nullptr, L"\\SYM:\\"},
      {"", L"PLC1", L"\\SYM:\\PLC1"},
      {"PLC1/DB1", L"x", L"\\SYM:\\PLC1/DB1\\x"},
      {"PLC1/DB1", L"", L"\\SYM:\\PLC1/DB1"},
      {"PLC1\\", L"x", L"\\SYM:\\PLC1\\x"},
      {"\\PLC1", L"", L"\\SYM:\\PLC1"},
      {"\\SYM:\\PLC1", L"x", L"\\SYM:\\PLC1\\x"},
  };
  for (const PosCase& c : cases) {
    Server().NsPosition() = c.position;
    tf::Bstr element(c.element);
    tf::Bstr full_path;
    EXPECT_EQ(ns_->GetPos(element.Get(), NoId(), full_path.Put()), S_OK);
    EXPECT_EQ(full_path.View(), c.full_path) << c.position;
  }
  // A null out location gives E_POINTER.
  EXPECT_EQ(ns_->GetPos(nullptr, NoId(), nullptr), E_POINTER);
}

}  // namespace

}  // namespace tfs
