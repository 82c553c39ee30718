/*
 * Converts between UTF-8, wide text and BSTRs, and upper-cases text. Bad UTF-8 survives a round
 * trip: Utf8ToWide turns each byte that starts no valid sequence into 0xDC00 plus the byte, and
 * WideToUtf8 turns 0xDC80..0xDCFF back into those bytes. Other surrogates, and values past
 * 0x10FFFF, become U+FFFD. Upper-casing uses a C.UTF-8 locale made once, or the C locale when that
 * is missing.
 */
#include "tfplatform/com/text.h"

#include <locale.h>

#include <clocale>
#include <cwctype>

#include "tfplatform/com/bstr.h"
#include "tfplatform/text/ascii.h"
#include "tfplatform/text/utf8.h"

namespace tf {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;
constexpr wchar_t kEscapeBase = 0xDC00;

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 if invalid.
std::size_t DecodeOne(std::string_view text, std::size_t i, char32_t& out) {
  const text::Utf8Sequence sequence = text::DecodeUtf8(text.substr(i));
  out = sequence.code;
  return sequence.length;
}

locale_t Utf8Locale() {
  // Made once and kept for the life of the process.
  static const locale_t kLocale = [] {
    locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return made != static_cast<locale_t>(0) ? made : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  }();
  return kLocale;
}

}  // namespace

std::wstring Utf8ToWide(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t c;
    const std::size_t length = DecodeOne(text, i, c);
    if (length == 0) {
      // Example: a lone 0xC3 byte becomes 0xDCC3, which WideToUtf8 writes back as 0xC3.
      out += static_cast<wchar_t>(kEscapeBase + static_cast<unsigned char>(text[i]));
      ++i;
    } else {
      out += static_cast<wchar_t>(c);
      i += length;
    }
  }
  return out;
}

std::string WideToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t w : text) {
    const auto c = static_cast<char32_t>(w);
    // Only 0xDC80..0xDCFF are escaped bytes; 0xDC00..0xDC7F fall to the replacement below.
    if (c >= 0xDC80 && c <= 0xDCFF)
      out += static_cast<char>(c - kEscapeBase);
    else if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
      text::AppendUtf8(out, kReplacement);
    else
      text::AppendUtf8(out, c);
  }
  return out;
}

std::string BstrToUtf8(BSTR text) {
  if (text == nullptr) return {};
  return WideToUtf8(std::wstring_view(text, SysStringLen(text)));
}

BSTR Utf8ToBstr(std::string_view text) {
  const std::wstring wide = Utf8ToWide(text);
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

wchar_t ToUpper(wchar_t c) {
  if (c >= 0xDC80 && c <= 0xDCFF) return c;  // an escaped raw byte stays as it is
  return static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), Utf8Locale()));
}

std::wstring ToUpper(std::wstring_view text) {
  std::wstring out(text);
  for (wchar_t& c : out) c = ToUpper(c);
  return out;
}

std::string ToUpperUtf8(std::string_view text) {
  // ASCII is by far the common case and needs no decoding.
  if (text::IsAscii(text)) return text::ToAsciiUpper(text);
  return WideToUtf8(ToUpper(Utf8ToWide(text)));
}

std::size_t Utf8PrefixLength(std::string_view text, std::size_t characters) {
  std::size_t i = 0;
  // Counts decoded sequences, with each undecodable byte as one, and returns a byte offset: for
  // "é" (2 bytes) then "a", one character gives 2.
  for (std::size_t n = 0; n < characters && i < text.size(); ++n) {
    char32_t c;
    const std::size_t length = DecodeOne(text, i, c);
    i += length == 0 ? 1 : length;
  }
  return i;
}

std::size_t Utf8Length(std::string_view text) {
  std::size_t n = 0;
  // Same counting as Utf8PrefixLength, over the whole text.
  for (std::size_t i = 0; i < text.size(); ++n) {
    char32_t c;
    const std::size_t length = DecodeOne(text, i, c);
    i += length == 0 ? 1 : length;
  }
  return n;
}

}  // namespace tf
