/*
 * Converts GUIDs to and from their 38-character braced text, both for the library's own callers
 * and for the StringFromGUID2 and IIDFromString entry points. Formatting always goes through
 * GuidToString, and parsing of narrow and wide text goes through ParseGuid.
 */
#include "tfplatform/com/guid.h"

#include <cstdio>
#include <cwchar>

#include "tfplatform/com/status.h"

namespace tf {

std::string GuidToString(REFGUID g) {
  // Room for the 38 characters of {8-4-4-4-12} (1+8+1+4+1+4+1+4+1+12+1) plus the terminator.
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

bool GuidFromString(const std::string& text, GUID& out) {
  // Only the braced form: registry keys and display names always carry the braces.
  return text.size() == 38 && ParseGuid(text.data(), text.size(), out);
}

}  // namespace tf

extern "C" int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int length) {
  // The buffer needs 39 wide characters; on success the return is 39, which counts the terminator.
  if (buffer == nullptr || length < 39) return 0;
  const std::string text = tf::GuidToString(guid);
  for (std::size_t i = 0; i < text.size(); ++i) buffer[i] = static_cast<wchar_t>(text[i]);
  buffer[text.size()] = L'\0';
  return static_cast<int>(text.size() + 1);
}

extern "C" HRESULT IIDFromString(LPCOLESTR text, IID* out) {
  if (out == nullptr) return E_INVALIDARG;
  // Null text is read as the null IID and succeeds.
  if (text == nullptr) {
    *out = IID_NULL;
    return S_OK;
  }
  const std::size_t length = std::wcslen(text);
  if (length != 38 || !tf::ParseGuid(text, length, *out)) return CO_E_IIDSTRING;
  return S_OK;
}
