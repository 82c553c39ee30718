// GUIDs: the identifiers of classes and interfaces, parsed and formatted in
// the braced form "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "tfplatform/com/types.h"
#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

// NOLINTBEGIN(readability-identifier-naming): the runtime's documented names
struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];

  friend constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.Data4[i] != b.Data4[i]) return false;
    return true;
  }
};

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using LPCLSID = CLSID*;

constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
constexpr GUID IID_NULL = GUID_NULL;
constexpr GUID CLSID_NULL = GUID_NULL;

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }
// NOLINTEND(readability-identifier-naming)

namespace tf {

namespace detail {
constexpr int HexDigit(char c) {
  return c >= '0' && c <= '9'   ? c - '0'
         : c >= 'a' && c <= 'f' ? c - 'a' + 10
         : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                : -1;
}
}  // namespace detail

// Parses "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", with or without the braces.
// Returns false on any other text. Usable at compile time.
template <typename Char>
constexpr bool ParseGuid(const Char* text, std::size_t length, GUID& out) {
  if (length == 38) {
    if (text[0] != '{' || text[37] != '}') return false;
    ++text;
    length = 36;
  }
  if (length != 36) return false;
  constexpr int kDashes[] = {8, 13, 18, 23};
  for (int d : kDashes)
    if (text[d] != '-') return false;
  std::uint8_t bytes[16] = {};
  int b = 0;
  for (std::size_t i = 0; i < 36;) {
    if (text[i] == '-') {
      ++i;
      continue;
    }
    const auto hi = static_cast<char>(text[i]) == text[i] ? detail::HexDigit(static_cast<char>(text[i])) : -1;
    const auto lo =
        static_cast<char>(text[i + 1]) == text[i + 1] ? detail::HexDigit(static_cast<char>(text[i + 1])) : -1;
    if (hi < 0 || lo < 0) return false;
    bytes[b++] = static_cast<std::uint8_t>(hi * 16 + lo);
    i += 2;
  }
  out.Data1 =
      (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) | bytes[3];
  out.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
  out.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) out.Data4[i] = bytes[8 + i];
  return true;
}

// A GUID from a literal, checked at compile time when used in a constant expression.
consteval GUID MakeGuid(const char (&text)[37]) {
  GUID g{};
  if (!ParseGuid(text, 36, g)) throw "malformed GUID literal";
  return g;
}

// The interface identifier of an interface type. Each interface declares its
// identifier with TF_DECLARE_INTERFACE_ID next to its declaration.
template <typename Interface>
struct InterfaceId;

template <typename Interface>
constexpr const IID& IidOf() {
  return InterfaceId<Interface>::value;
}

}  // namespace tf

// NOLINTBEGIN(readability-identifier-naming): the runtime's documented names
// __uuidof is a reserved name that a compiler may provide itself, so it is
// defined only for an includer that asks for it; tf::IidOf is the portable name.
#if defined(TF_DEFINE_UUIDOF) && !defined(__uuidof)
#define __uuidof(Interface) (::tf::IidOf<Interface>())
#endif

// Declares IID_<Interface> and makes `tf::IidOf<Interface>()` name it.
#define TF_DECLARE_INTERFACE_ID(Interface, text)               \
  inline constexpr IID IID_##Interface = ::tf::MakeGuid(text); \
  template <>                                                  \
  struct tf::InterfaceId<Interface> {                          \
    static constexpr const IID& value = IID_##Interface;       \
  };

// Formats a GUID in the braced upper-case form into `buffer`, which must hold
// at least `length` characters; returns the characters written with the
// terminating zero, or 0 when the buffer is too small.
extern "C" int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int length);
// Parses the braced form. CLSIDFromString also accepts a ProgID registered in
// the registry (that part lives with activation).
extern "C" HRESULT IIDFromString(LPCOLESTR text, IID* out);
// NOLINTEND(readability-identifier-naming)

namespace tf {
// The braced upper-case form as narrow text, for registry keys and messages.
std::string GuidToString(REFGUID guid);
bool GuidFromString(const std::string& text, GUID& out);
}  // namespace tf

template <>
struct std::hash<GUID> {
  std::size_t operator()(const GUID& g) const noexcept {
    std::size_t h = g.Data1 ^ (std::size_t{g.Data2} << 32) ^ (std::size_t{g.Data3} << 48);
    for (int i = 0; i < 8; ++i) h = h * 131 + g.Data4[i];
    return h;
  }
};

TFPLATFORM_EXPORTS_END
