// The engineering objects driven only through IDispatch, as a script engine
// drives them: every name looked up with GetIDsOfNames, every call made with
// Invoke, starting from the server object's ITFEngineer2 face.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engineering/dispatch_calls.h"
#include "tests/engineering/engineering_fixture.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/com/unique_variant.h"
#include "tfserver/symbol_table.h"

namespace tfs::engineering_test {
namespace {

tf::Variant T(const std::string& text) { return TextVariant(text); }

// Fixture in which every call to the engineering objects goes through IDispatch. SetUp leaves
// engineer_ holding a server opened on path_, and resources_late_ holding that server's Resources
// collection.
class LateBindingTest : public EngineeringTest {
 protected:
  void SetUp() override {
    EngineeringTest::SetUp();
    // The server is created through ITFEngineer2 and then held only as IDispatch, so every later
    // call in these tests is resolved by name or by DISPID at run time.
    tf::ComPtr<ITFEngineer2> second = NewServer();
    engineer_ = tf::ComPtr<IDispatch>(second.Get());
    // tagfile is written before OPEN is invoked, so OPEN works on the fixture's path_. Each ASSERT
    // stops SetUp at the first step that fails.
    ASSERT_EQ(Put(engineer_.Get(), L"tagfile", T(path_)), S_OK);
    ASSERT_EQ(Call(engineer_.Get(), L"OPEN").status, S_OK);
    // ObjectOf reduces the Outcome of the Resources get to a dispatch pointer. An empty pointer
    // fails the check on the next line.
    resources_late_ = ObjectOf(Get(engineer_.Get(), L"Resources"));
    ASSERT_TRUE(resources_late_);
  }
  void TearDown() override {
    // Both dispatch references are released before the base TearDown runs, so neither is still
    // held while the base fixture cleans up.
    resources_late_.Reset();
    engineer_.Reset();
    EngineeringTest::TearDown();
  }

  // Invokes Add with four text arguments: the name, a vext path built from the name, "host" and
  // "inst". Anything in more is appended after them, so AddLate("PLC2", {T("PN1")}) makes a
  // five-argument call. Returns the new resource, or an empty pointer when Add fails.
  tf::ComPtr<IDispatch> AddLate(const std::string& name, std::vector<tf::Variant> more = {}) {
    // For "PLC1" the path is C:\vext\PLC1, which is the value the Resource table rows are expected
    // to show.
    std::vector<tf::Variant> args{T(name), T("C:\\vext\\" + name), T("host"), T("inst")};
    for (auto& arg : more) args.push_back(std::move(arg));
    return ObjectOf(Call(resources_late_.Get(), L"add", args));
  }

