// The resources collection: adding, looking up, counting, monikers.
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "tests/engineering/engineering_fixture.h"
#include "tfplatform/com/date.h"
#include "tfplatform/com/variant.h"

namespace tfs::engineering_test {
namespace {

using ResourcesTest = EngineeringTest;

// Goes through the fixture's Add helper with address host7 and instance Run1. The expected row
// shows the Vext Path built from a plant folder plus the name, the Moniker in the host form that
// GenerateMoniker builds from those two texts, and both flags written as False.
TEST_F(ResourcesTest, AddWritesTheRowItsFiveTablesAndItsRelation) {
  // Taken before the call so the stored time stamp can be bounded from both sides.
  const DATE before = tf::Now();
  tf::ComPtr<ITFResource2> resource;
  ASSERT_EQ(Add("PLC1", &resource, nullptr, nullptr, "host7", "Run1"), S_OK);
  ASSERT_TRUE(resource);
  EXPECT_EQ(Raw("SELECT [Resource ID], [Vext Path], [DCOM Address], [Instance Name], Moniker, Version, "
                "[Default Resource], [Dirty Flag] FROM Resource"),
            "PLC1|C:\\plant\\PLC1|host7|Run1|@HOST:host7!@Running:Run1!variables|Tessaro Net 1.0|False|False;");
  DATE stamp = 0;
  ASSERT_EQ(resource->get_TimeStamp(&stamp), S_OK);
  // DATE counts days, so 1.0 / 86400 is one second of slack on each side, for example for a stamp
  // rounded to whole seconds.
  EXPECT_GE(stamp, before - 1.0 / 86400);
  EXPECT_LE(stamp, tf::Now() + 1.0 / 86400);
  // Besides the shared Resource table, Add creates five tables, each named by its kind followed by
  // the resource name.
  EXPECT_EQ(Tables(), "Block PLC1;Bounds PLC1;Connection PLC1;Resource;Structure PLC1;Tag List PLC1;");
  EXPECT_EQ(Relations(), "PLC1 UpdateDeleteCascade1;");
  EXPECT_EQ(Count(), 1);
}

// Called on the interface directly with a null path, an empty address, a null instance and an
// empty variant for the connections. A null text and an empty one both land as NULL, and the
// Moniker is NULL too because both of its inputs are empty.
TEST_F(ResourcesTest, AddStoresEmptyTextsAsNull) {
  tf::Variant none;
  tf::ComPtr<ITFResource2> resource;
  ASSERT_EQ(resources_->Add(Text("P").Get(), nullptr, Text("").Get(), nullptr, *none.Get(), resource.Put()), S_OK);
  EXPECT_EQ(Raw("SELECT [Vext Path], [DCOM Address], [Instance Name], Moniker FROM Resource"), "NULL|NULL|NULL|NULL;");
  // Reading a NULL column back gives the empty text, not a failure.
  EXPECT_EQ(Read(resource.Get(), &ITFResource2::get_VextPath), "");
}

// One name handed to Add, with the status expected and, on success, the Resource ID the row should
// carry.
struct NameCase {
  std::string given;
  HRESULT status;
  std::string stored;  // the Resource ID written, when added
};

// From the cases, leading blanks and characters such as '.' and '/' are dropped, while
// apostrophes, '|' and trailing blanks are kept, and the result is cut to 50 characters, so "
// DB.Line/1" becomes "DBLine1". A name that is empty after this, or that holds a control character
// such as \x01 or a tab, is refused with E_INVALIDARG.
TEST_F(ResourcesTest, AddTakesTheSafeNameAndRefusesANameThatCannotNameTables) {
  // Sixty letters, stored as the first fifty.
  const std::string sixty(60, 'A');
  const std::vector<NameCase> cases = {
      {"  DB.Line/1", S_OK, "DBLine1"}, {"O'Neil|x", S_OK, "O'Neil|x"}, {sixty, S_OK, std::string(50, 'A')},
      {"Trailing ", S_OK, "Trailing "}, {"!!!", E_INVALIDARG, ""},      {"   ", E_INVALIDARG, ""},
      {"", E_INVALIDARG, ""},           {"PLC\x01", E_INVALIDARG, ""},  {"PLC\t2", E_INVALIDARG, ""},
      {"[.]", E_INVALIDARG, ""},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.given);
    // Snapshots taken so a refused name can be shown to change neither the row count nor the table
    // list.
    const std::string tables_before = Tables();
    const long count_before = Count();
    tf::ComPtr<ITFResource2> resource;
    EXPECT_EQ(Add(c.given, &resource), c.status);
    if (c.status != S_OK) {
      EXPECT_FALSE(resource);
      EXPECT_EQ(Count(), count_before);
      EXPECT_EQ(Tables(), tables_before);
      continue;
    }
    EXPECT_EQ(Read(resource.Get(), &ITFResource2::get_Name), c.stored);
    // Doubles each apostrophe to quote the name as an SQL literal. Stepping on by two skips both
    // the inserted quote and the original one, so "O'Neil|x" becomes "O''Neil|x" and the loop
    // cannot find the same quote again.
    std::string quoted = c.stored;
    for (std::size_t at = quoted.find('\''); at != std::string::npos; at = quoted.find('\'', at + 2))
      quoted.insert(at, 1, '\'');
    // On failure the streamed query lists every stored ID, to show what was written instead.
    EXPECT_EQ(Raw("SELECT count(*) FROM Resource WHERE [Resource ID] = '" + quoted + "'"), "1;")
        << Raw("SELECT [Resource ID] FROM Resource");
    // Every later lookup by the given name finds the same object.
    tf::ComPtr<ITFResource2> found;
    // Item is given the raw name, not the stored one, so the lookup must apply the same rule as
    // Add. Getting the very same pointer back shows the collection hands out one object per row.
    ASSERT_EQ(Item(*TextVariant(c.given).Get(), found), S_OK);
    EXPECT_EQ(found.Get(), resource.Get());
    EXPECT_EQ(Read(found.Get(), &ITFResource2::get_VextPath), "C:\\plant\\" + c.given);
  }
}

// Each name reduces to PLC1 under the rule of the test above or differs only in case. Add
// therefore answers E_ALREADYEXISTS with a null result, and Item by that name finds the first
// resource.
TEST_F(ResourcesTest, ANameEqualAfterTheSafeNameRuleOrInAnotherCaseExistsAlready) {
  tf::ComPtr<ITFResource2> first = Added("PLC1");
  for (const std::string name : {"PLC1", "PLC.1", " PLC1", "plc1", "P[L]C!1"}) {
    SCOPED_TRACE(name);
    tf::ComPtr<ITFResource2> again;
    EXPECT_EQ(Add(name, &again), E_ALREADYEXISTS);
    EXPECT_FALSE(again);
    tf::ComPtr<ITFResource2> found;
    ASSERT_EQ(Item(*TextVariant(name).Get(), found), S_OK);
    EXPECT_EQ(found.Get(), first.Get());
  }
  EXPECT_EQ(Count(), 1);
}

TEST_F(ResourcesTest, WithoutATagFileTheCollectionAnswersNoTagFileOpen) {
  // NewServer gives an engineering server with no tag file open.
  tf::ComPtr<ITFEngineer2> closed = NewServer();
  tf::ComPtr<ITFResources2> resources = ResourcesOf(closed.Get());
  LONG count = -1;
  // Every data call answers E_NOTAGFILEOPEN, and Add leaves its result null.
  EXPECT_EQ(resources->get_Count(&count), E_NOTAGFILEOPEN);
  tf::ComPtr<ITFResource2> resource;
  EXPECT_EQ(Item(*IndexVariant(1).Get(), resource, resources.Get()), E_NOTAGFILEOPEN);
  EXPECT_EQ(Item(*TextVariant("PLC1").Get(), resource, resources.Get()), E_NOTAGFILEOPEN);
  EXPECT_EQ(Add("PLC1", &resource, nullptr, resources.Get()), E_NOTAGFILEOPEN);
  EXPECT_FALSE(resource);
  tf::ComPtr<IUnknown> enumerator;
  EXPECT_EQ(resources->_NewEnum(enumerator.Put()), E_NOTAGFILEOPEN);
  // Monikers need no tag file.
  tf::Bstr moniker;
  // An empty address takes the local form: "@" followed by the instance.
  EXPECT_EQ(resources->GenerateMoniker(Text("").Get(), Text("I").Get(), moniker.Put()), S_OK);
  EXPECT_EQ(moniker.ToUtf8(), "@I");
}

TEST_F(ResourcesTest, CountOfAFileWithoutResourcesIsZero) { EXPECT_EQ(Count(), 0); }

// Item accepts only integer indexes from 1 to Count and names that match a row. Every other key,
// including a double holding 1.0 and a bool, fails with E_INVALIDARG and sets the result to null.
// A null result pointer gives E_POINTER.
TEST_F(ResourcesTest, ItemRefusesWhatNamesNoRowWithInvalidArgAndANullResult) {
  Added("PLC1");
  Added("PLC2");
  tf::Variant real;
  V_VT(real.Get()) = VT_R8;
  V_R8(real.Get()) = 1.0;
  tf::Variant empty;
  tf::Variant boolean(true);
  std::vector<std::pair<std::string, const VARIANT*>> cases;
  tf::Variant zero = IndexVariant(0);
  tf::Variant minus_one = IndexVariant(-1);
  // With two rows, 3 is Count + 1, the first index past the end.
  tf::Variant past_end = IndexVariant(3);
  tf::Variant int_max = IndexVariant(INT_MAX);
  tf::Variant int_min = IndexVariant(INT_MIN);
  tf::Variant unknown = TextVariant("PLC3");
  // "!!" reduces to nothing under the name rule, so it names no row.
  tf::Variant emptied = TextVariant("!!");
  cases = {{"double", real.Get()},          {"empty", empty.Get()},
           {"bool", boolean.Get()},         {"0", zero.Get()},
           {"-1", minus_one.Get()},         {"Count + 1", past_end.Get()},
           {"INT_MAX", int_max.Get()},      {"INT_MIN", int_min.Get()},
           {"unknown name", unknown.Get()}, {"emptied name", emptied.Get()}};
  for (const auto& [label, key] : cases) {
    SCOPED_TRACE(label);
    // Seeded with a non-null pointer so the test proves the failing call clears it; the pointer is
    // never dereferenced.
    ITFResource2* resource = reinterpret_cast<ITFResource2*>(&cases);  // not null before the call
    EXPECT_EQ(resources_->get_Item(*key, &resource), E_INVALIDARG);
    EXPECT_EQ(resource, nullptr);
  }
  EXPECT_EQ(resources_->get_Item(*IndexVariant(1).Get(), nullptr), E_POINTER);
}

// Besides VT_I4, Item reads VT_I2 values and VT_I2 or VT_I4 values held by reference, all naming
// the first row.
TEST_F(ResourcesTest, ItemTakesSixteenAndThirtyTwoBitIndexesAlsoByReference) {
  tf::ComPtr<ITFResource2> first = Added("PLC1");
  SHORT short_index = 1;
  LONG long_index = 1;
  tf::Variant by_short;
  V_VT(by_short.Get()) = VT_I2;
  V_I2(by_short.Get()) = 1;
  // Raw VARIANTs that point at the locals above. They own nothing, so they are never cleared.
  VARIANT short_ref;
  V_VT(&short_ref) = VT_I2 | VT_BYREF;
  short_ref.piVal = &short_index;
  VARIANT long_ref;
  V_VT(&long_ref) = VT_I4 | VT_BYREF;
  long_ref.plVal = &long_index;
  for (const VARIANT* key : {static_cast<const VARIANT*>(by_short.Get()), static_cast<const VARIANT*>(&short_ref),
                             static_cast<const VARIANT*>(&long_ref)}) {
    tf::ComPtr<ITFResource2> found;
    ASSERT_EQ(Item(*key, found), S_OK);
    EXPECT_EQ(found.Get(), first.Get());
  }
}

// A second server adds AAA, which sorts ahead of PLC. Index 1 then gives AAA and index 2 gives the
// existing PLC object, so objects follow rows, not positions.
TEST_F(ResourcesTest, ARowKeepsItsObjectWhenAnotherServerInsertsAResourceAheadOfIt) {
  tf::ComPtr<ITFResource2> plc = Added("PLC");
  tf::ComPtr<ITFResource2> by_index;
  ASSERT_EQ(Item(*IndexVariant(1).Get(), by_index), S_OK);
  ASSERT_EQ(by_index.Get(), plc.Get());

  tf::ComPtr<ITFEngineer2> other = SecondServer();
  ASSERT_EQ(Add("AAA", nullptr, nullptr, ResourcesOf(other.Get()).Get()), S_OK);

  // This collection's Count sees the row the other server wrote, so both servers work on one file.
  EXPECT_EQ(Count(), 2);
  tf::ComPtr<ITFResource2> by_name;
  // The lookup by name ignores case.
  ASSERT_EQ(Item(*TextVariant("plc").Get(), by_name), S_OK);
  EXPECT_EQ(by_name.Get(), plc.Get());
  tf::ComPtr<ITFResource2> second;
  ASSERT_EQ(Item(*IndexVariant(2).Get(), second), S_OK);
  EXPECT_EQ(second.Get(), plc.Get());
  tf::ComPtr<ITFResource2> first;
  ASSERT_EQ(Item(*IndexVariant(1).Get(), first), S_OK);
  EXPECT_EQ(Read(first.Get(), &ITFResource2::get_Name), "AAA");
  EXPECT_EQ(Read(plc.Get(), &ITFResource2::get_Name), "PLC");
}

// After the other server deletes A, B moves up to index 1 and keeps its object, and index 2 is
// past the end.
TEST_F(ResourcesTest, ARowDeletedAheadByAnotherServerLeavesTheOthersTheirObjects) {
  Added("A");
  tf::ComPtr<ITFResource2> b = Added("B");
  tf::ComPtr<ITFEngineer2> other = SecondServer();
  tf::ComPtr<ITFResource2> a_there;
  ASSERT_EQ(Item(*TextVariant("A").Get(), a_there, ResourcesOf(other.Get()).Get()), S_OK);
  ASSERT_EQ(a_there->Delete(), S_OK);

  tf::ComPtr<ITFResource2> first;
  ASSERT_EQ(Item(*IndexVariant(1).Get(), first), S_OK);
  EXPECT_EQ(first.Get(), b.Get());
  tf::ComPtr<ITFResource2> gone;
  EXPECT_EQ(Item(*IndexVariant(2).Get(), gone), E_INVALIDARG);
}

// One connection argument, named by its label in ConnectionArguments, with the status Add returns
// and the Connection rows expected, sorted by name.
struct ConnectionsCase {
  std::string label;
  HRESULT status;
  std::string rows;  // Connection|Default Connection, by name
};

// The varConnection of each case, by label.
class ConnectionArguments {
 public:
  // Builds every argument once. The object must outlive its use, since values_ holds raw pointers
  // into the variants kept in owners_ and references_.
  ConnectionArguments() {
    Keep("one", TextVariant("PN1"));
    Keep("two texts", TextArrayVariant({"PN1", "PN2"}));
    Keep("texts with a null one", TextArrayVariant({"PN1", ""}));
    Keep("a duplicate", TextArrayVariant({"PN1", "PN1", "PN2"}));
    Keep("variants", VariantArray({VT_BSTR, VT_BSTR}));
    Keep("variants by reference", VariantArray({VT_BSTR, VT_EMPTY}), true);
    Keep("texts by reference", TextArrayVariant({"PN2", "PN1"}), true);
    Keep("empty", tf::Variant());
    Keep("a number", IndexVariant(5));
    Keep("a real", tf::Variant(2.5));
    Keep("variants holding a number", VariantArray({VT_BSTR, VT_I4}));
    Keep("a null array", NullArray());
    Keep("two dimensions", TwoDimensional());
  }
  // Linear search by label. An unknown label gives null, which the test asserts against.
  const VARIANT* operator[](const std::string& label) const {
    for (const auto& [name, value] : values_)
      if (name == label) return value;
    return nullptr;
  }

