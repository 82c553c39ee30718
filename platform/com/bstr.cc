#include "tfplatform/com/bstr.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>

namespace {

// Layout of one allocation: [32-bit byte length][characters...][zero OLECHAR].
// The length prefix sits right before the characters, as callers may read it.
constexpr std::size_t kPrefix = sizeof(OLECHAR) >= sizeof(std::uint32_t) ? sizeof(OLECHAR) : sizeof(std::uint32_t);

std::uint32_t* PrefixOf(BSTR text) {
  return reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(text) - sizeof(std::uint32_t));
}

void* BlockOf(BSTR text) { return reinterpret_cast<char*>(text) - kPrefix; }

BSTR AllocateBytes(const void* source, std::size_t byte_length) {
  if (byte_length > std::numeric_limits<std::uint32_t>::max() - 2 * kPrefix) return nullptr;
  // Room for the prefix, the bytes, and a whole zero character after them even
  // when the byte length is not a multiple of the character size.
  const std::size_t total = kPrefix + byte_length + 2 * sizeof(OLECHAR);
  auto* block = static_cast<char*>(std::malloc(total));
  if (block == nullptr) return nullptr;
  std::memset(block + kPrefix + byte_length, 0, 2 * sizeof(OLECHAR));
  BSTR text = reinterpret_cast<BSTR>(block + kPrefix);
  *PrefixOf(text) = static_cast<std::uint32_t>(byte_length);
  if (source != nullptr && byte_length > 0) std::memcpy(block + kPrefix, source, byte_length);
  return text;
}

}  // namespace

extern "C" {

BSTR SysAllocString(const OLECHAR* text) {
  if (text == nullptr) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(std::wcslen(text)));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  const std::size_t bytes = std::size_t{length} * sizeof(OLECHAR);
  if (bytes / sizeof(OLECHAR) != length) return nullptr;
  BSTR result = AllocateBytes(nullptr, bytes);
  if (result == nullptr) return nullptr;
  // Without a source the characters are left for the caller to fill; clear
  // them so that no uninitialised memory is ever read through the text.
  if (text != nullptr)
    std::memcpy(result, text, bytes);
  else
    std::memset(result, 0, bytes);
  return result;
}

BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length) {
  BSTR result = AllocateBytes(bytes, length);
  if (result != nullptr && bytes == nullptr) std::memset(result, 0, length);
  return result;
}

UINT SysStringLen(BSTR text) { return text == nullptr ? 0 : *PrefixOf(text) / sizeof(OLECHAR); }

UINT SysStringByteLen(BSTR text) { return text == nullptr ? 0 : *PrefixOf(text); }

void SysFreeString(BSTR text) {
  if (text != nullptr) std::free(BlockOf(text));
}

INT SysReAllocStringLen(BSTR* text, const OLECHAR* source, UINT length) {
  if (text == nullptr) return FALSE;
  // The source may point into the old text: copy before freeing.
  BSTR fresh = SysAllocStringLen(source, length);
  if (fresh == nullptr) return FALSE;
  SysFreeString(*text);
  *text = fresh;
  return TRUE;
}

INT SysReAllocString(BSTR* text, const OLECHAR* source) {
  if (text == nullptr) return FALSE;
  if (source == nullptr) {
    SysFreeString(*text);
    *text = nullptr;
    return TRUE;
  }
  return SysReAllocStringLen(text, source, static_cast<UINT>(std::wcslen(source)));
}

}  // extern "C"
