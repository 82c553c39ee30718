/*
 * Task memory on the C heap: allocate, reallocate and free wrap malloc, realloc and free.
 * TaskMemStrDup copies wide text into such memory, to be freed with CoTaskMemFree.
 */
#include "tfplatform/com/task_mem.h"

#include <cstdlib>
#include <cwchar>

// A request for 0 bytes asks for 1, so success gives a distinct pointer.
extern "C" void* CoTaskMemAlloc(std::size_t cb) { return std::malloc(cb == 0 ? 1 : cb); }

// A request of 0 bytes frees pv and gives null.
extern "C" void* CoTaskMemRealloc(void* pv, std::size_t cb) {
  if (cb == 0 && pv != nullptr) {
    std::free(pv);
    return nullptr;
  }
  return std::realloc(pv, cb == 0 ? 1 : cb);
}

extern "C" void CoTaskMemFree(void* pv) { std::free(pv); }

namespace tf {

LPOLESTR TaskMemStrDup(const wchar_t* text, std::size_t length) {
  auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((length + 1) * sizeof(wchar_t)));
  if (copy == nullptr) return nullptr;
  // With length 0 the text is not read and the result is empty.
  if (length != 0) std::wmemcpy(copy, text, length);
  copy[length] = L'\0';
  return copy;
}

}  // namespace tf
