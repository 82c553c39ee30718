// Late-bound calls answered from a dispatch table: names, argument checks and
// conversions, results and out-parameters, and what a failing operation
// hands back. Run under AddressSanitizer, the tests also show that nothing
// made on the way is leaked.
#include "tfplatform/com/dispatch_table.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "tests/platform/com/counting_object.h"
#include "tests/platform/com/fake_dual.h"
#include "tfplatform/com/unique_variant.h"

namespace {

using tf::Variant;
using tf::testing::CountingObject;
using tf::testing::FakeDual;

// Written into arg_error_ before each call; if it is still 99 afterwards, the dispatcher did not
// name an argument.
constexpr UINT kNoArgError = 99;

Variant Text(const wchar_t* text) { return Variant(text); }
Variant Long(LONG value) { return Variant(value); }
Variant Real(double value) { return Variant(value); }

// A 16-bit argument, used to check widening into enumeration and SHORT parameters.
Variant Short(SHORT value) {
  Variant v;
  v.Put()->vt = VT_I2;
  v.Get()->iVal = value;
  return v;
}

// An argument left out in its place.
Variant Missing() {
  // VT_ERROR holding DISP_E_PARAMNOTFOUND is how automation marks an argument left out. It takes
  // the parameter's default, or fails with DISP_E_PARAMNOTOPTIONAL for a required one.
  Variant v;
  v.Put()->vt = VT_ERROR;
  v.Get()->scode = DISP_E_PARAMNOTFOUND;
  return v;
}

// A by-reference argument: the variant refers to `target`, which it does not own.
template <typename T>
Variant ByRef(VARTYPE vt, T* target) {
  // VariantClear never frees through a VT_BYREF variant, so the target must outlive the variant
  // and the call.
  Variant v;
  v.Put()->vt = static_cast<VARTYPE>(VT_BYREF | vt);
  v.Get()->byref = target;
  return v;
}

// Tells a null BSTR apart from an empty one, and uses SysStringLen so that embedded zeros count.
std::wstring TextOf(const VARIANT& v) {
  if (v.vt != VT_BSTR) return L"<not a text>";
  return v.bstrVal == nullptr ? L"<null>" : std::wstring(v.bstrVal, SysStringLen(v.bstrVal));
}

// The arguments of one call, first to last, laid out last first as callers
// pass them. The variants are borrowed from `args`, which must outlive the call.
class Call {
 public:
  // DISPPARAMS lists arguments last first, so the order is reversed. The VARIANT structs are
  // copied shallowly and their texts and objects still belong to `args`. An empty list becomes a
  // null array, as real callers pass it.
  explicit Call(const std::vector<Variant>& args, const std::vector<DISPID>& named = {}) : named_(named) {
    for (auto it = args.rbegin(); it != args.rend(); ++it) rgvarg_.push_back(**it);
    params_ = {rgvarg_.empty() ? nullptr : rgvarg_.data(), named_.empty() ? nullptr : named_.data(),
               static_cast<UINT>(rgvarg_.size()), static_cast<UINT>(named_.size())};
  }
  DISPPARAMS* Params() { return &params_; }

 private:
  // params_ points into these two vectors, so neither may change after construction.
  std::vector<VARIANT> rgvarg_;
  std::vector<DISPID> named_;
  DISPPARAMS params_{};
};

class DispatchTableTest : public ::testing::Test {
 protected:
  // Builds the call, resets arg_error_ and sends the result to result_, so the fixture's fields
  // show this call alone.
  HRESULT Invoke(DISPID id, WORD flags, const std::vector<Variant>& args, const std::vector<DISPID>& named = {},
                 REFIID riid = IID_NULL) {
    Call call(args, named);
    arg_error_ = kNoArgError;
    return Dispatch()->Invoke(id, riid, LOCALE_USER_DEFAULT, flags, call.Params(), result_.Put(), nullptr, &arg_error_);
  }
  IDispatch* Dispatch() { return &object_; }

