#include "tools/mapping/number_text.h"

#include <array>
#include <charconv>
#include <cmath>

namespace mapping {

std::string ShortestNumberText(double value) {
  if (value == 0 && std::signbit(value)) return "-0.0";
  // The longest shortest form of a double ("-2.2250738585072014e-308") fits.
  std::array<char, 32> buffer{};
  const std::to_chars_result result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

}  // namespace mapping
