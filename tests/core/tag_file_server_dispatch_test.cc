// Late-bound calls on the server object: each dual face answers from its own
// table, a tag file is opened and its names resolved without early binding,
// and what a failed late-bound call leaves in the last failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/core/server_fixture.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/com/unique_variant.h"
#include "tfplatform/host/ns_status.h"
#include "tfserver/status_codes.h"

namespace tfs::server_test {
namespace {

// Looks up a single name. The HRESULT of GetIDsOfNames is ignored, so a failed lookup returns the
// DISPID_UNKNOWN it started with, and the tests compare against that for names a face lacks. The
// name is copied into a wstring because the names array needs a non-const LPOLESTR.
DISPID IdOf(IDispatch* object, const wchar_t* name) {
  std::wstring text = name;
  LPOLESTR names[] = {text.data()};
  DISPID id = DISPID_UNKNOWN;
  object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  return id;
}

// Calls `name` with `args` (first to last) as a script engine does: the name
// looked up, the arguments passed last first, a put's value named.
HRESULT CallByName(IDispatch* object, const wchar_t* name, WORD flags, const std::vector<tf::Variant>& args,
                   tf::Variant* result = nullptr) {
  // rgvarg holds bitwise copies of the callers' VARIANTs and is never cleared, so `args` keeps
  // ownership and must outlive the call. The copies go in reverse because Invoke takes arguments
  // last first: {a, b, c} becomes {c, b, a}.
  std::vector<VARIANT> rgvarg;
  for (auto it = args.rbegin(); it != args.rend(); ++it) rgvarg.push_back(**it);
  DISPID put = DISPID_PROPERTYPUT;
  // For a property put, the one named argument is DISPID_PROPERTYPUT, as Automation requires. It
  // names rgvarg[0], the value given last.
  const bool named = (flags & DISPATCH_PROPERTYPUT) != 0;
  DISPPARAMS params{rgvarg.data(), named ? &put : nullptr, static_cast<UINT>(rgvarg.size()), named ? 1U : 0U};
  tf::Variant ignored;
  return object->Invoke(IdOf(object, name), IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                        (result != nullptr ? result : &ignored)->Put(), nullptr, nullptr);
}

// A left-out optional argument as Automation passes it: VT_ERROR holding DISP_E_PARAMNOTFOUND.
tf::Variant Missing() {
  tf::Variant v;
  v.Put()->vt = VT_ERROR;
  v.Get()->scode = DISP_E_PARAMNOTFOUND;
  return v;
}

// A by-reference variant through which the callee writes into `target`. It does not own `target`,
// so `target` must outlive the call.
tf::Variant RefTo(VARIANT* target) {
  tf::Variant v;
  v.Put()->vt = VT_BYREF | VT_VARIANT;
  v.Get()->pvarVal = target;
  return v;
}

// Any other type gives a single sentinel entry, so EXPECT_EQ reports a mismatch instead of reading
// a wrong union member. A null BSTR shows as "<null>". SafeArrayData is indexed from 0 whatever
// the lower bound, and only the first dimension's count is used.
std::vector<std::wstring> Texts(const VARIANT& value) {
  std::vector<std::wstring> texts;
  if (value.vt != (VT_ARRAY | VT_BSTR)) return {L"<not an array of texts>"};
  tf::SafeArrayData<BSTR> data(value.parray);
  for (ULONG i = 0; i < value.parray->rgsabound[0].cElements; ++i)
    texts.push_back(data[i] == nullptr ? L"<null>" : std::wstring(data[i], SysStringLen(data[i])));
  return texts;
}

// Same shape as Texts. A wrong type gives the sentinel {-1}.
std::vector<LONG> Codes(const VARIANT& value) {
  std::vector<LONG> codes;
  if (value.vt != (VT_ARRAY | VT_I4)) return {-1};
  tf::SafeArrayData<LONG> data(value.parray);
  for (ULONG i = 0; i < value.parray->rgsabound[0].cElements; ++i) codes.push_back(data[i]);
  return codes;
}

// Reads the server's last failure text through ITFLastFailure. The getter's HRESULT is not
// checked. The text is turned into UTF-8 so it can be compared with narrow literals.
std::string LastFailureText(IUnknown* server) {
  tf::ComPtr<ITFLastFailure> failure;
  EXPECT_EQ(server->QueryInterface(IID_ITFLastFailure, failure.PutVoid()), S_OK);
  tf::Bstr text;
  failure->get_LastFailureText(text.Put());
  return text.ToUtf8();
}

// Asks for one specific interface and hands its pointer on as IDispatch. GetIDsOfNames and Invoke
// then answer from that interface's table, while the IID_IDispatch query answers from the default
// one.
template <typename Interface>
tf::ComPtr<IDispatch> FaceDispatch(IUnknown* server) {
  tf::ComPtr<Interface> face;
  EXPECT_EQ(server->QueryInterface(tf::IidOf<Interface>(), face.PutVoid()), S_OK);
  return tf::ComPtr<IDispatch>(face.Get());
}

using ServerDispatchTest = ServerTest;

// Lookups ignore case ("unadvisedatachange", "TAGFILE"). The default IDispatch knows LookupVar but
// not Open. ITFEngineer2 knows Open but not LookupVar. Only IUpdate2 has CreateLookUpTable.
TEST_F(ServerDispatchTest, EachFaceAnswersTheNamesOfItsOwnInterface) {
  tf::ComPtr<ITFEngineer2> server = NewServer();
  tf::ComPtr<IDispatch> dispatch;
  ASSERT_EQ(server->QueryInterface(IID_IDispatch, dispatch.PutVoid()), S_OK);
  const struct {
    const char* face;
    tf::ComPtr<IDispatch> object;
    const wchar_t* name;
    DISPID id;
  } cases[] = {
      {"IDispatch", dispatch, L"LookupVar", 4},
      {"IDispatch", dispatch, L"Open", DISPID_UNKNOWN},
      {"INSInfo2", FaceDispatch<INSInfo2>(server.Get()), L"unadvisedatachange", 10},
      {"ITFEngineer2", FaceDispatch<ITFEngineer2>(server.Get()), L"Open", 3},
      {"ITFEngineer2", FaceDispatch<ITFEngineer2>(server.Get()), L"TAGFILE", 1},
      {"ITFEngineer2", FaceDispatch<ITFEngineer2>(server.Get()), L"LookupVar", DISPID_UNKNOWN},
      {"IControlEngine", FaceDispatch<IControlEngine>(server.Get()), L"SetAsDefaultControlEngine", 4},
      {"IUpdate", FaceDispatch<IUpdate>(server.Get()), L"Address", 12},
      {"IUpdate", FaceDispatch<IUpdate>(server.Get()), L"CreateLookUpTable", DISPID_UNKNOWN},
      {"IUpdate2", FaceDispatch<IUpdate2>(server.Get()), L"CreateLookUpTable", 13},
      {"ITFLastFailure", FaceDispatch<ITFLastFailure>(server.Get()), L"LastFailureText", DISPID_TFLASTFAILURETEXT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.face);
    EXPECT_EQ(IdOf(c.object.Get(), c.name), c.id);
  }
}

TEST_F(ServerDispatchTest, LookupVarResolvesNamesLateBoundOnAnOpenedTagFile) {
  const std::string path = folder_.File("plant.ssd");
  {
    tag_file_test::TagFileBuilder builder(path);
    builder.AddResource("PLC1").AddLookupTable();
    // The stored text carries a leading underscore and a braced attribute part. The resolved
    // runtime name expected below is just "DB1,W0".
    builder.AddLookupRow("PLC1\\Motor", "_DB1,W0{accessrights:=R|band:=0.000000e+000,0.000000e+000}");
  }
  tf::ComPtr<ITFEngineer2> server = NewServer();
  tf::ComPtr<IDispatch> engineer = FaceDispatch<ITFEngineer2>(server.Get());
  // The path is set and the file opened with no early-bound call at all.
  ASSERT_EQ(CallByName(engineer.Get(), L"TagFile", DISPATCH_PROPERTYPUT, {tf::Variant::FromUtf8(path)}), S_OK);
  ASSERT_EQ(CallByName(engineer.Get(), L"Open", DISPATCH_METHOD, {}), S_OK);

  // As a script passes them: its variables by reference, FullName as True,
  // ID left out.
  tf::SafeArray array = tf::SafeArray::CreateVector(VT_BSTR, 0, 2);
  // "plc1.motor" uses lower case and a dot and must still reach the PLC1\Motor row. PLC1\Pump has
  // no row.
  const wchar_t* names[] = {L"plc1.motor", L"PLC1\\Pump"};
  for (LONG i = 0; i < 2; ++i) {
    tf::Bstr name(names[i]);
    ASSERT_EQ(SafeArrayPutElement(array.Get(), &i, name.Get()), S_OK);
  }
  tf::Variant element_names(std::move(array));
  tf::Variant servers;
  tf::Variant runtime_names;
  tf::Variant errors;
  tf::ComPtr<IDispatch> name_space;
  ASSERT_EQ(server->QueryInterface(IID_IDispatch, name_space.PutVoid()), S_OK);
  // The order is names, ID left out, FullName, then three outputs passed by reference, which
  // LookupVar fills in place.
  EXPECT_EQ(CallByName(name_space.Get(), L"LookupVar", DISPATCH_METHOD,
                       {RefTo(element_names.Get()), Missing(), tf::Variant(true), RefTo(servers.Get()),
                        RefTo(runtime_names.Get()), RefTo(errors.Get())}),
            S_OK);
  // The miss gets null slots in both text arrays and E_NOSUCHITEM in errors, while the hit gets 0.
  EXPECT_EQ(Texts(*runtime_names), (std::vector<std::wstring>{L"DB1,W0", L"<null>"}));
  EXPECT_EQ(Texts(*servers), (std::vector<std::wstring>{L"@TessaroNET", L"<null>"}));
  EXPECT_EQ(Codes(*errors), (std::vector<LONG>{0, E_NOSUCHITEM}));

  // The browse object comes back as an object to call late-bound in turn.
  tf::Variant browse;
  // The pattern "*" with a flag value returns a dispatch object, not an array. Its Count is then
  // invoked with both method and property-get flags, as scripts do, and must be 1.
  ASSERT_EQ(
      CallByName(name_space.Get(), L"GetNSEntries", DISPATCH_METHOD, {tf::Variant(L"*"), tf::Variant(0x10)}, &browse),
      S_OK);
  ASSERT_EQ(browse.Type(), VT_DISPATCH);
  tf::Variant count;
  ASSERT_EQ(CallByName(browse->pdispVal, L"Count", DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &count), S_OK);
  EXPECT_EQ(count.Type(), VT_I4);
  EXPECT_EQ(count->lVal, 1);
}

TEST_F(ServerDispatchTest, CreateDatabaseWritesItsCopiesLateBoundOnBothFaces) {
  const std::string path = folder_.File("plant.ssd");
  tag_file_test::BuildTagFile(path, {{"PLC1\\Motor", "_DB1,W0"}});
  tf::ComPtr<ITFEngineer2> server = NewServer();
  ASSERT_EQ(PutTagFile(server.Get(), path), S_OK);
  ASSERT_EQ(server->Open(), S_OK);
  // Size as a script passes a number: any value but zero asks for both copies.
  EXPECT_EQ(CallByName(FaceDispatch<IUpdate2>(server.Get()).Get(), L"createdatabase", DISPATCH_METHOD,
                       {tf::Variant::FromUtf8(folder_.File("first.wsd")), tf::Variant(1)}),
            S_OK);
  EXPECT_EQ(CallByName(FaceDispatch<IUpdate>(server.Get()).Get(), L"CreateDatabase", DISPATCH_METHOD,
                       {tf::Variant::FromUtf8(folder_.File("second.wsd")), tf::Variant(false)}),
            S_OK);
  // The copies take upper-cased names with an .ssd companion. The size-false call on IUpdate
  // writes only the companion, so SECOND.WSD must not exist.
  for (const char* name : {"FIRST.WSD", "FIRST.ssd", "SECOND.ssd"}) {
    EXPECT_TRUE(std::filesystem::exists(folder_.File(name))) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(folder_.File("SECOND.WSD")));
}

TEST_F(ServerDispatchTest, TheTreeCursorAndTheElementPropertiesAnswerLateBound) {
  const std::string path = folder_.File("plant.ssd");
  {
    tag_file_test::TagFileBuilder builder(path);
    builder.AddResource("PLC1", "C:\\prog").AddSymbol("PLC1", "Motor", "M0.0");
  }
  tf::ComPtr<ITFEngineer2> server = NewServer();
  ASSERT_EQ(PutTagFile(server.Get(), path), S_OK);
  ASSERT_EQ(server->Open(), S_OK);
  // Each pass first moves to the root, so both faces start from the same position, and each must
  // keep its own working cursor.
  for (tf::ComPtr<IDispatch> face : {FaceDispatch<IUpdate>(server.Get()), FaceDispatch<IUpdate2>(server.Get())}) {
    // Down from the root (ID left out), then the position read back.
    ASSERT_EQ(CallByName(face.Get(), L"ChangePos", DISPATCH_METHOD, {tf::Variant(L""), Missing(), tf::Variant(0)}),
              S_OK);
    ASSERT_EQ(CallByName(face.Get(), L"ChangePos", DISPATCH_METHOD, {tf::Variant(L"PLC1"), Missing(), tf::Variant(1)}),
              S_OK);
    tf::Variant full_path;
    // GetPos joins the current position with the given name using a forward slash: PLC1 and Motor
    // give "PLC1/Motor".
    ASSERT_EQ(CallByName(face.Get(), L"GetPos", DISPATCH_METHOD, {tf::Variant(L"Motor")}, &full_path), S_OK);
    ASSERT_EQ(full_path.Type(), VT_BSTR);
    EXPECT_EQ(std::wstring(full_path->bstrVal), L"PLC1/Motor");
    tf::Variant listing;
    ASSERT_EQ(CallByName(face.Get(), L"GetEntries", DISPATCH_METHOD, {tf::Variant(L"*"), tf::Variant(0x21)}, &listing),
              S_OK);
    EXPECT_EQ(listing.Type(), VT_DISPATCH);
    tf::Variant connections;
    // The builder gave PLC1 no connections, so GetConnections fails with E_FAIL. The last failure
    // text then names the resource.
    EXPECT_EQ(CallByName(face.Get(), L"GetConnections", DISPATCH_METHOD, {}, &connections), E_FAIL);
    EXPECT_EQ(LastFailureText(server.Get()),
              "GetConnections failed (0x80004005): the resource 'PLC1' has no connections");
  }
  tf::ComPtr<IDispatch> update = FaceDispatch<IUpdate>(server.Get());
  // Moves from PLC1 onto Motor so the property calls below act on that element.
  ASSERT_EQ(CallByName(update.Get(), L"ChangePos", DISPATCH_METHOD, {tf::Variant(L"Motor"), Missing(), tf::Variant(1)}),
            S_OK);
  const struct {
    const wchar_t* name;
    tf::Variant value;
  } properties[] = {{L"Visible", tf::Variant(1)},
                    {L"AccessRights", tf::Variant(2)},
                    {L"Connection", tf::Variant(L"CON9")},
                    {L"Address", tf::Variant(L"M1.0")}};
  // Each value is put, then read back. It must return with the same variant type and value,
  // compared as text for VT_BSTR and as lVal otherwise.
  for (const auto& p : properties) {
    SCOPED_TRACE(std::string(p.name, p.name + wcslen(p.name)));
    ASSERT_EQ(CallByName(update.Get(), p.name, DISPATCH_PROPERTYPUT, {p.value}), S_OK);
    tf::Variant read;
    ASSERT_EQ(CallByName(update.Get(), p.name, DISPATCH_PROPERTYGET, {}, &read), S_OK);
    ASSERT_EQ(read.Type(), p.value.Type());
    if (read.Type() == VT_BSTR) {
      EXPECT_EQ(std::wstring(read->bstrVal), std::wstring(p.value->bstrVal));
    } else {
      EXPECT_EQ(read->lVal, p.value->lVal);
    }
  }
  // Visible takes 1 but refuses 3 with E_INVALIDARG. Only the start of the failure text is fixed.
  EXPECT_EQ(CallByName(update.Get(), L"Visible", DISPATCH_PROPERTYPUT, {tf::Variant(3)}), E_INVALIDARG);
  EXPECT_EQ(LastFailureText(server.Get()).rfind("put_Visible failed (0x80070057)", 0), 0u);
}

// A variant holding a one-dimensional array of `values` from `lower`.
template <typename T>
tf::Variant ArrayOf(VARTYPE vt, const std::vector<T>& values, LONG lower) {
  // SafeArrayData is indexed from 0 whatever `lower` is. For VARIANT, assignment copies the bits,
  // so the array takes over any BSTR inside. The inner scope ends the data access before the array
  // moves into the variant.
  tf::SafeArray array = tf::SafeArray::CreateVector(vt, lower, static_cast<ULONG>(values.size()));
  {
    tf::SafeArrayData<T> data(array.Get());
    for (std::size_t i = 0; i < values.size(); ++i) data[i] = values[i];
  }
  return tf::Variant(std::move(array));
}

// Both passes write, then read, one element. The address differs per pass, so the read shows that
// the second write landed. Every returned array must keep the lower bound that was passed in.
TEST_F(ServerDispatchTest, BulkPropertiesAreReadAndWrittenLateBoundWithArraysByReference) {
  const std::string path = folder_.File("plant.ssd");
  {
    tag_file_test::TagFileBuilder builder(path);
    builder.AddResource("PLC1", "C:\\prog").AddSymbol("PLC1", "Motor", "M0.0");
  }
  tf::ComPtr<ITFEngineer2> server = NewServer();
  ASSERT_EQ(PutTagFile(server.Get(), path), S_OK);
  ASSERT_EQ(server->Open(), S_OK);
  tf::ComPtr<IDispatch> update = FaceDispatch<IUpdate2>(server.Get());
  // The names resolve without regard to case, to identifiers 4 and 5.
  EXPECT_EQ(IdOf(update.Get(), L"GetProperties"), 4);
  EXPECT_EQ(IdOf(update.Get(), L"putproperties"), 5);
  ASSERT_EQ(CallByName(update.Get(), L"ChangePos", DISPATCH_METHOD, {tf::Variant(L"PLC1"), Missing(), tf::Variant(0)}),
            S_OK);
  for (const LONG lower : {0, 1}) {
    SCOPED_TRACE(lower);
    const std::wstring address = lower == 0 ? L"M1.0" : L"M2.0";
    // The identifiers held by a reference to a variant, the values by a
    // reference to the array itself, as script engines pass variables.
    tf::Variant ids = ArrayOf<LONG>(VT_I4, {5000, 5002}, lower);
    VARIANT values_held[2];
    VariantInit(&values_held[0]);
    values_held[0].vt = VT_BSTR;
    values_held[0].bstrVal = SysAllocString(address.c_str());
    VariantInit(&values_held[1]);
    values_held[1].vt = VT_I4;
    values_held[1].lVal = 1;
    // The array takes the text over.
    tf::Variant values = ArrayOf<VARIANT>(VT_VARIANT, {values_held[0], values_held[1]}, lower);
    // Points straight at the variant's own parray field, so the callee sees the very array
    // `values` owns, not a copy.
    tf::Variant values_reference;
    values_reference.Put()->vt = VT_BYREF | VT_ARRAY | VT_VARIANT;
    values_reference.Get()->pparray = &values.Get()->parray;
    tf::Variant errors;
    // The element is named relative to PLC1, with 0, while the read below names it by full path,
    // with 1.
    ASSERT_EQ(CallByName(update.Get(), L"PutProperties", DISPATCH_METHOD,
                         {tf::Variant(L"Motor"), Missing(), tf::Variant(0), RefTo(ids.Get()), values_reference,
                          RefTo(errors.Get())}),
              S_OK);
    ASSERT_EQ(errors.Type(), VT_ARRAY | VT_I4);
    LONG bound = 0;
    SafeArrayGetLBound(errors->parray, 1, &bound);
    EXPECT_EQ(bound, lower);

    // The third identifier is one the element does not answer: it reads back VT_EMPTY with code 1,
    // while the two written properties get 0.
    tf::Variant read_ids = ArrayOf<LONG>(VT_I4, {5000, 5002, 7}, lower);
    tf::Variant read_ids_reference;
    read_ids_reference.Put()->vt = VT_BYREF | VT_ARRAY | VT_I4;
    read_ids_reference.Get()->pparray = &read_ids.Get()->parray;
    tf::Variant attributes;
    tf::Variant read_errors;
    ASSERT_EQ(CallByName(update.Get(), L"GetProperties", DISPATCH_METHOD,
                         {tf::Variant(L"PLC1/Motor"), Missing(), tf::Variant(1), read_ids_reference,
                          RefTo(attributes.Get()), RefTo(read_errors.Get())}),
              S_OK);
    ASSERT_EQ(attributes.Type(), VT_ARRAY | VT_VARIANT);
    ASSERT_EQ(read_errors.Type(), VT_ARRAY | VT_I4);
    SafeArrayGetLBound(attributes->parray, 1, &bound);
    EXPECT_EQ(bound, lower);
    SafeArrayGetLBound(read_errors->parray, 1, &bound);
    EXPECT_EQ(bound, lower);
    tf::SafeArrayData<VARIANT> read(attributes->parray);
    ASSERT_EQ(read[0].vt, VT_BSTR);
    EXPECT_EQ(std::wstring(read[0].bstrVal), address);
    ASSERT_EQ(read[1].vt, VT_I4);
    EXPECT_EQ(read[1].lVal, 1);
    EXPECT_EQ(read[2].vt, VT_EMPTY);
    tf::SafeArrayData<LONG> codes(read_errors->parray);
    EXPECT_EQ(codes[0], 0);
    EXPECT_EQ(codes[1], 0);
    EXPECT_EQ(codes[2], 1);
  }
}

TEST_F(ServerDispatchTest, TagFileIsReadAndWrittenLateBound) {
  tf::ComPtr<ITFEngineer2> server = NewServer();
  tf::ComPtr<IDispatch> engineer = FaceDispatch<ITFEngineer2>(server.Get());
  // The put uses a lower-case member name and a mixed-case path. The read-back comes upper-cased.
  ASSERT_EQ(CallByName(engineer.Get(), L"tagfile", DISPATCH_PROPERTYPUT, {tf::Variant(L"c:\\data\\Plant.ssd")}), S_OK);
  tf::Variant path;
  ASSERT_EQ(CallByName(engineer.Get(), L"TagFile", DISPATCH_PROPERTYGET, {}, &path), S_OK);
  ASSERT_EQ(path.Type(), VT_BSTR);
  EXPECT_EQ(std::wstring(path->bstrVal), L"C:\\DATA\\PLANT.SSD");
  // A put on Resources is refused with DISP_E_MEMBERNOTFOUND.
  EXPECT_EQ(CallByName(engineer.Get(), L"Resources", DISPATCH_PROPERTYPUT, {tf::Variant(1)}), DISP_E_MEMBERNOTFOUND);
}

TEST_F(ServerDispatchTest, AFailedCallLeavesTheTextOfWhatFailed) {
  tf::ComPtr<ITFEngineer2> server = NewServer();
  tf::ComPtr<IDispatch> engineer = FaceDispatch<ITFEngineer2>(server.Get());

  // The operation's own failure is the result, and its own text stays.
  ASSERT_EQ(CallByName(engineer.Get(), L"TagFile", DISPATCH_PROPERTYPUT,
                       {tf::Variant::FromUtf8(folder_.File("missing.ssd"))}),
            S_OK);
  EXPECT_EQ(CallByName(engineer.Get(), L"Open", DISPATCH_METHOD, {}), E_DATABASEERROR);
  // Only the prefix with the operation's name and code is fixed. The printed text shows the rest
  // when the check fails.
  EXPECT_EQ(LastFailureText(server.Get()).rfind("Open failed (0xC0040212): ", 0), 0u) << LastFailureText(server.Get());

  // A call the dispatch refuses is a failure of the dispatch itself.
  EXPECT_EQ(CallByName(engineer.Get(), L"Open", DISPATCH_METHOD, {tf::Variant(1)}), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(LastFailureText(server.Get()).rfind("Invoke failed (0x8002000E)", 0), 0u) << LastFailureText(server.Get());
  // An unknown name fails in GetIDsOfNames and leaves its own text, with the fixed ending "unknown
  // name".
  EXPECT_EQ(IdOf(engineer.Get(), L"Opened"), DISPID_UNKNOWN);
  EXPECT_EQ(LastFailureText(server.Get()), "GetIDsOfNames failed (0x80020006): unknown name");
}

}  // namespace
}  // namespace tfs::server_test