  // Every FakeDual method adds to the call count that Last() reports, so the tests can tell
  // whether the dispatcher reached the object.
  FakeDual object_;
  Variant result_;
  UINT arg_error_ = kNoArgError;
};

TEST_F(DispatchTableTest, CallsThatDoNotFitAreRefusedBeforeTheOperationRuns) {
  LONG number = 0;
  BSTR text = nullptr;
  VARIANT first;
  VariantInit(&first);
  // arg_error is an index into rgvarg, last argument first. "many" as the second of two arguments
  // is index 0, but with a third argument after it, it is index 1.
  const struct {
    const char* what;
    DISPID id;
    WORD flags;
    std::vector<Variant> args;
    std::vector<DISPID> named;
    const IID* riid;
    HRESULT status;
    UINT arg_error;
  } cases[] = {
      {"unknown member", 99, DISPATCH_METHOD, {}, {}, &IID_NULL, DISP_E_MEMBERNOTFOUND, kNoArgError},
      {"put on a read-only property",
       2,
       DISPATCH_PROPERTYPUT,
       {Long(1)},
       {DISPID_PROPERTYPUT},
       &IID_NULL,
       DISP_E_MEMBERNOTFOUND,
       kNoArgError},
      {"put on a method",
       3,
       DISPATCH_PROPERTYPUT,
       {Text(L"a"), Long(1)},
       {DISPID_PROPERTYPUT},
       &IID_NULL,
       DISP_E_MEMBERNOTFOUND,
       kNoArgError},
      {"put by reference",
       1,
       DISPATCH_PROPERTYPUTREF,
       {Text(L"a")},
       {DISPID_PROPERTYPUT},
       &IID_NULL,
       DISP_E_MEMBERNOTFOUND,
       kNoArgError},
      {"no kind of call", 2, 0, {}, {}, &IID_NULL, DISP_E_MEMBERNOTFOUND, kNoArgError},
      {"an interface other than IID_NULL",
       2,
       DISPATCH_PROPERTYGET,
       {},
       {},
       &IID_IFakeDual,
       DISP_E_UNKNOWNINTERFACE,
       kNoArgError},
      {"an argument too many", 2, DISPATCH_PROPERTYGET, {Long(1)}, {}, &IID_NULL, DISP_E_BADPARAMCOUNT, kNoArgError},
      {"a required argument short", 3, DISPATCH_METHOD, {Text(L"a")}, {}, &IID_NULL, DISP_E_BADPARAMCOUNT, kNoArgError},
      {"a named argument of a method",
       3,
       DISPATCH_METHOD,
       {Text(L"a"), Long(2)},
       {0},
       &IID_NULL,
       DISP_E_NONAMEDARGS,
       kNoArgError},
      {"a put's named argument that is not its value",
       1,
       DISPATCH_PROPERTYPUT,
       {Text(L"a")},
       {1},
       &IID_NULL,
       DISP_E_NONAMEDARGS,
       kNoArgError},
      {"a text that is no number (last argument)",
       3,
       DISPATCH_METHOD,
       {Text(L"a"), Text(L"many")},
       {},
       &IID_NULL,
       DISP_E_TYPEMISMATCH,
       0},
      {"a text that is no number (before an optional one)",
       3,
       DISPATCH_METHOD,
       {Text(L"a"), Text(L"many"), Long(1)},
       {},
       &IID_NULL,
       DISP_E_TYPEMISMATCH,
       1},
      {"a number out of range", 3, DISPATCH_METHOD, {Text(L"a"), Real(1e12)}, {}, &IID_NULL, DISP_E_OVERFLOW, 0},
      {"a required argument left out in its place",
       3,
       DISPATCH_METHOD,
       {Missing(), Long(1)},
       {},
       &IID_NULL,
       DISP_E_PARAMNOTOPTIONAL,
       1},
      {"an out-parameter by reference of another type",
       4,
       DISPATCH_METHOD,
       {Long(1), ByRef(VT_VARIANT, &first), ByRef(VT_BSTR, &text), ByRef(VT_BSTR, &text)},
       {},
       &IID_NULL,
       DISP_E_TYPEMISMATCH,
       1},
      {"a text out-parameter by reference to a number",
       4,
       DISPATCH_METHOD,
       {Long(1), ByRef(VT_VARIANT, &first), ByRef(VT_I4, &number), ByRef(VT_I4, &number)},
       {},
       &IID_NULL,
       DISP_E_TYPEMISMATCH,
       0},
  };
  // Neither the by-reference targets nor result_ may change when the call is refused; the checks
  // after the loop confirm the targets were not written.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Invoke(c.id, c.flags, c.args, c.named, *c.riid), c.status);
    EXPECT_EQ(arg_error_, c.arg_error);
    // Zero after every case proves that no refused call ran any FakeDual method.
    EXPECT_EQ(object_.Last().calls, 0);
    EXPECT_EQ(result_.Type(), VT_EMPTY);
  }
  EXPECT_EQ(number, 0);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(first.vt, VT_EMPTY);
}

