// The part of IDispatch::Invoke that every dispatch table shares: checking
// and converting the arguments, calling the operation, and handing its
// results back.
#include <cstddef>
#include <cstring>

#include "platform/com/variant_internal.h"
#include "tfplatform/com/dispatch_table.h"

namespace tf::dispatch_detail {

namespace {

// What a call keeps of one parameter besides its slot.
struct ParamState {
  bool owned = false;         // the slot's value was made here and is cleared after the call
  bool out = false;           // an out-parameter: the slot receives its value
  VARIANT* target = nullptr;  // the caller's by-reference argument it is written back to
};

bool IsObjectType(VARTYPE vt) { return vt == VT_UNKNOWN || vt == VT_DISPATCH; }

bool IsMissing(const VARIANT* argument) {
  return argument == nullptr || (argument->vt == VT_ERROR && argument->scode == DISP_E_PARAMNOTFOUND);
}

// The zero of a slot's type: a null text, no object, 0; a VARIANT is empty.
void SetZero(VARIANT& value, VARTYPE vt) {
  VariantInit(&value);
  if (vt != VT_VARIANT) value.vt = vt;
}

HRESULT ConversionFailure(HRESULT status) {
  return status == DISP_E_OVERFLOW || status == E_OUTOFMEMORY ? status : DISP_E_TYPEMISMATCH;
}

// `view` (not by reference) into the slot as `vt`. A value of the right type
// is borrowed, not copied, so a null text stays null.
HRESULT ConvertInput(const VARIANT& view, VARTYPE vt, LCID lcid, Slot& slot, ParamState& state) {
  if (vt == VT_VARIANT || view.vt == vt) {
    slot.value = view;
    return S_OK;
  }
  if (IsObjectType(vt) && (view.vt == VT_EMPTY || view.vt == VT_NULL)) {
    SetZero(slot.value, vt);
    return S_OK;
  }
  if (vt == VT_UNKNOWN && view.vt == VT_DISPATCH) {
    // Every IDispatch is an IUnknown: the object is passed as it came.
    slot.value.vt = VT_UNKNOWN;
    slot.value.punkVal = view.pdispVal;
    return S_OK;
  }
  VARIANT converted;
  VariantInit(&converted);
  const HRESULT status = VariantChangeTypeEx(&converted, &view, lcid, 0, vt);
  if (FAILED(status)) return ConversionFailure(status);
  slot.value = converted;
  state.owned = true;
  return S_OK;
}

// An argument left out.
HRESULT DefaultInput(const DispatchDefault& value, VARTYPE vt, bool in_pointer, LCID lcid, Slot& slot,
                     ParamState& state) {
  if (value.vt == VT_ERROR) {
    SetZero(slot.value, vt);
    if (in_pointer) {
      slot.null_pointer = true;
    } else if (vt == VT_VARIANT) {
      slot.value.vt = VT_ERROR;
      slot.value.scode = DISP_E_PARAMNOTFOUND;
    }
    return S_OK;
  }
  VARIANT made;
  VariantInit(&made);
  made.vt = value.vt;
  switch (value.vt) {
    case VT_I4:
      made.lVal = value.integer;
      break;
    case VT_R8:
      made.dblVal = value.real;
      break;
    case VT_BOOL:
      made.boolVal = value.integer != 0 ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    case VT_BSTR:
      made.bstrVal = value.text == nullptr ? nullptr : SysAllocString(value.text);
      if (value.text != nullptr && made.bstrVal == nullptr) return E_OUTOFMEMORY;
      break;
    default:
      made.vt = VT_EMPTY;
      break;
  }
  const HRESULT status = ConvertInput(made, vt, lcid, slot, state);
  if (SUCCEEDED(status) && !state.owned) {
    // The slot holds `made` itself now (or an empty object it does not own).
    state.owned = true;
    return status;
  }
  VariantClear(&made);
  return status;
}

// An out-parameter: the slot starts as the zero of its type, and `argument`
// (when given by reference) is where its value goes.
HRESULT PrepareOut(VARTYPE vt, VARIANT* argument, Slot& slot, ParamState& state) {
  SetZero(slot.value, vt);
  state.out = true;
  if (argument == nullptr || (argument->vt & VT_BYREF) == 0) return S_OK;
  if (argument->byref == nullptr) return DISP_E_TYPEMISMATCH;
  const auto base = static_cast<VARTYPE>(argument->vt & ~VT_BYREF);
  const bool fits =
      base == VT_VARIANT || (vt != VT_VARIANT && (base == vt || (IsObjectType(vt) && IsObjectType(base))));
  if (!fits) return DISP_E_TYPEMISMATCH;
  state.target = argument;
  return S_OK;
}

HRESULT Prepare(const DispatchMemberInfo& member, std::size_t param, VARIANT* argument, LCID lcid, Slot& slot,
                ParamState& state) {
  const VARTYPE vt = member.types[param];
  const bool missing = IsMissing(argument);
  if (missing && !member.IsOptional(param)) return DISP_E_PARAMNOTOPTIONAL;
  if (member.IsOut(param)) return PrepareOut(vt, missing ? nullptr : argument, slot, state);
  if (missing) return DefaultInput(member.DefaultOf(param), vt, member.IsInPointer(param), lcid, slot, state);
  VARIANT view;
  const HRESULT status = com_detail::Dereference(*argument, view);
  if (FAILED(status)) return ConversionFailure(status);
  return ConvertInput(view, vt, lcid, slot, state);
}

// An object handed out travels as VT_DISPATCH when it answers IDispatch.
void PreferDispatch(VARIANT& value) {
  if (value.vt != VT_UNKNOWN || value.punkVal == nullptr) return;
  void* dispatch = nullptr;
  if (FAILED(value.punkVal->QueryInterface(IID_IDispatch, &dispatch)) || dispatch == nullptr) return;
  value.punkVal->Release();
  value.vt = VT_DISPATCH;
  value.pdispVal = static_cast<IDispatch*>(dispatch);
}

// Moves `value` into the caller's by-reference argument, freeing what that
// held; `value` is left empty.
void WriteBack(VARIANT& value, VARIANT& target) {
  const auto base = static_cast<VARTYPE>(target.vt & ~VT_BYREF);
  if (base == VT_VARIANT) {
    if (SUCCEEDED(VariantClear(target.pvarVal))) {
      *target.pvarVal = value;
      VariantInit(&value);
    }
    return;
  }
  // An object asked for as the other of IUnknown and IDispatch: queried for it.
  if (base != value.vt && FAILED(VariantChangeType(&value, &value, 0, base))) {
    VariantClear(&value);
    value.vt = base;
  }
  switch (base) {
    case VT_BSTR:
      SysFreeString(*target.pbstrVal);
      *target.pbstrVal = value.bstrVal;
      break;
    case VT_UNKNOWN:
      if (*target.ppunkVal != nullptr) (*target.ppunkVal)->Release();
      *target.ppunkVal = value.punkVal;
      break;
    case VT_DISPATCH:
      if (*target.ppdispVal != nullptr) (*target.ppdispVal)->Release();
      *target.ppdispVal = value.pdispVal;
      break;
    default:
      std::memcpy(target.byref, &value.llVal, com_detail::ValueSize(base));
      break;
  }
  VariantInit(&value);
}

void ReleaseAll(Slot* slots, const ParamState* states, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (states[i].owned || states[i].out) VariantClear(&slots[i].value);
}

}  // namespace

HRESULT InvokeMember(const DispatchMemberInfo& member, void* object, LCID lcid, DISPPARAMS* params, VARIANT* result,
                     UINT* arg_error, bool* member_called) noexcept {
  if (params == nullptr) return E_POINTER;
  if (params->cNamedArgs != 0) {
    if (member.kind != DispatchKind::kPropertyPut || params->cNamedArgs != 1) return DISP_E_NONAMEDARGS;
    if (params->rgdispidNamedArgs == nullptr) return E_POINTER;
    if (params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) return DISP_E_NONAMEDARGS;
  }
  const std::size_t given = params->cArgs;
  const std::size_t accepted = member.CallerParams();
  std::size_t required = 0;
  for (std::size_t i = 0; i < accepted; ++i)
    if (!member.IsOptional(i)) required = i + 1;
  if (given > accepted || given < required) return DISP_E_BADPARAMCOUNT;
  if (given > 0 && params->rgvarg == nullptr) return E_POINTER;

  Slot slots[kMaxDispatchParams];
  ParamState states[kMaxDispatchParams];
  for (std::size_t i = 0; i < member.param_count; ++i) {
    VariantInit(&slots[i].value);
    slots[i].null_pointer = false;
  }
  HRESULT status = S_OK;
  // Arguments come last first: parameter i is rgvarg[given - 1 - i].
  for (std::size_t i = 0; i < accepted && SUCCEEDED(status); ++i) {
    VARIANT* argument = i < given ? &params->rgvarg[given - 1 - i] : nullptr;
    status = Prepare(member, i, argument, lcid, slots[i], states[i]);
    if (FAILED(status) && argument != nullptr && arg_error != nullptr) *arg_error = static_cast<UINT>(given - 1 - i);
  }
  if (SUCCEEDED(status) && member.has_result)
    status = PrepareOut(member.types[accepted], nullptr, slots[accepted], states[accepted]);
  if (FAILED(status)) {
    ReleaseAll(slots, states, member.param_count);
    return status;
  }

  if (result != nullptr) VariantInit(result);
  if (member_called != nullptr) *member_called = true;
  const HRESULT called = member.call(object, slots);
  if (SUCCEEDED(called)) {
    for (std::size_t i = 0; i < member.param_count; ++i) {
      if (!states[i].out) continue;
      PreferDispatch(slots[i].value);
      if (member.has_result && i == accepted) {
        if (result != nullptr) {
          *result = slots[i].value;
          VariantInit(&slots[i].value);
        }
      } else if (states[i].target != nullptr) {
        WriteBack(slots[i].value, *states[i].target);
      }
    }
  }
  ReleaseAll(slots, states, member.param_count);
  // As the runtime's own dispatch does, a success is S_OK whatever the
  // operation's success code.
  return SUCCEEDED(called) ? S_OK : called;
}

}  // namespace tf::dispatch_detail
