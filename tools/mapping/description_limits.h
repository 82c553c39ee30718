// What a description may hold beyond the types of its fields, as the readers
// take it and the writers refuse to write anything else.
#pragma once

#include <cstdint>
#include <limits>

namespace mapping {

// Levels of members below a block (its own members are level 1).
inline constexpr int kMaxMemberDepth = 64;
// A member's dimensions; the Bounds table numbers them in one byte.
inline constexpr int kMaxDimensions = 255;
// Bounds are 16-bit numbers in the Bounds table.
inline constexpr int kMinBound = std::numeric_limits<std::int16_t>::min();
inline constexpr int kMaxBound = std::numeric_limits<std::int16_t>::max();
// The byte columns (data type, source, visible, access).
inline constexpr int kMaxByteCode = 255;

inline constexpr bool IsByteCode(long long code) { return code >= 0 && code <= kMaxByteCode; }
inline constexpr bool IsBound(long long bound) { return bound >= kMinBound && bound <= kMaxBound; }

}  // namespace mapping