TEST_F(DispatchTableTest, NamesMatchWithoutRegardToAsciiCaseOnly) {
  const struct {
    const wchar_t* name;
    DISPID id;
    HRESULT status;
  } cases[] = {
      {L"Combine", 3, S_OK},
      {L"cOMBINE", 3, S_OK},
      {L"KIND", 10, S_OK},
      {L"Name", 1, S_OK},
      {L"Combin", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME},
      {L"Combines", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME},
      {L"", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME},
      // Letters that fold to ASCII ones outside ASCII: KELVIN SIGN, LATIN
      // CAPITAL LETTER I WITH DOT ABOVE.
      {L"\u212Aind", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME},
      {L"comb\u0130ne", DISPID_UNKNOWN, DISP_E_UNKNOWNNAME},
  };
  for (const auto& c : cases) {
    // The expected identifier labels each case, since a wide name cannot be streamed into the
    // trace.
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.id));
    std::wstring name = c.name;
    LPOLESTR names[] = {name.data()};
    // Preset so that a failed lookup is seen to write DISPID_UNKNOWN rather than leave the slot as
    // it was.
    DISPID id = 12345;
    EXPECT_EQ(Dispatch()->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), c.status);
    EXPECT_EQ(id, c.id);
  }

  // No parameter has a name: the member's identifier is given all the same.
  std::wstring member = L"combine";
  std::wstring parameter = L"bstrText";
  LPOLESTR two[] = {member.data(), parameter.data()};
  DISPID ids[2] = {0, 0};
  // The lookup still fails, but the member name in the first slot is resolved; only the parameter
  // name gets DISPID_UNKNOWN.
  EXPECT_EQ(Dispatch()->GetIDsOfNames(IID_NULL, two, 2, LOCALE_USER_DEFAULT, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], 3);
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);
  // Names are looked up only for IID_NULL, the same rule as for Invoke.
  EXPECT_EQ(Dispatch()->GetIDsOfNames(IID_IFakeDual, two, 1, LOCALE_USER_DEFAULT, ids), DISP_E_UNKNOWNINTERFACE);
}

TEST_F(DispatchTableTest, NoTypeInformationIsOffered) {
  UINT count = 7;
  EXPECT_EQ(Dispatch()->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  // The out-pointer starts non-null so the test can see that the failing call clears it.
  auto* info = reinterpret_cast<ITypeInfo*>(&count);
  EXPECT_EQ(Dispatch()->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info), E_NOTIMPL);
  EXPECT_EQ(info, nullptr);
}

TEST_F(DispatchTableTest, OutParametersByReferenceAreWrittenBackAndWhatTheyHeldIsFreed) {
  // Each form a caller may use: a reference to a variant, or a typed reference.
  VARIANT first;
  VariantInit(&first);
  first.vt = VT_BSTR;
  first.bstrVal = SysAllocString(L"held before");
  VARIANT count_variant;
  VariantInit(&count_variant);
  VARIANT text_variant;
  VariantInit(&text_variant);
  text_variant.vt = VT_BSTR;
  text_variant.bstrVal = SysAllocString(L"held before");
  // Split with every output as a reference to a variant: `first` and `text_variant` already hold
  // texts, which must be freed when the outputs replace them. Under AddressSanitizer a leak would
  // show up here.
  ASSERT_EQ(
      Invoke(4, DISPATCH_METHOD,
             {Long(5), ByRef(VT_VARIANT, &first), ByRef(VT_VARIANT, &count_variant), ByRef(VT_VARIANT, &text_variant)}),
      S_OK);
  // `first` receives a copy of the input Long(5); count is always 3 and text always "split".
  EXPECT_EQ(first.vt, VT_I4);
  EXPECT_EQ(first.lVal, 5);
  EXPECT_EQ(count_variant.vt, VT_I4);
  EXPECT_EQ(count_variant.lVal, 3);
  EXPECT_EQ(TextOf(text_variant), L"split");
  EXPECT_EQ(result_.Type(), VT_EMPTY);

  // The same call through typed references: VT_I4 for the LONG* and VT_BSTR for the BSTR*. The
  // text `text` held before must be freed.
  LONG count = 0;
  BSTR text = SysAllocString(L"held before");
  ASSERT_EQ(
      Invoke(4, DISPATCH_METHOD, {Text(L"t"), ByRef(VT_VARIANT, &first), ByRef(VT_I4, &count), ByRef(VT_BSTR, &text)}),
      S_OK);
  EXPECT_EQ(TextOf(first), L"t");
  EXPECT_EQ(count, 3);
  EXPECT_EQ(std::wstring(text), L"split");

  // Given by value, an out-parameter receives nothing; the call still works.
  EXPECT_EQ(Invoke(4, DISPATCH_METHOD, {Long(1), Long(0), Long(0), Variant()}), S_OK);
  // Three Split calls so far in this fixture, the last one included.
  EXPECT_EQ(object_.Last().calls, 3);

  // The test owns these outputs and frees them; the dispatcher's copies have already been
  // released.
  VariantClear(&first);
  VariantClear(&count_variant);
  VariantClear(&text_variant);
  SysFreeString(text);
}