 private:
  // Each variant sits behind its own unique_ptr, so its address stays fixed when the vectors grow.
  // For by_reference, a second VARIANT is made whose type gains VT_BYREF and which points at the
  // array pointer inside the held variant; VT_ARRAY | VT_BSTR, for example, turns into VT_ARRAY |
  // VT_BSTR | VT_BYREF.
  void Keep(const std::string& label, tf::Variant value, bool by_reference = false) {
    owners_.push_back(std::make_unique<tf::Variant>(std::move(value)));
    VARIANT* held = owners_.back()->Get();
    if (!by_reference) {
      values_.emplace_back(label, held);
      return;
    }
    // A reference to the array: it owns nothing.
    references_.push_back(std::make_unique<VARIANT>());
    VARIANT* reference = references_.back().get();
    V_VT(reference) = V_VT(held) | VT_BYREF;
    V_ARRAYREF(reference) = &V_ARRAY(held);
    values_.emplace_back(label, reference);
  }
  // Builds a zero-based array of VARIANTs, one per type. A VT_BSTR element is "PN1" at index 0 and
  // "PN2" after it, VT_I4 is 7, and any other type is left empty, so {VT_BSTR, VT_EMPTY} gives
  // "PN1" and an empty element.
  static tf::Variant VariantArray(const std::vector<VARTYPE>& types) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(types.size()));
    for (LONG i = 0; i < static_cast<LONG>(types.size()); ++i) {
      tf::Variant element = types[i] == VT_BSTR ? TextVariant(i == 0 ? "PN1" : "PN2")
                            : types[i] == VT_I4 ? IndexVariant(7)
                                                : tf::Variant();
      // SafeArrayPutElement copies the variant, so element may be released at the end of each
      // pass.
      SafeArrayPutElement(array, &i, element.Get());
    }
    tf::Variant value;
    V_VT(value.Get()) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(value.Get()) = array;
    return value;
  }
  // A two-by-one array of BSTRs, left unfilled; the case is about its two dimensions.
  static tf::Variant TwoDimensional() {
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {1, 0}};
    SAFEARRAY* array = SafeArrayCreate(VT_BSTR, 2, bounds);
    tf::Variant value;
    V_VT(value.Get()) = VT_ARRAY | VT_BSTR;
    V_ARRAY(value.Get()) = array;
    return value;
  }
  // Typed as a BSTR array, but its array pointer is null.
  static tf::Variant NullArray() {
    tf::Variant value;
    V_VT(value.Get()) = VT_ARRAY | VT_BSTR;
    V_ARRAY(value.Get()) = nullptr;
    return value;
  }

  // Each label with the VARIANT handed to Add, in the order kept.
  std::vector<std::pair<std::string, const VARIANT*>> values_;
  std::vector<std::unique_ptr<tf::Variant>> owners_;
  std::vector<std::unique_ptr<VARIANT>> references_;
};

