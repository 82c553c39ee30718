/*
 * Variant owns one VARIANT. Constructors set vt and the matching field, take a reference on
 * interfaces, and take ownership of Bstr and SafeArray arguments. Copies go through VariantCopy,
 * while moves hand the value over and reset the source with VariantInit.
 */
#include "tfplatform/com/unique_variant.h"

#include "tfplatform/com/dispatch.h"
#include "tfplatform/com/text.h"

namespace tf {

Variant::Variant(LONG value) : Variant() {
  v_.vt = VT_I4;
  v_.lVal = value;
}

Variant::Variant(double value) : Variant() {
  v_.vt = VT_R8;
  v_.dblVal = value;
}

Variant::Variant(bool value) : Variant() {
  v_.vt = VT_BOOL;
  v_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

// Goes through Bstr, whose text is then detached into the variant.
Variant::Variant(const OLECHAR* text) : Variant(Bstr(text)) {}

Variant::Variant(std::wstring_view text) : Variant(Bstr(text)) {}

Variant::Variant(Bstr&& text) : Variant() {
  v_.vt = VT_BSTR;
  v_.bstrVal = text.Detach();
}

Variant Variant::FromUtf8(std::string_view text) { return Variant(Bstr::FromUtf8(text)); }

Variant::Variant(IUnknown* object) : Variant() {
  v_.vt = VT_UNKNOWN;
  v_.punkVal = object;
  if (object != nullptr) object->AddRef();
}

Variant::Variant(IDispatch* object) : Variant() {
  v_.vt = VT_DISPATCH;
  v_.pdispVal = object;
  if (object != nullptr) object->AddRef();
}

Variant::Variant(SafeArray&& array) : Variant() {
  VARTYPE vt = VT_EMPTY;
  // A null array, or one whose element type is unknown, leaves the variant empty, and the argument
  // keeps the array.
  if (!array || FAILED(SafeArrayGetVartype(array.Get(), &vt))) return;
  // Example: an array of VT_BSTR gives vt VT_ARRAY|VT_BSTR.
  v_.vt = static_cast<VARTYPE>(VT_ARRAY | vt);
  v_.parray = array.Detach();
}

Variant Variant::CopyOf(const VARIANT& source) {
  Variant result;
  VariantCopy(&result.v_, &source);
  return result;
}

Variant Variant::Adopt(VARIANT& source) {
  Variant result;
  result.v_ = source;
  // The source is reset so only the result owns the value.
  VariantInit(&source);
  return result;
}

Variant::Variant(const Variant& other) : Variant() { VariantCopy(&v_, &other.v_); }

Variant& Variant::operator=(const Variant& other) {
  if (this != &other) {
    // The copy is made before the swap; the old value is cleared when `copy` goes out of scope.
    Variant copy(other);
    std::swap(v_, copy.v_);
  }
  return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
  if (this != &other) {
    VariantClear(&v_);
    v_ = other.v_;
    VariantInit(&other.v_);
  }
  return *this;
}

HRESULT Variant::Detach(VARIANT* out) {
  if (out == nullptr) return E_POINTER;
  *out = v_;
  VariantInit(&v_);
  return S_OK;
}

HRESULT Variant::CopyTo(VARIANT* out) const {
  if (out == nullptr) return E_POINTER;
  // `out` is reset first, so VariantCopy never clears whatever it held before.
  VariantInit(out);
  return VariantCopy(out, &v_);
}

}  // namespace tf