TEST_F(DispatchTableTest, ArgumentsLeftOutTakeTheirDefaults) {
  // A VARIANT left out arrives as the runtime marks a missing argument.
  ASSERT_EQ(Invoke(3, DISPATCH_METHOD, {Text(L"ab"), Long(2)}), S_OK);
  EXPECT_EQ(object_.Last().extra.vt, VT_ERROR);
  EXPECT_EQ(object_.Last().extra.scode, DISP_E_PARAMNOTFOUND);
  EXPECT_EQ(TextOf(*result_), L"abab");

  // Defaults take 7 for the number, "x" for the text, and a null BSTR for the last parameter,
  // which has no default. A Missing in the middle still takes "x", while an explicit empty text
  // stays empty and does not become null.
  const struct {
    std::vector<Variant> args;
    LONG number;
    std::wstring text;
    std::wstring none;
  } cases[] = {
      {{}, 7, L"x", L"<null>"},
      {{Long(1)}, 1, L"x", L"<null>"},
      {{Missing(), Text(L"y")}, 7, L"y", L"<null>"},
      {{Long(2), Missing(), Text(L"")}, 2, L"x", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.size());
    ASSERT_EQ(Invoke(8, DISPATCH_METHOD, c.args), S_OK);
    EXPECT_EQ(object_.Last().number, c.number);
    EXPECT_EQ(object_.Last().text, c.text);
    EXPECT_EQ(object_.Last().name, c.none);
  }
}

TEST_F(DispatchTableTest, AnInputPointerIsNullWhenLeftOut) {
  // Given as an argument, the in-pointer parameter points at a DATE holding the converted value.
  ASSERT_EQ(Invoke(9, DISPATCH_METHOD, {Real(3.5)}), S_OK);
  EXPECT_TRUE(object_.Last().when_given);
  EXPECT_EQ(object_.Last().when, 3.5);
  for (const auto& args : {std::vector<Variant>{}, std::vector<Variant>{Missing()}}) {
    ASSERT_EQ(Invoke(9, DISPATCH_METHOD, args), S_OK);
    // Left out or marked missing, the parameter receives a null pointer, not a pointer to zero.
    EXPECT_FALSE(object_.Last().when_given);
  }
}

TEST_F(DispatchTableTest, PropertiesAreReadAsCallersAskAndWrittenWithOrWithoutTheNamedValue) {
  // A property get answers whether it is called as a get, a method, or both.
  for (const WORD flags :
       std::initializer_list<WORD>{DISPATCH_PROPERTYGET, DISPATCH_METHOD | DISPATCH_PROPERTYGET, DISPATCH_METHOD}) {
    SCOPED_TRACE(flags);
    ASSERT_EQ(Invoke(2, flags, {}), S_OK);
    ASSERT_EQ(result_.Type(), VT_I4);
    EXPECT_EQ(result_->lVal, 42);
  }

  ASSERT_EQ(Invoke(1, DISPATCH_PROPERTYPUT, {Text(L"Pump")}, {DISPID_PROPERTYPUT}), S_OK);
  EXPECT_EQ(object_.Last().name, L"Pump");
  EXPECT_EQ(result_.Type(), VT_EMPTY);
  // The same put without naming DISPID_PROPERTYPUT is accepted too.
  ASSERT_EQ(Invoke(1, DISPATCH_PROPERTYPUT, {Text(L"Valve")}), S_OK);
  EXPECT_EQ(object_.Last().name, L"Valve");

  // An enumeration travels as a 32-bit integer both ways.
  ASSERT_EQ(Invoke(10, DISPATCH_PROPERTYPUT, {Short(2)}, {DISPID_PROPERTYPUT}), S_OK);
  EXPECT_EQ(object_.Last().kind, FAKE_VALVE);
  ASSERT_EQ(Invoke(10, DISPATCH_PROPERTYGET, {}), S_OK);
  ASSERT_EQ(result_.Type(), VT_I4);
  EXPECT_EQ(result_->lVal, FAKE_VALVE);
}

