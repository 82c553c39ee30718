// tf::Variant: owns one VARIANT and clears it on destruction.
#pragma once

#include <string_view>
#include <utility>

#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/com/variant.h"
#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

struct IDispatch;

namespace tf {

class Variant {
 public:
  // Empty.
  Variant() { VariantInit(&v_); }
  explicit Variant(LONG value);
  explicit Variant(double value);
  // VT_BOOL: VARIANT_TRUE or VARIANT_FALSE.
  explicit Variant(bool value);
  // A text variant holding a copy; a null text stays a null BSTR.
  explicit Variant(const OLECHAR* text);
  explicit Variant(std::wstring_view text);
  // Takes the text over (null stays null).
  explicit Variant(Bstr&& text);
  static Variant FromUtf8(std::string_view text);
  // An interface variant; a reference is added (null is held as null).
  explicit Variant(IUnknown* object);
  explicit Variant(IDispatch* object);
  // VT_ARRAY | the array's element type; takes the array over. A null array
  // gives an empty variant.
  explicit Variant(SafeArray&& array);
  // A deep copy of a VARIANT (VariantCopy); empty when the copy fails.
  static Variant CopyOf(const VARIANT& source);
  // Takes a VARIANT over; `source` is left empty.
  static Variant Adopt(VARIANT& source);

  // VariantCopy; the copy is empty when copying fails (memory, a bad type).
  Variant(const Variant& other);
  Variant& operator=(const Variant& other);
  Variant(Variant&& other) noexcept : v_(other.v_) { VariantInit(&other.v_); }
  Variant& operator=(Variant&& other) noexcept;
  ~Variant() { VariantClear(&v_); }

  VARTYPE Type() const { return v_.vt; }
  const VARIANT* Get() const { return &v_; }
  VARIANT* Get() { return &v_; }
  const VARIANT& operator*() const { return v_; }
  const VARIANT* operator->() const { return &v_; }

  // Clears and returns the variant, for an out-parameter.
  VARIANT* Put() {
    Clear();
    return &v_;
  }
  HRESULT Clear() { return VariantClear(&v_); }
  // Moves the value into *out, which is overwritten (not cleared: an
  // out-parameter); this variant is left empty. E_POINTER for a null out.
  HRESULT Detach(VARIANT* out);
  // A deep copy into *out, which is overwritten.
  HRESULT CopyTo(VARIANT* out) const;
  // VariantChangeType in place; the value is unchanged on failure.
  HRESULT ChangeType(VARTYPE vt, USHORT flags = 0) { return VariantChangeType(&v_, &v_, flags, vt); }

 private:
  VARIANT v_;
};

}  // namespace tf

TFPLATFORM_EXPORTS_END