  tf::ComPtr<IDispatch> engineer_;
  tf::ComPtr<IDispatch> resources_late_;
};

TEST_F(LateBindingTest, ResourcesAreAddedFoundReadWrittenAndDeleted) {
  IDispatch* resources = resources_late_.Get();
  tf::ComPtr<IDispatch> plc1 = AddLate("PLC1");
  ASSERT_TRUE(plc1);
  tf::ComPtr<IDispatch> plc2 = AddLate("PLC2", {T("PN1")});
  ASSERT_TRUE(plc2);
  // COUNT in upper case still resolves. lVal is read directly, so the count is expected to come
  // back as a long.
  EXPECT_EQ(Get(resources, L"COUNT").result->lVal, 2);
  // Both rows carry the moniker built from "host" and "inst". Raw joins columns with '|' and ends
  // each row with ';'.
  EXPECT_EQ(Raw("SELECT [Resource ID], [Vext Path], Moniker FROM Resource ORDER BY 1"),
            "PLC1|C:\\vext\\PLC1|@HOST:host!@Running:inst!variables;"
            "PLC2|C:\\vext\\PLC2|@HOST:host!@Running:inst!variables;");
  // PLC1 was added without a connection argument, so its connection table is expected to have no
  // rows at all.
  EXPECT_EQ(Raw("SELECT Connection FROM [Connection PLC1]"), "");

  // Item is the default member: by name in any case, and by index.
  EXPECT_EQ(ObjectOf(Get(resources, L"item", {T("plc2")})).Get(), plc2.Get());
  // DISPID_VALUE is invoked directly, skipping GetIDsOfNames, so the id alone must reach Item.
  EXPECT_EQ(ObjectOf(InvokeId(resources, DISPID_VALUE, DISPATCH_PROPERTYGET, {T("PLC1")})).Get(), plc1.Get());
  // A numeric key of 1 returns one of the two resources. The test does not pin down which one, so
  // it accepts either.
  tf::ComPtr<IDispatch> first = ObjectOf(Get(resources, L"Item", {tf::Variant(LONG{1})}));
  ASSERT_TRUE(first);
  EXPECT_TRUE(first.Get() == plc1.Get() || first.Get() == plc2.Get());
  EXPECT_EQ(TextOf(Get(plc2.Get(), L"name")), "PLC2");

  EXPECT_EQ(TextOf(Get(plc1.Get(), L"VextPath")), "C:\\vext\\PLC1");
  // The property is read and written under three spellings, so every case-insensitive lookup must
  // land on the same member.
  EXPECT_EQ(Put(plc1.Get(), L"vextpath", T("D:\\moved")), S_OK);
  EXPECT_EQ(TextOf(Get(plc1.Get(), L"VEXTPATH")), "D:\\moved");

  const DATE stamp = 45000.5;  // 15 March 2023, noon
  EXPECT_EQ(Put(plc1.Get(), L"TimeStamp", Date(stamp)), S_OK);
  const Outcome read_stamp = Get(plc1.Get(), L"timestamp");
  ASSERT_EQ(read_stamp.status, S_OK);
  // The stamp must come back as VT_DATE holding the same double, not converted to text.
  EXPECT_EQ(read_stamp.result->vt, VT_DATE);
  EXPECT_EQ(read_stamp.result->date, stamp);

  // Writing Default on PLC2 with its own name marks PLC2 as the default. Default then reads back
  // as the text "True" for PLC2 and "False" for PLC1.
  EXPECT_EQ(Put(plc2.Get(), L"Default", T("PLC2")), S_OK);
  EXPECT_EQ(TextOf(Get(plc2.Get(), L"Default")), "True");
  EXPECT_EQ(TextOf(Get(plc1.Get(), L"default")), "False");
  EXPECT_EQ(Put(plc1.Get(), L"DirtyFlag", T("False")), S_OK);
  EXPECT_EQ(TextOf(Get(plc1.Get(), L"dirtyflag")), "True");

  // Arguments given by reference are read through; the moniker is the result.
  tf::Bstr address = Text("host");
  tf::Bstr instance = Text("inst");
  // TextRef needs the address of a BSTR variable, so the raw pointers are copied out. The Bstr
  // objects keep ownership and free the strings.
  BSTR address_text = address.Get();
  BSTR instance_text = instance.Get();
  EXPECT_EQ(TextOf(Call(resources, L"GenerateMoniker", {TextRef(&address_text), TextRef(&instance_text)})),
            "@HOST:host!@Running:inst!variables");
  // With "<locale>" as the first argument, only the instance part "@inst" is expected back.
  EXPECT_EQ(TextOf(Call(resources, L"generatemoniker", {T("<locale>"), T("inst")})), "@inst");

  // The engineer the resource links back to is the server object's face.
  EXPECT_TRUE(ObjectOf(Get(plc1.Get(), L"Engineer")));

  // Deleting PLC1 is expected to show both in Count and in the Resource table, where only PLC2
  // remains.
  EXPECT_EQ(Call(plc1.Get(), L"Delete").status, S_OK);
  EXPECT_EQ(Get(resources, L"Count").result->lVal, 1);
  EXPECT_EQ(Raw("SELECT [Resource ID] FROM Resource"), "PLC2;");
}

// Failures raised by the operation itself come back as Invoke's HRESULT, and the result variant
// stays empty.
TEST_F(LateBindingTest, AnOperationsFailureIsTheResultOfInvoke) {
  tf::ComPtr<IDispatch> plc1 = AddLate("PLC1");
  ASSERT_TRUE(plc1);
  // A second Add under the existing name PLC1 is refused with E_ALREADYEXISTS.
  const Outcome duplicate = Call(resources_late_.Get(), L"Add", {T("PLC1"), T(""), T(""), T("")});
  EXPECT_EQ(duplicate.status, E_ALREADYEXISTS);
  EXPECT_EQ(duplicate.result->vt, VT_EMPTY);

  // The connections collection is fetched before the Delete, so an object that belongs to the
  // deleted resource is still held afterwards.
  tf::ComPtr<IDispatch> connections = ObjectOf(Get(plc1.Get(), L"Connections"));
  ASSERT_TRUE(connections);
  ASSERT_EQ(Call(plc1.Get(), L"Delete").status, S_OK);
  // Every entry is read with Get, Delete included. Each is expected to reach its operation and
  // fail with E_FAIL on the detached object.
  const struct {
    const char* call;
    IDispatch* object;
    const wchar_t* name;
  } detached[] = {
      {"resource VextPath", plc1.Get(), L"VextPath"},
      {"resource Delete", plc1.Get(), L"Delete"},
      {"resource Connections", plc1.Get(), L"Connections"},
      {"connections Count", connections.Get(), L"Count"},
  };
  for (const auto& c : detached) {
    SCOPED_TRACE(c.call);
    const Outcome outcome = Get(c.object, c.name);
    EXPECT_EQ(outcome.status, E_FAIL);
    EXPECT_EQ(outcome.result->vt, VT_EMPTY);
  }
  // A put on the detached resource fails the same way.
  EXPECT_EQ(Put(plc1.Get(), L"DirtyFlag", T("x")), E_FAIL);
}

TEST_F(LateBindingTest, ConnectionsAreAddedFoundAndMadeTheDefault) {
  // An array of texts as the fifth argument gives PLC1 two connections. The first of them, PN1, is
  // reported as the default connection.
  tf::ComPtr<IDispatch> plc = AddLate("PLC1", {TextArrayVariant({"PN1", "PN2"})});
  ASSERT_TRUE(plc);
  tf::ComPtr<IDispatch> connections = ObjectOf(Get(plc.Get(), L"connections"));
  ASSERT_TRUE(connections);
  EXPECT_EQ(Get(connections.Get(), L"Count").result->lVal, 2);
  EXPECT_EQ(TextOf(Get(ObjectOf(Get(connections.Get(), L"DefaultConnection")).Get(), L"Connection")), "PN1");

  tf::ComPtr<IDispatch> pn3 = ObjectOf(Call(connections.Get(), L"ADD", {T("PN3")}));
  ASSERT_TRUE(pn3);
  EXPECT_EQ(ObjectOf(Get(connections.Get(), L"item", {T("pn3")})).Get(), pn3.Get());
  // Item is 3 here, not the default member.
  EXPECT_EQ(ObjectOf(InvokeId(connections.Get(), 3, DISPATCH_PROPERTYGET, {T("PN3")})).Get(), pn3.Get());
  // Once there are three connections, a numeric key of 3 finds one. Only a non-null result is
  // checked.
  EXPECT_TRUE(ObjectOf(Get(connections.Get(), L"Item", {tf::Variant(LONG{3})})));

  // Making PN3 the default clears the flag on PN1 and PN2. The table then holds exactly one row
  // marked True.
  EXPECT_EQ(Put(pn3.Get(), L"default", T("PN3")), S_OK);
  EXPECT_EQ(ObjectOf(Get(connections.Get(), L"DefaultConnection")).Get(), pn3.Get());
  EXPECT_EQ(Raw("SELECT Connection, [Default Connection] FROM [Connection PLC1] ORDER BY 1"),
            "PN1|False;PN2|False;PN3|True;");
  // Resource returns the very pointer that Add returned for PLC1.
  EXPECT_EQ(ObjectOf(Get(pn3.Get(), L"Resource")).Get(), plc.Get());
  EXPECT_EQ(Call(pn3.Get(), L"Delete").status, S_OK);
  // After PN3 is deleted, the count goes back to the two connections given at creation.
  EXPECT_EQ(Get(connections.Get(), L"Count").result->lVal, 2);
}

// _NewEnum through Invoke, then the enumerator as a script engine uses it.
TEST_F(LateBindingTest, CollectionsAreEnumeratedThroughNewEnum) {
  tf::ComPtr<IDispatch> plc1 = AddLate("PLC1", {TextArrayVariant({"PN1", "PN2"})});
  tf::ComPtr<IDispatch> plc2 = AddLate("PLC2");
  ASSERT_TRUE(plc1 && plc2);
  tf::ComPtr<IDispatch> connections = ObjectOf(Get(plc1.Get(), L"Connections"));
  ASSERT_TRUE(connections);
  // The Resources collection uses the standard DISPID_NEWENUM, while the connections collection
  // answers _NewEnum under DISPID 4. The loop first checks that the name lookup yields that id.
  const struct {
    const char* collection;
    IDispatch* object;
    DISPID id;
  } cases[] = {
      {"resources", resources_late_.Get(), DISPID_NEWENUM},
      {"connections", connections.Get(), 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.collection);
    EXPECT_EQ(IdOf(c.object, L"_newenum"), c.id);
    // Both flags are set together, so each collection must accept the call in either form.
    const Outcome made = InvokeId(c.object, c.id, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
    ASSERT_EQ(made.status, S_OK);
    // punkVal is read whichever of the two types came back: the pointer sits in the same union
    // slot, and IDispatch derives from IUnknown.
    ASSERT_TRUE(made.result->vt == VT_UNKNOWN || made.result->vt == VT_DISPATCH);
    tf::ComPtr<IEnumVARIANT> items;
    ASSERT_EQ(made.result->punkVal->QueryInterface(IID_IEnumVARIANT, items.PutVoid()), S_OK);
    VARIANT got[3];
    for (VARIANT& v : got) VariantInit(&v);
    ULONG fetched = 0;
    // Asking for three items when only two exist must return S_FALSE, with fetched set to 2.
    EXPECT_EQ(items->Next(3, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 2u);
    for (ULONG i = 0; i < fetched; ++i) {
      EXPECT_EQ(got[i].vt, VT_DISPATCH);
      // The DISPID of Delete tells the kind of each item: 8 on a resource, 3 on a connection.
      EXPECT_EQ(IdOf(got[i].pdispVal, L"Delete"), c.id == DISPID_NEWENUM ? 8 : 3);
    }
    // VariantClear releases the references handed out by Next. The unused third slot is still
    // VT_EMPTY, so clearing it does nothing.
    for (VARIANT& v : got) VariantClear(&v);
  }
}

// Every way a late-bound call can fail before it reaches the operation.
TEST_F(LateBindingTest, CallsThatDoNotFitTheirMemberAreRefused) {
  tf::ComPtr<IDispatch> plc = AddLate("PLC1", {T("PN1")});
  ASSERT_TRUE(plc);
  tf::ComPtr<IDispatch> connections = ObjectOf(Get(plc.Get(), L"Connections"));
  tf::ComPtr<IDispatch> pn1 = ObjectOf(Get(connections.Get(), L"Item", {T("PN1")}));
  ASSERT_TRUE(connections && pn1);
  IDispatch* resources = resources_late_.Get();
  constexpr UINT kNone = 99;  // *puArgErr left as it was
  // Every case invokes by DISPID, so no name lookup is involved. Add is 2 on Resources,
  // GenerateMoniker 3, TimeStamp 4 on a resource, and Count is 1 on Resources but 2 on
  // connections.
  const struct {
    const char* call;
    IDispatch* object;
    DISPID id;
    WORD flags;
    std::vector<tf::Variant> args;
    HRESULT status;
    UINT arg_error;
  } cases[] = {
      {"Add without arguments", resources, 2, DISPATCH_METHOD, {}, DISP_E_BADPARAMCOUNT, kNone},
      {"Add with one too many",
       resources,
       2,
       DISPATCH_METHOD,
       {T("P"), T(""), T(""), T(""), tf::Variant(), T("")},
       DISP_E_BADPARAMCOUNT,
       kNone},
      {"Add without its name",
       resources,
       2,
       DISPATCH_METHOD,
       {Missing(), T(""), T(""), T("")},
       DISP_E_PARAMNOTOPTIONAL,
       kNone},
      {"GenerateMoniker of an array",
       resources,
       3,
       DISPATCH_METHOD,
       {TextArrayVariant({"a"}), T("inst")},
       DISP_E_TYPEMISMATCH,
       1},
      {"TimeStamp put of a non-date", plc.Get(), 4, DISPATCH_PROPERTYPUT, {T("no date")}, DISP_E_TYPEMISMATCH, 0},
      {"an unknown resources member", resources, 77, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND, kNone},
      {"an unknown resource member", plc.Get(), 4711, DISPATCH_PROPERTYGET, {}, DISP_E_MEMBERNOTFOUND, kNone},
      {"Name put", plc.Get(), 1, DISPATCH_PROPERTYPUT, {T("X")}, DISP_E_MEMBERNOTFOUND, kNone},
      {"Count put", resources, 1, DISPATCH_PROPERTYPUT, {tf::Variant(LONG{3})}, DISP_E_MEMBERNOTFOUND, kNone},
      {"connections Count put",
       connections.Get(),
       2,
       DISPATCH_PROPERTYPUT,
       {tf::Variant(LONG{3})},
       DISP_E_MEMBERNOTFOUND,
       kNone},
      {"connection Connection put", pn1.Get(), 2, DISPATCH_PROPERTYPUT, {T("PN9")}, DISP_E_MEMBERNOTFOUND, kNone},
      {"connections Add without a name", connections.Get(), 1, DISPATCH_METHOD, {}, DISP_E_BADPARAMCOUNT, kNone},
      {"Item without a key", resources, DISPID_VALUE, DISPATCH_PROPERTYGET, {}, DISP_E_BADPARAMCOUNT, kNone},
      {"connections Add of an array",
       connections.Get(),
       1,
       DISPATCH_METHOD,
       {TextArrayVariant({"PN2"})},
       DISP_E_TYPEMISMATCH,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    // Each refusal must also leave the result variant VT_EMPTY.
    const Outcome outcome = InvokeId(c.object, c.id, c.flags, c.args);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.result->vt, VT_EMPTY);
    if (c.status == DISP_E_TYPEMISMATCH) {
      EXPECT_EQ(outcome.arg_error, c.arg_error);
    }
  }
  // After all the refusals there is still one resource and one connection, PN1, so none of the
  // refused calls wrote anything.
  EXPECT_EQ(Get(resources, L"Count").result->lVal, 1);
  EXPECT_EQ(Raw("SELECT Connection FROM [Connection PLC1]"), "PN1;");
}

// Each name is valid only on the object that owns it. A name belonging to another object yields
// DISP_E_UNKNOWNNAME.
TEST_F(LateBindingTest, NamesResolveInAnyCaseOnEachObject) {
  tf::ComPtr<IDispatch> plc = AddLate("PLC1", {T("PN1")});
  ASSERT_TRUE(plc);
  tf::ComPtr<IDispatch> connections = ObjectOf(Get(plc.Get(), L"Connections"));
  tf::ComPtr<IDispatch> pn1 = ObjectOf(Get(connections.Get(), L"Item", {T("PN1")}));
  ASSERT_TRUE(connections && pn1);
  const struct {
    IDispatch* object;
    const wchar_t* name;
    DISPID id;
  } cases[] = {
      {resources_late_.Get(), L"ITEM", DISPID_VALUE},
      {resources_late_.Get(), L"_NewEnum", DISPID_NEWENUM},
      {resources_late_.Get(), L"generateMONIKER", 3},
      {resources_late_.Get(), L"VextPath", DISPID_UNKNOWN},
      {plc.Get(), L"symboltable3", 15},
      {plc.Get(), L"dcomaddress", 3},
      {plc.Get(), L"Item", DISPID_UNKNOWN},
      {connections.Get(), L"defaultconnection", 5},
      {connections.Get(), L"GenerateMoniker", DISPID_UNKNOWN},
      {pn1.Get(), L"RESOURCE", 5},
      {pn1.Get(), L"Count", DISPID_UNKNOWN},
  };
  for (const auto& c : cases) {
    std::wstring text = c.name;
    // GetIDsOfNames takes non-const LPOLESTR, so each name is copied into a mutable wstring first.
    LPOLESTR names[] = {text.data()};
    // The id is preset to a number no case expects. The check therefore shows that an unknown name
    // writes DISPID_UNKNOWN rather than leaving the value as it was.
    DISPID id = 12345;
    EXPECT_EQ(c.object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id),
              c.id == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK);
    EXPECT_EQ(id, c.id);
  }
}

// One object, two dual faces: each answers its own members, and the
// object's IDispatch is the ITFSymbolTable2 face.
TEST_F(LateBindingTest, EachSymbolTableFaceDispatchesItsOwnMembers) {
  tf::ComPtr<IDispatch> plc = AddLate("PLC1");
  ASSERT_TRUE(plc);
  tf::ComPtr<IDispatch> face2 = ObjectOf(Get(plc.Get(), L"SymbolTable"));
  tf::ComPtr<IDispatch> face3 = ObjectOf(Get(plc.Get(), L"SymbolTable3"));
  ASSERT_TRUE(face2 && face3);
  tf::ComPtr<ITFSymbolTable2> typed2;
  tf::ComPtr<ITFSymbolTable3> typed3;
  // Both typed interfaces are obtained from face2, so the two faces are one object.
  ASSERT_EQ(face2->QueryInterface(IID_ITFSymbolTable2, typed2.PutVoid()), S_OK);
  ASSERT_EQ(face2->QueryInterface(IID_ITFSymbolTable3, typed3.PutVoid()), S_OK);
  // Compared as IDispatch*, the typed ITFSymbolTable3 pointer must be the same pointer as face3.
  EXPECT_EQ(static_cast<IDispatch*>(typed3.Get()), face3.Get());
  tf::ComPtr<IDispatch> dispatch;
  ASSERT_EQ(face3->QueryInterface(IID_IDispatch, dispatch.PutVoid()), S_OK);
  EXPECT_EQ(dispatch.Get(), static_cast<IDispatch*>(typed2.Get()));

  // Both faces give AddSymbol DISPID 2. The face it is invoked on, not the id, decides how many
  // arguments fit.
  EXPECT_EQ(IdOf(face2.Get(), L"addsymbol"), 2);
  EXPECT_EQ(IdOf(face3.Get(), L"ADDSYMBOL"), 2);
  // Detached, every operation that is reached fails with E_FAIL; AddSymbol
  // takes nine arguments on one face and three on the other.
  ASSERT_EQ(Call(plc.Get(), L"Delete").status, S_OK);
  // three has the attribute face's shape, a name and two empty variants. nine has the typed face's
  // shape.
  const std::vector<tf::Variant> three{T("Tag"), tf::Variant(), tf::Variant()};
  const std::vector<tf::Variant> nine{T("Tag"), T("DB1.DBW0"),        tf::Variant(LONG{2}),
                                      T(""),    Date(45000.0),        tf::Variant(LONG{3}),
                                      T(""),    tf::Variant(LONG{2}), tf::Variant(LONG{3})};
  // On each face, the matching count reaches the operation and fails with E_FAIL because the
  // resource is detached. The other count is refused before that point.
  EXPECT_EQ(InvokeId(face2.Get(), 2, DISPATCH_METHOD, nine).status, E_FAIL);
  EXPECT_EQ(InvokeId(face2.Get(), 2, DISPATCH_METHOD, three).status, DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(InvokeId(face3.Get(), 2, DISPATCH_METHOD, three).status, E_FAIL);
  EXPECT_EQ(InvokeId(face3.Get(), 2, DISPATCH_METHOD, nine).status, DISP_E_BADPARAMCOUNT);
  // UpdateSymbol's time stamp may be left out on the typed face.
  std::vector<tf::Variant> update{T("Tag"),
                                  T(""),
                                  tf::Variant(LONG{0}),
                                  T(""),
                                  Missing(),
                                  tf::Variant(LONG{0}),
                                  T(""),
                                  tf::Variant(LONG{0}),
                                  tf::Variant(LONG{0})};
  // The fifth argument, the time stamp, is marked missing. The typed face accepts that and fails
  // only in the operation, while the attribute face refuses nine arguments.
  EXPECT_EQ(Call(face2.Get(), L"UpdateSymbol", update).status, E_FAIL);
  EXPECT_EQ(Call(face3.Get(), L"UpdateSymbol", update).status, DISP_E_BADPARAMCOUNT);
  for (IDispatch* face : {face2.Get(), face3.Get()}) EXPECT_EQ(Get(face, L"Resource").status, E_FAIL);
}

TEST_F(LateBindingTest, BlocksAndTheirMembersAreWrittenWithTheOptionalArgumentsLeftOut) {
  tf::ComPtr<IDispatch> plc = AddLate("PLC1");
  ASSERT_TRUE(plc);
  tf::ComPtr<IDispatch> blocks = ObjectOf(Get(plc.Get(), L"Blocks"));
  ASSERT_TRUE(blocks);
  tf::ComPtr<IDispatch> block =
      ObjectOf(Call(blocks.Get(), L"Add", {T(" DB 1"), Date(45000.5), T("Tank"), tf::Variant(LONG{64})}));
  ASSERT_TRUE(block);
  EXPECT_EQ(TextOf(Get(block.Get(), L"BlockType")), "DB1");
  EXPECT_EQ(Get(blocks.Get(), L"Count").result->lVal, 1);
  EXPECT_EQ(Put(block.Get(), L"Size", tf::Variant(LONG{32})), S_OK);
  EXPECT_EQ(Get(block.Get(), L"Size").result->lVal, 32);
  // Update's time stamp left out: unchanged.
  EXPECT_EQ(Call(block.Get(), L"Update", {Missing(), T("Silo"), tf::Variant(LONG{-1})}).status, S_OK);
  EXPECT_EQ(Raw("SELECT [Symbol Name], [Time Stamp] FROM [Block PLC1]"), "Silo|45000.5;");

  // Interface is the block's root member. Members added through it are given level 2 here.
  tf::ComPtr<IDispatch> root = ObjectOf(Get(block.Get(), L"Interface"));
  ASSERT_TRUE(root);
  const tf::Variant two(LONG{2});
  const tf::Variant zero(LONG{0});
  const tf::Variant sixteen(LONG{16});
  // Connection and dimensions left out by passing fewer arguments, or marked missing.
  EXPECT_EQ(Call(root.Get(), L"AddTerminal", {T("a"), two, zero, sixteen, tf::Variant(LONG{TYPE_INT})}).status, S_OK);
  EXPECT_EQ(Call(root.Get(), L"addterminal",
                 {T("b"), two, sixteen, sixteen, tf::Variant(LONG{TYPE_WORD}), Missing(), Missing()})
                .status,
            S_OK);
  EXPECT_EQ(Call(root.Get(), L"AddBlock", {T("c"), two, zero, sixteen, T("FB1")}).status, S_OK);
  tf::ComPtr<IDispatch> child =
      ObjectOf(Call(root.Get(), L"AddStruct", {T("s"), two, zero, sixteen, T("UDT1"), T("PN1")}));
  ASSERT_TRUE(child);
  tf::ComPtr<IDispatch> parent = ObjectOf(Get(child.Get(), L"Parent"));
  EXPECT_EQ(parent.Get(), root.Get());
  tf::ComPtr<IDispatch> owner = ObjectOf(Get(child.Get(), L"Block"));
  EXPECT_EQ(owner.Get(), block.Get());
  EXPECT_EQ(Get(root.Get(), L"Parent").result->vt, VT_DISPATCH);
  // A member answers Parent, but TimeStamp is not implemented on it.
  EXPECT_EQ(Get(root.Get(), L"TimeStamp").status, E_NOTIMPL);
  // Attributes that are no arrays: refused before anything is written.
  const Outcome insert = Call(root.Get(), L"InsertSymbol", {T("PLC1\\Tank\\x"), tf::Variant(), tf::Variant()});
  EXPECT_EQ(insert.status, E_INVALIDARG);
  EXPECT_EQ(insert.result->vt, VT_EMPTY);
  // The terminals a and b have NULL block type and connection. AddBlock without a connection
  // stores "---", while AddStruct stores the PN1 it was given.
  EXPECT_EQ(Raw("SELECT ID, Level, [Symbol Name], [Data Type], [Block Type], Connection, [Array Dims] "
                "FROM [Structure PLC1] ORDER BY ID"),
            "0|1|Tank|64|DB1|---|0;2|2|a|5|NULL|NULL|0;3|2|b|4|NULL|NULL|0;4|2|c|32|FB1|---|0;"
            "5|2|s|32|UDT1|PN1|0;");
  // On a member, InsertSymbol is DISPID 7 and AddStruct is 6.
  EXPECT_EQ(IdOf(root.Get(), L"INSERTSYMBOL"), 7);
  EXPECT_EQ(IdOf(root.Get(), L"addstruct"), 6);

  // Deleting the block detaches its members, so Parent and AddTerminal on them fail with E_FAIL,
  // and every structure row is gone.
  ASSERT_EQ(Call(block.Get(), L"Delete").status, S_OK);
  EXPECT_EQ(Get(child.Get(), L"Parent").status, E_FAIL);
  EXPECT_EQ(Call(root.Get(), L"AddTerminal", {T("d"), two, zero, sixteen, tf::Variant(LONG{TYPE_INT})}).status, E_FAIL);
  EXPECT_EQ(Raw("SELECT COUNT(*) FROM [Structure PLC1]"), "0;");
}

// Wraps target as VT_BYREF | VT_VARIANT without taking ownership, so the caller must keep target
// alive while the returned variant is used.
tf::Variant VariantRef(VARIANT* target) {
  tf::Variant v;
  v.Put()->vt = VT_BYREF | VT_VARIANT;
  v.Get()->pvarVal = target;
  return v;
}

// An array of variants, as a script engine builds one.
tf::Variant ScriptArray(std::vector<tf::Variant> elements, LONG lower = 0) {
  // With lower set to 1, the elements are stored at indices 1 to n. SafeArrayPutElement copies
  // each variant into the array.
  tf::SafeArray array = tf::SafeArray::CreateVector(VT_VARIANT, lower, static_cast<ULONG>(elements.size()));
  for (LONG i = 0; i < static_cast<LONG>(elements.size()); ++i) {
    LONG at = lower + i;
    SafeArrayPutElement(array.Get(), &at, elements[static_cast<std::size_t>(i)].Get());
  }
  return tf::Variant(std::move(array));
}

// Builds a VT_I2 variant, the 16-bit integer type that scripts pass.
tf::Variant Short(SHORT value) {
  tf::Variant v;
  v.Put()->vt = VT_I2;
  v.Get()->iVal = value;
  return v;
}

// The typed face's GetSymbol with its out-arguments by reference.
std::string GetTyped(IDispatch* face, const std::string& name) {
  // The out-values are seeded with null and -1, so a value the call leaves unwritten shows as -1
  // in the returned text.
  BSTR address = nullptr;
  BSTR block_type = nullptr;
  BSTR connection = nullptr;
  LONG data_type = -1;
  LONG source = -1;
  LONG visible = -1;
  LONG access = -1;
  DATE stamp = -1;
  const Outcome outcome = Call(face, L"GetSymbol",
                               {T(name), TextRef(&address), LongRef(&data_type), TextRef(&block_type), DateRef(&stamp),
                                LongRef(&source), TextRef(&connection), LongRef(&visible), LongRef(&access)});
  // Adopt takes ownership of whatever GetSymbol wrote, so the strings are freed even when the call
  // failed.
  tf::Bstr owned_address = tf::Bstr::Adopt(address);
  tf::Bstr owned_block_type = tf::Bstr::Adopt(block_type);
  tf::Bstr owned_connection = tf::Bstr::Adopt(connection);
  // A failed status is formatted as an unsigned decimal number.
  if (outcome.status != S_OK) return "<failed " + std::to_string(static_cast<unsigned>(outcome.status)) + ">";
  // The fields are joined with '|' in GetSymbol's argument order. std::to_string prints the stamp
  // with six decimals, so 45000.5 becomes 45000.500000.
  return owned_address.ToUtf8() + "|" + std::to_string(data_type) + "|" + owned_block_type.ToUtf8() + "|" +
         std::to_string(stamp) + "|" + std::to_string(source) + "|" + owned_connection.ToUtf8() + "|" +
         std::to_string(visible) + "|" + std::to_string(access);
}

TEST_F(LateBindingTest, SymbolsAreWrittenReadAndDeletedThroughBothFaces) {
  tf::ComPtr<IDispatch> plc = AddLate("PLC1");
  ASSERT_TRUE(plc);
  tf::ComPtr<IDispatch> face2 = ObjectOf(Get(plc.Get(), L"SymbolTable"));
  tf::ComPtr<IDispatch> face3 = ObjectOf(Get(plc.Get(), L"SymbolTable3"));
  ASSERT_TRUE(face2 && face3);

  // The data type is passed as a 16-bit integer through Short(4).
  EXPECT_EQ(Call(face2.Get(), L"AddSymbol",
                 {T("Motor"), T("QB 2"), Short(4), T(""), Date(45000.5), tf::Variant(LONG{1}), T("PN1"),
                  tf::Variant(LONG{2}), tf::Variant(LONG{3})})
                .status,
            S_OK);
  EXPECT_EQ(GetTyped(face2.Get(), "Motor"), "AB2|4||45000.500000|1|PN1|2|3");

  // UpdateSymbol's date travels by reference, and may be left out.
  DATE later = 45001.5;
  // The zeros keep the data type, source, visible and access values as they were, so the read
  // shows 4, 1, 2 and 3 again. The address, block type, connection and stamp change.
  EXPECT_EQ(Call(face2.Get(), L"UpdateSymbol",
                 {T("Motor"), T("QB 2"), tf::Variant(LONG{0}), T("FB1"), DateRef(&later), tf::Variant(LONG{0}),
                  T("PN2"), tf::Variant(LONG{0}), tf::Variant(LONG{0})})
                .status,
            S_OK);
  EXPECT_EQ(GetTyped(face2.Get(), "Motor"), "QB 2|4|FB1|45001.500000|1|PN2|2|3");
  // With the stamp missing, 45001.5 is kept. The data type becomes 5 and visible becomes 1, while
  // the zeros keep source and access.
  EXPECT_EQ(Call(face2.Get(), L"UpdateSymbol",
                 {T("Motor"), T("MW0"), tf::Variant(LONG{5}), T("FB1"), Missing(), tf::Variant(LONG{0}), T("PN2"),
                  tf::Variant(LONG{1}), tf::Variant(LONG{0})})
                .status,
            S_OK);
  EXPECT_EQ(GetTyped(face2.Get(), "Motor"), "MW0|5|FB1|45001.500000|1|PN2|1|3");
  const Outcome stamp = Call(face2.Get(), L"GetTimeStamp", {T("Motor")});
  ASSERT_EQ(stamp.status, S_OK);
  ASSERT_EQ(stamp.result->vt, VT_DATE);
  EXPECT_EQ(stamp.result->date, 45001.5);

  // The attribute face takes a script's arrays of variants.
  EXPECT_EQ(Call(face3.Get(), L"AddSymbol",
                 {T("Pump"), ScriptArray({Short(5000), Short(1), tf::Variant(LONG{102})}),
                  ScriptArray({T("PQW 4"), Short(8), tf::Variant(LONG{250})})})
                .status,
            S_OK);
  tf::Variant values;
  ASSERT_EQ(
      Call(face3.Get(), L"GetSymbol", {T("Pump"), ScriptArray({Short(5000), Short(102)}), VariantRef(values.Put())})
          .status,
      S_OK);
  ASSERT_EQ(values.Type(), VT_ARRAY | VT_VARIANT);
  LONG index = 0;
  tf::Variant element;
  SafeArrayGetElement(V_ARRAY(values.Get()), &index, element.Put());
  EXPECT_EQ(tf::Bstr(element->bstrVal).ToUtf8(), "PAW4");
  index = 1;
  SafeArrayGetElement(V_ARRAY(values.Get()), &index, element.Put());
  ASSERT_EQ(element.Type(), VT_R8);
  EXPECT_EQ(element->dblVal, 250.0);
  // Identifier 5 is updated with 1.
  EXPECT_EQ(Call(face3.Get(), L"UpdateSymbol", {T("Pump"), ScriptArray({Short(5)}), ScriptArray({Short(1)})}).status,
            S_OK);
  // Read through the typed face, Pump shows data type 8 and access 1 after the update, with 0 for
  // stamp, source and visible.
  EXPECT_EQ(GetTyped(face2.Get(), "Pump"), "PAW4|8||0.000000|0||0|1");

  // At the stamp 45001.5, DeleteRelicts removes neither symbol.
  EXPECT_EQ(Call(face3.Get(), L"DeleteRelicts", {Date(45001.5)}).status, S_OK);
  EXPECT_EQ(Raw("SELECT [Symbol Name] FROM [Tag List PLC1] ORDER BY 1"), "Motor;Pump;");
  EXPECT_EQ(Call(face3.Get(), L"DeleteSymbol", {T("Motor")}).status, S_OK);
  // A delete made on one face is seen by the other, so the second delete of Motor finds nothing.
  EXPECT_EQ(Call(face2.Get(), L"DeleteSymbol", {T("Motor")}).status, E_ENTRYNOTFOUND);
  EXPECT_EQ(Raw("SELECT [Symbol Name] FROM [Tag List PLC1]"), "Pump;");
}

TEST_F(LateBindingTest, InsertSymbolTakesTheScriptsArraysByReferenceFromEitherLowerBound) {
  tf::ComPtr<IDispatch> plc = AddLate("PLC1");
  ASSERT_TRUE(plc);
  tf::ComPtr<IDispatch> blocks = ObjectOf(Get(plc.Get(), L"Blocks"));
  ASSERT_TRUE(blocks);
  tf::ComPtr<IDispatch> block =
      ObjectOf(Call(blocks.Get(), L"Add", {T("DB1"), Date(45000.5), T("Tank"), tf::Variant(LONG{64})}));
  ASSERT_TRUE(block);
  tf::ComPtr<IDispatch> root = ObjectOf(Get(block.Get(), L"Interface"));
  ASSERT_TRUE(root);
  // The test runs once with lower bound 0 and once with 1. The returned error array must keep the
  // same bounds each time.
  for (const LONG lower : {0, 1}) {
    SCOPED_TRACE(lower);
    const std::string name = "m" + std::to_string(lower);
    // A script's variables: each argument a reference to the variant that
    // holds the array; the identifiers 16-bit integers, as scripts make them.
    tf::Variant ids = ScriptArray({Short(5008), Short(1), Short(5000), Short(7)}, lower);
    // The first value gives offsets 8 and 16 on the two passes, which the Raw rows show for m0 and
    // m1.
    tf::Variant values = ScriptArray({tf::Variant(LONG{8 * (lower + 1)}), Short(4), T("MW0"), tf::Variant()}, lower);
    const Outcome inserted =
        Call(root.Get(), L"insertsymbol", {T("PLC1\\Tank\\" + name), VariantRef(ids.Get()), VariantRef(values.Get())});
    ASSERT_EQ(inserted.status, S_OK);
    // The result holds one VT_I4 code per identifier, from lower to lower + 3.
    ASSERT_EQ(inserted.result->vt, VT_ARRAY | VT_I4);
    SAFEARRAY* errors = V_ARRAY(inserted.result.Get());
    LONG first = -1;
    LONG last = -1;
    SafeArrayGetLBound(errors, 1, &first);
    SafeArrayGetUBound(errors, 1, &last);
    EXPECT_EQ(first, lower);
    EXPECT_EQ(last, lower + 3);
    // Data Type as a 16-bit integer is of another type than the one it takes.
    std::vector<LONG> codes;
    for (LONG i = first; i <= last; ++i) {
      LONG code = -1;
      SafeArrayGetElement(errors, &i, &code);
      codes.push_back(code);
    }
    // A nonzero code marks the one refused pair. The others are written, and the row still appears
    // with a NULL Data Type.
    EXPECT_EQ(codes, (std::vector<LONG>{0, 2, 0, 0}));
  }
  EXPECT_EQ(Raw("SELECT ID, Level, [Symbol Name], [Data Type], Offset, Address FROM [Structure PLC1] ORDER BY ID"),
            "0|1|Tank|64|0|---;1|2|m0|NULL|8|MW0;2|2|m1|NULL|16|MW0;");
}

}  // namespace
}  // namespace tfs::engineering_test