TEST_F(DispatchTableTest, AFailingOperationsStatusIsTheResultAndItsOutputsAreFreed) {
  EXCEPINFO info;
  // A nonzero scode and a pointer that is not a BSTR: the failing call must clear both without
  // freeing the pointer.
  info.scode = 1234;
  info.bstrDescription = reinterpret_cast<BSTR>(&info);
  const std::vector<Variant> status = {Long(E_ACCESSDENIED)};
  Call call(status);
  // Fail allocates its text before returning the status, so the dispatcher has to free that text
  // when the call fails; result_ stays empty.
  EXPECT_EQ(Dispatch()->Invoke(5, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, call.Params(), result_.Put(), &info,
                               nullptr),
            E_ACCESSDENIED);
  EXPECT_EQ(result_.Type(), VT_EMPTY);
  EXPECT_EQ(info.scode, 0);
  EXPECT_EQ(info.bstrDescription, nullptr);

  // Any success is S_OK, and the result is handed out.
  ASSERT_EQ(Invoke(5, DISPATCH_METHOD, {Long(S_FALSE)}), S_OK);
  EXPECT_EQ(TextOf(*result_), L"made before the failure");

  // A caller that takes no result gets none, and nothing is left behind.
  const std::vector<Variant> args = {Text(L"a"), Long(3)};
  Call without_result(args);
  // With no result variant, the text Combine allocates has no place to go and must be freed by the
  // dispatcher.
  EXPECT_EQ(Dispatch()->Invoke(3, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, without_result.Params(), nullptr,
                               nullptr, nullptr),
            S_OK);
}

TEST_F(DispatchTableTest, NullAndEmptyTextsStayApartOnEveryPath) {
  BSTR null_text = nullptr;
  BSTR empty_text = SysAllocString(L"");
  // These variants must outlive the cases below, which refer to them by reference.
  Variant null_variant(static_cast<const OLECHAR*>(nullptr));
  Variant empty_variant(L"");
  const struct {
    const char* what;
    Variant argument;
    std::wstring received;
  } puts[] = {
      {"null text", Variant(static_cast<const OLECHAR*>(nullptr)), L"<null>"},
      {"empty text", Text(L""), L""},
      {"reference to a null text", ByRef(VT_BSTR, &null_text), L"<null>"},
      {"reference to an empty text", ByRef(VT_BSTR, &empty_text), L""},
      {"reference to a variant holding the null text", ByRef(VT_VARIANT, null_variant.Get()), L"<null>"},
      {"reference to a variant holding an empty text", ByRef(VT_VARIANT, empty_variant.Get()), L""},
      {"empty variant", Variant(), L""},
      {"number", Long(5), L"5"},
  };
  // An empty variant arrives as an empty text, not as null, and the number 5 is converted to "5".
  for (const auto& c : puts) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Invoke(1, DISPATCH_PROPERTYPUT, {c.argument}, {DISPID_PROPERTYPUT}), S_OK);
    EXPECT_EQ(object_.Last().name, c.received);
  }

  for (const wchar_t* name : {static_cast<const wchar_t*>(nullptr), L""}) {
    object_.SetName(name);
    ASSERT_EQ(Invoke(1, DISPATCH_PROPERTYGET, {}), S_OK);
    ASSERT_EQ(result_.Type(), VT_BSTR);
    // A null name comes back as a VT_BSTR holding null; an empty name comes back as a non-null
    // empty BSTR.
    EXPECT_EQ(result_->bstrVal == nullptr, name == nullptr);
  }
  SysFreeString(empty_text);
}

