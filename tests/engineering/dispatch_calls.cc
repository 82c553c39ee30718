/*
 * These helpers drive objects only through IDispatch. A name is resolved to a DISPID with
 * GetIDsOfNames, then passed with its arguments to Invoke. Call, Get and Put differ only in their
 * Invoke flags, and Put marks its single value as the property-put argument. ObjectOf and TextOf
 * read the result back, and the remaining functions build argument VARIANTs for optional, date and
 * by-reference parameters.
 */
#include "tests/engineering/dispatch_calls.h"

#include "tfplatform/com/unique_bstr.h"

namespace tfs::engineering_test {

// The name is copied because GetIDsOfNames takes a non-const LPOLESTR. Its HRESULT is ignored. For
// an unknown name the id keeps 12345, and the following Invoke reports the failure instead.
DISPID IdOf(IDispatch* object, const wchar_t* name) {
  std::wstring text = name;
  LPOLESTR names[] = {text.data()};
  DISPID id = 12345;
  object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  return id;
}

Outcome InvokeId(IDispatch* object, DISPID id, WORD flags, const std::vector<tf::Variant>& args) {
  std::vector<VARIANT> rgvarg;
  // Invoke expects arguments last first, hence the reverse walk. The copies are shallow, so `args`
  // must outlive the call.
  for (auto it = args.rbegin(); it != args.rend(); ++it) rgvarg.push_back(**it);
  DISPID put = DISPID_PROPERTYPUT;
  const bool named = (flags & DISPATCH_PROPERTYPUT) != 0;
  // A property put must name its value DISPID_PROPERTYPUT as its single named argument. Other
  // calls pass no named arguments.
  DISPPARAMS params{rgvarg.data(), named ? &put : nullptr, static_cast<UINT>(rgvarg.size()), named ? 1U : 0U};
  Outcome outcome;
  outcome.status = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, outcome.result.Put(), nullptr,
                                  &outcome.arg_error);
  return outcome;
}

Outcome Call(IDispatch* object, const wchar_t* name, const std::vector<tf::Variant>& args) {
  return InvokeId(object, IdOf(object, name), DISPATCH_METHOD, args);
}

Outcome Get(IDispatch* object, const wchar_t* name, const std::vector<tf::Variant>& args) {
  // Both flags let the member be either a property get or a method that returns a value.
  return InvokeId(object, IdOf(object, name), DISPATCH_PROPERTYGET | DISPATCH_METHOD, args);
}

HRESULT Put(IDispatch* object, const wchar_t* name, tf::Variant value) {
  return InvokeId(object, IdOf(object, name), DISPATCH_PROPERTYPUT, {std::move(value)}).status;
}

tf::ComPtr<IDispatch> ObjectOf(const Outcome& outcome) {
  EXPECT_EQ(outcome.status, S_OK);
  // Any result other than VT_DISPATCH is recorded as a test failure and yields an empty pointer.
  if (outcome.result->vt != VT_DISPATCH) {
    ADD_FAILURE() << "result type " << outcome.result->vt;
    return {};
  }
  return tf::ComPtr<IDispatch>(outcome.result->pdispVal);
}

std::string TextOf(const Outcome& outcome) {
  if (outcome.status != S_OK) return "<failed>";
  if (outcome.result->vt != VT_BSTR) return "<not a text>";
  return tf::Bstr(outcome.result->bstrVal).ToUtf8();
}

tf::Variant Missing() {
  tf::Variant v;
  // VT_ERROR holding DISP_E_PARAMNOTFOUND is the IDispatch way to leave out an optional argument.
  v.Put()->vt = VT_ERROR;
  v.Get()->scode = DISP_E_PARAMNOTFOUND;
  return v;
}

tf::Variant Date(DATE value) {
  tf::Variant v;
  v.Put()->vt = VT_DATE;
  v.Get()->date = value;
  return v;
}

tf::Variant TextRef(BSTR* target) {
  tf::Variant v;
  // By-reference variants do not own their target. The caller keeps it alive and takes charge of
  // anything the callee writes into it.
  v.Put()->vt = VT_BYREF | VT_BSTR;
  v.Get()->pbstrVal = target;
  return v;
}

tf::Variant LongRef(LONG* target) {
  tf::Variant v;
  v.Put()->vt = VT_BYREF | VT_I4;
  v.Get()->plVal = target;
  return v;
}

tf::Variant DateRef(DATE* target) {
  tf::Variant v;
  v.Put()->vt = VT_BYREF | VT_DATE;
  v.Get()->pdate = target;
  return v;
}

}  // namespace tfs::engineering_test
