/*
 * Bstr owns one BSTR. Constructors allocate, Adopt takes an existing string without copying,
 * copies duplicate it through Copy, and moves pass ownership through Detach and Reset.
 */
#include "tfplatform/com/unique_bstr.h"

#include <cstdint>

#include "tfplatform/com/text.h"

namespace tf {

Bstr::Bstr(const OLECHAR* text) : text_(SysAllocString(text)) {}

Bstr::Bstr(std::wstring_view text) {
  // A length past what the 32-bit length prefix holds is refused, not cut.
  if (text.size() <= UINT32_MAX) text_ = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

Bstr Bstr::FromUtf8(std::string_view text) { return Adopt(Utf8ToBstr(text)); }

Bstr Bstr::Adopt(BSTR text) {
  Bstr result;
  result.text_ = text;
  return result;
}

Bstr::Bstr(const Bstr& other) : text_(other.Copy()) {}

Bstr& Bstr::operator=(const Bstr& other) {
  // Self-assignment would otherwise be harmless but would allocate a needless copy.
  if (this != &other) Reset(other.Copy());
  return *this;
}

Bstr& Bstr::operator=(Bstr&& other) noexcept {
  if (this != &other) Reset(other.Detach());
  return *this;
}

std::string Bstr::ToUtf8() const { return BstrToUtf8(text_); }

HRESULT Bstr::CopyTo(BSTR* out) const {
  if (out == nullptr) return E_POINTER;
  *out = Copy();
  // An error only when there was text to copy and none came back; a null Bstr copies to null with
  // S_OK.
  return *out == nullptr && text_ != nullptr ? E_OUTOFMEMORY : S_OK;
}

BSTR Bstr::Copy() const {
  if (text_ == nullptr) return nullptr;
  // Copying by byte length keeps embedded nulls and odd byte counts.
  return SysAllocStringByteLen(reinterpret_cast<LPCSTR>(text_), SysStringByteLen(text_));
}

}  // namespace tf