// From the cases, the first connection as given becomes the default, not the first by name.
// Duplicates and empty texts or elements are skipped, arrays by reference are read like arrays,
// and an empty variant writes no connections. A number, a real, a variant holding a number, a null
// array and a two-dimensional array fail with E_FAIL.
TEST_F(ResourcesTest, AddWritesTheConnectionsItIsGivenAndMakesTheFirstTheDefault) {
  const ConnectionArguments arguments;
  const std::vector<ConnectionsCase> cases = {
      {"one", S_OK, "PN1|True;"},
      {"two texts", S_OK, "PN1|True;PN2|False;"},
      {"texts with a null one", S_OK, "PN1|True;"},
      {"a duplicate", S_OK, "PN1|True;PN2|False;"},
      {"variants", S_OK, "PN1|True;PN2|False;"},
      {"variants by reference", S_OK, "PN1|True;"},
      {"texts by reference", S_OK, "PN1|False;PN2|True;"},
      {"empty", S_OK, ""},
      {"a number", E_FAIL, ""},
      {"a real", E_FAIL, ""},
      {"variants holding a number", E_FAIL, ""},
      {"a null array", E_FAIL, ""},
      {"two dimensions", E_FAIL, ""},
  };
  // Each case gets its own resource, R1 to R13, so its Connection table starts empty.
  int n = 0;
  for (const ConnectionsCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::string name = "R";
    name += std::to_string(++n);
    const VARIANT* connections = arguments[c.label];
    ASSERT_NE(connections, nullptr);
    tf::ComPtr<ITFResource2> resource;
    EXPECT_EQ(Add(name, &resource, connections), c.status);
    // Also when the connections could not be read, the resource is there,
    // whole: handed out, with its tables and its relation.
    ASSERT_TRUE(resource);
    EXPECT_EQ(Read(resource.Get(), &ITFResource2::get_Name), name);
    // ORDER BY makes the rows comparable whatever order they were written in.
    EXPECT_EQ(Raw("SELECT Connection, [Default Connection] FROM [Connection " + name + "] ORDER BY Connection"),
              c.rows);
    EXPECT_NE(Relations().find(name + " UpdateDeleteCascade1;"), std::string::npos);
  }
}

