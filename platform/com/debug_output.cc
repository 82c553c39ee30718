#include "tfplatform/com/debug_output.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tfplatform/com/text.h"

namespace {

bool Enabled() {
  // Read each time: tests switch it on and off.
  const char* value = std::getenv("TFSERVER_DEBUG_OUTPUT");
  return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

void Write(const std::string& text) {
  // One write call, so lines of several threads do not interleave.
  ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
  (void)ignored;
}

}  // namespace

extern "C" void OutputDebugStringA(LPCSTR text) {
  if (text != nullptr && Enabled()) Write(text);
}

extern "C" void OutputDebugStringW(LPCWSTR text) {
  if (text != nullptr && Enabled()) Write(tf::WideToUtf8(text));
}
