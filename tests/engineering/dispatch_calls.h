// Driving an object only through IDispatch, as a script engine does: every
// name looked up with GetIDsOfNames, every call made with Invoke.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tfplatform/com/com_ptr.h"
#include "tfplatform/com/dispatch.h"
#include "tfplatform/com/unique_variant.h"

namespace tfs::engineering_test {

// The identifier of `name` on `object`; 12345 when it has none.
DISPID IdOf(IDispatch* object, const wchar_t* name);

struct Outcome {
  HRESULT status = E_UNEXPECTED;
  tf::Variant result;
  UINT arg_error = 99;
};

// Invokes member `id` with `args` given first to last (they travel last
// first); a put's value is named as such.
Outcome InvokeId(IDispatch* object, DISPID id, WORD flags, const std::vector<tf::Variant>& args = {});
Outcome Call(IDispatch* object, const wchar_t* name, const std::vector<tf::Variant>& args = {});
Outcome Get(IDispatch* object, const wchar_t* name, const std::vector<tf::Variant>& args = {});
HRESULT Put(IDispatch* object, const wchar_t* name, tf::Variant value);

// The object a call handed out, or null (with a test failure) when it handed
// out none.
tf::ComPtr<IDispatch> ObjectOf(const Outcome& outcome);
// The text a call answered, or "<failed>" / "<not a text>".
std::string TextOf(const Outcome& outcome);

// An optional argument left out.
tf::Variant Missing();
tf::Variant Date(DATE value);
// By-reference arguments pointing at `target`.
tf::Variant TextRef(BSTR* target);
tf::Variant LongRef(LONG* target);
tf::Variant DateRef(DATE* target);

}  // namespace tfs::engineering_test