struct MonikerCase {
  std::string address;
  std::string instance;
  std::string moniker;
};

// From the cases, the address must be exactly "<locale>", in that case, or empty to give "@" plus
// the instance. With an empty instance that form is the empty text, while the host form still
// keeps its empty Running part.
TEST_F(ResourcesTest, GenerateMonikerBuildsTheHostFormUnlessTheAddressIsExactlyLocale) {
  const std::vector<MonikerCase> cases = {
      {"host1", "Run", "@HOST:host1!@Running:Run!variables"},
      {"host1", "", "@HOST:host1!@Running:!variables"},
      {"<locale>", "Run", "@Run"},
      {"<LOCALE>", "Run", "@HOST:<LOCALE>!@Running:Run!variables"},
      {"<Locale>", "", "@HOST:<Locale>!@Running:!variables"},
      {"", "Run", "@Run"},
      {"<locale>", "", ""},
      {"", "", ""},
  };
  for (const MonikerCase& c : cases) {
    SCOPED_TRACE(c.address + "/" + c.instance);
    tf::Bstr moniker;
    ASSERT_EQ(resources_->GenerateMoniker(Text(c.address).Get(), Text(c.instance).Get(), moniker.Put()), S_OK);
    EXPECT_EQ(moniker.ToUtf8(), c.moniker);
    // Add writes the same text into the Moniker column.
    std::string name = "M";
    // The case's position in the vector, so the names run M0 to M7.
    name += std::to_string(&c - cases.data());
    tf::ComPtr<ITFResource2> resource;
    ASSERT_EQ(Add(name, &resource, nullptr, nullptr, c.address, c.instance), S_OK);
    // The resource reads the same moniker back, empty where the generated one is empty.
    EXPECT_EQ(Read(resource.Get(), &ITFResource2::get_Moniker), c.moniker);
  }
  // A null output pointer is refused with E_POINTER.
  EXPECT_EQ(resources_->GenerateMoniker(nullptr, nullptr, nullptr), E_POINTER);
}

