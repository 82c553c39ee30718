// The generator's source of pseudo-random numbers: splitmix64, fixed by its
// algorithm so that a seed gives the same numbers with every compiler and
// standard library (the standard distributions do not promise that).
#pragma once

#include <cstdint>

namespace dataset::detail {

class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // A number from 0 to n - 1 (n > 0). The modulo bias is irrelevant here and
  // keeps the result a plain function of the seed.
  long Below(long n) { return static_cast<long>(Next() % static_cast<std::uint64_t>(n)); }

  // True in `percent` cases out of 100.
  bool Percent(long percent) { return Below(100) < percent; }

 private:
  std::uint64_t state_;
};

// A seed for one part of the data set (a resource's symbol, a block), so that
// each part can be made on its own and comes out the same.
inline std::uint64_t PartSeed(std::uint64_t seed, std::uint64_t kind, std::uint64_t resource, std::uint64_t index) {
  SplitMix64 mix(seed ^ (kind << 56) ^ (resource << 40) ^ index);
  mix.Next();
  return mix.Next();
}

}  // namespace dataset::detail
