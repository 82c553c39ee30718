// Conversions between wide texts and the multibyte character set (UTF-8),
// done explicitly so that they never depend on the process locale.
#pragma once

#include <string>
#include <string_view>

#include "tfplatform/com/types.h"
#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

namespace tf {

// Bytes that are not valid UTF-8 are carried as the wide characters
// U+DC80..U+DCFF and written back as the same bytes, so a text read from a
// file survives a round trip through wide text unchanged.
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);
// A BSTR's characters (null gives the empty text).
std::string BstrToUtf8(BSTR text);
// A new BSTR, or null when memory runs out.
BSTR Utf8ToBstr(std::string_view text);

// Upper case by the fixed UTF-8 locale, whatever the host's locale is.
std::wstring ToUpper(std::wstring_view text);
std::string ToUpperUtf8(std::string_view text);
wchar_t ToUpper(wchar_t c);

// The byte length of the first `characters` characters of a UTF-8 text; a
// multibyte sequence is never split.
std::size_t Utf8PrefixLength(std::string_view text, std::size_t characters);
// The number of characters of a UTF-8 text.
std::size_t Utf8Length(std::string_view text);

}  // namespace tf

TFPLATFORM_EXPORTS_END