// A 256-character address does not fit its column. Add fails with E_DATABASEERROR, hands out
// nothing, and leaves neither the row nor any of the five tables behind.
TEST_F(ResourcesTest, AddOfTextsLongerThanTheirColumnsWritesNothing) {
  tf::Variant none;
  tf::ComPtr<ITFResource2> resource;
  const std::string long_address(256, 'h');
  EXPECT_EQ(resources_->Add(Text("P").Get(), nullptr, Text(long_address).Get(), nullptr, *none.Get(), resource.Put()),
            E_DATABASEERROR);
  EXPECT_FALSE(resource);
  EXPECT_EQ(Tables(), "Resource;");
  EXPECT_EQ(Count(), 0);
}

// QueryInterface for IDispatch yields the same pointer as the collection. GetTypeInfoCount reports
// no type information, yet GetIDsOfNames still maps "Count" to DISPID 1.
TEST_F(ResourcesTest, TheCollectionIsOneDispatchObject) {
  tf::ComPtr<IDispatch> dispatch;
  ASSERT_EQ(resources_->QueryInterface(IID_IDispatch, dispatch.PutVoid()), S_OK);
  EXPECT_EQ(static_cast<void*>(dispatch.Get()), static_cast<void*>(resources_.Get()));
  // Seeded with 7 so the expected zero proves the call wrote it.
  UINT count = 7;
  EXPECT_EQ(resources_->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  DISPID id = 0;
  LPOLESTR name = const_cast<LPOLESTR>(L"Count");
  EXPECT_EQ(resources_->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
  EXPECT_EQ(id, 1);
}

}  // namespace
}  // namespace tfs::engineering_test
