// tf::Bstr: owns one BSTR. A null text and an empty one stay distinct: no
// operation here turns one into the other.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "tfplatform/com/bstr.h"
#include "tfplatform/com/status.h"
#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

namespace tf {

class Bstr {
 public:
  // The null text.
  Bstr() = default;
  Bstr(std::nullptr_t) {}
  // A copy of a zero-terminated text; null stays null.
  explicit Bstr(const OLECHAR* text);
  // A copy of the characters (embedded zeros kept); never null unless memory
  // runs out.
  explicit Bstr(std::wstring_view text);
  // From UTF-8 (see text.h for bytes that are not UTF-8); never null unless
  // memory runs out.
  static Bstr FromUtf8(std::string_view text);
  // Takes ownership of a text allocated with SysAlloc*.
  static Bstr Adopt(BSTR text);

  Bstr(const Bstr& other);
  Bstr(Bstr&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
  Bstr& operator=(const Bstr& other);
  Bstr& operator=(Bstr&& other) noexcept;
  ~Bstr() { Reset(); }

  BSTR Get() const { return text_; }
  bool IsNull() const { return text_ == nullptr; }
  // Characters, 0 for null.
  UINT Length() const { return SysStringLen(text_); }
  std::wstring_view View() const { return {text_ == nullptr ? L"" : text_, Length()}; }
  // UTF-8; the null text gives the empty text (check IsNull to tell them apart).
  std::string ToUtf8() const;

  // Hands the text to the caller.
  BSTR Detach() { return std::exchange(text_, nullptr); }
  // Frees the text and returns the slot, for an out-parameter.
  BSTR* Put() {
    Reset();
    return &text_;
  }
  // A new copy for the caller to own (null for null); E_OUTOFMEMORY leaves
  // *out null.
  HRESULT CopyTo(BSTR* out) const;
  // A new copy for the caller, or null (for null, or when memory runs out).
  BSTR Copy() const;
  void Reset(BSTR adopt = nullptr) {
    BSTR old = std::exchange(text_, adopt);
    if (old != adopt) SysFreeString(old);
  }
  void Swap(Bstr& other) noexcept { std::swap(text_, other.text_); }

  // Compares the characters; null equals only null.
  friend bool operator==(const Bstr& a, const Bstr& b) { return a.IsNull() == b.IsNull() && a.View() == b.View(); }

 private:
  BSTR text_ = nullptr;
};

}  // namespace tf

TFPLATFORM_EXPORTS_END