TEST_F(DispatchTableTest, ArgumentsConvertToTheParameterTypes) {
  // Record's parameters convert as follows: 1 to VARIANT_TRUE through Boolean(0), "12" to SHORT
  // 12, 2.5 to DATE, 7 to DWORD, and Short(1) to FAKE_PUMP.
  ASSERT_EQ(Invoke(6, DISPATCH_METHOD, {Long(1), Text(L"12"), Real(2.5), Long(7), Short(1)}), S_OK);
  EXPECT_EQ(object_.Last().flag, VARIANT_TRUE);
  EXPECT_EQ(object_.Last().small, 12);
  EXPECT_EQ(object_.Last().when, 2.5);
  EXPECT_EQ(object_.Last().cookie, 7u);
  EXPECT_EQ(object_.Last().kind, FAKE_PUMP);

  // A VARIANT parameter receives the value a reference points at.
  Variant nine = Long(9);
  // The text "1" converts to LONG 1 for the number. The VARIANT parameter receives the value the
  // reference points at, a VT_I4 9, not the reference itself.
  ASSERT_EQ(Invoke(3, DISPATCH_METHOD, {Text(L"a"), Text(L"1"), ByRef(VT_VARIANT, nine.Get())}), S_OK);
  EXPECT_EQ(object_.Last().extra.vt, VT_I4);
  EXPECT_EQ(object_.Last().extra.lVal, 9);
  EXPECT_EQ(object_.Last().number, 1);
}

TEST_F(DispatchTableTest, ObjectsArePassedAsTheyCameAndHandedOutAsDispatchWhenTheyAnswerIt) {
  CountingObject dual(true);
  CountingObject plain(false);
  {
    Variant dual_as_dispatch(static_cast<IDispatch*>(&dual));
    Variant dual_as_unknown(static_cast<IUnknown*>(&dual));
    // Each object reaches the parameter of the other interface, and both pointers name the same
    // CountingObject. The output slots take Variant() by value and so receive nothing.
    ASSERT_EQ(Invoke(7, DISPATCH_METHOD, {dual_as_dispatch, dual_as_unknown, Variant(), Variant()}), S_OK);
    EXPECT_EQ(object_.Last().unknown, static_cast<IUnknown*>(&dual));
    EXPECT_EQ(object_.Last().dispatch, static_cast<IDispatch*>(&dual));

    // Nothing given, or VT_EMPTY and VT_NULL: null objects.
    Variant null_value;
    null_value.Put()->vt = VT_NULL;
    ASSERT_EQ(Invoke(7, DISPATCH_METHOD, {null_value, Variant(), Variant(), Variant()}), S_OK);
    EXPECT_EQ(object_.Last().unknown, nullptr);
    EXPECT_EQ(object_.Last().dispatch, nullptr);

    const struct {
      CountingObject* handed_out;
      VARTYPE type;
    } cases[] = {{&dual, VT_DISPATCH}, {&plain, VT_UNKNOWN}};
    // The object handed out arrives as VT_DISPATCH when it answers IDispatch and as VT_UNKNOWN
    // otherwise, and the self output is always the FakeDual itself.
    for (const auto& c : cases) {
      object_.SetHandedOut(c.handed_out);
      VARIANT unknown_out;
      VariantInit(&unknown_out);
      IDispatch* self = nullptr;
      ASSERT_EQ(Invoke(7, DISPATCH_METHOD,
                       {Missing(), Missing(), ByRef(VT_VARIANT, &unknown_out), ByRef(VT_DISPATCH, &self)}),
                S_OK);
      EXPECT_EQ(unknown_out.vt, c.type);
      EXPECT_EQ(self, static_cast<IDispatch*>(&object_));
      VariantClear(&unknown_out);
      // Each reference the outputs carried is given back so that the counts checked at the end
      // return to zero.
      if (self != nullptr) self->Release();
    }

    // Typed references to IUnknown receive the objects as IUnknown; the
    // object a reference held before is released.
    object_.SetHandedOut(&dual);
    // `handed` holds a counted reference to `plain`, which the call must release before writing
    // `dual` over it.
    IUnknown* handed = &plain;
    plain.AddRef();
    IUnknown* self = nullptr;
    ASSERT_EQ(Invoke(7, DISPATCH_METHOD, {Missing(), Missing(), ByRef(VT_UNKNOWN, &handed), ByRef(VT_UNKNOWN, &self)}),
              S_OK);
    EXPECT_EQ(handed, static_cast<IUnknown*>(&dual));
    EXPECT_EQ(self, static_cast<IUnknown*>(&object_));
    EXPECT_EQ(plain.Refs(), 0u);
    if (handed != nullptr) handed->Release();
    if (self != nullptr) self->Release();
  }
  // Every reference taken inside the block has been given back, including the ones on the
  // fixture's own FakeDual.
  EXPECT_EQ(dual.Refs(), 0u);
  EXPECT_EQ(plain.Refs(), 0u);
  EXPECT_EQ(object_.Refs(), 0u);
}

}  // namespace
