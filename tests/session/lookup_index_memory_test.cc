// The memory the lookup index holds, measured by counting every allocation
// of this program, against the bound it must keep: 1.5 times the bytes of
// its texts plus 16 bytes an entry.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "session/lookup_index.h"
#include "tfplatform/com/status.h"

namespace {

// Bytes allocated through operator new and not yet freed. Each block carries
// its size in a header in front of it.
std::size_t live_bytes = 0;
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* CountedAllocate(std::size_t size) noexcept {
  void* block = std::malloc(size + kHeader);
  if (block == nullptr) return nullptr;
  *static_cast<std::size_t*>(block) = size;
  live_bytes += size;
  return static_cast<char*>(block) + kHeader;
}

void CountedFree(void* p) noexcept {
  if (p == nullptr) return;
  void* block = static_cast<char*>(p) - kHeader;
  live_bytes -= *static_cast<std::size_t*>(block);
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = CountedAllocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = CountedAllocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocate(size); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, std::size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { CountedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { CountedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { CountedFree(p); }

namespace tfs {
namespace {

struct GeneratedRow {
  std::string element;
  std::string runtime;
};

// Rows shaped like a generated tag file's: plain symbols and block members a
// few levels deep, in the order the generator writes them, some names outside
// ASCII and some in lower case.
std::vector<GeneratedRow> GenerateRows(int count) {
  std::vector<GeneratedRow> rows;
  rows.reserve(count);
  char element[160];
  char runtime[160];
  for (int i = 0; i < count; ++i) {
    const int resource = i / 25000;
    if (i % 5 == 0) {
      std::snprintf(element, sizeof element, "Plc%d\\Symbol_%05d%s", resource, i, i % 15 == 0 ? "_Größe" : "");
      std::snprintf(runtime, sizeof runtime, "_M%d.%d{accessrights:=RW|band:=0.000000e+00,1.000000e+02}", i, i % 8);
    } else {
      std::snprintf(element, sizeof element, "Plc%d\\Block%03d\\Struct%02d\\Sub%d\\member_%04d", resource,
                    (i / 1000) % 100, (i % 1000) / 50, (i / 10) % 5, i % 1000);
      std::snprintf(runtime, sizeof runtime, "_DB%d,W%d{accessrights:=R|band:=0.000000e+00,0.000000e+00}",
                    (i / 1000) % 100, (i % 1000) * 2);
    }
    rows.push_back({element, runtime});
  }
  return rows;
}

TEST(LookupIndexMemory, HoldsAtMostOneAndAHalfTimesItsTextsPlusSixteenBytesAnEntry) {
  const std::vector<GeneratedRow> rows = GenerateRows(200'000);
  ServerNamePool pool;
  pool.Intern("@TessaroNET");

  const std::size_t before = live_bytes;
  {
    LookupIndex index(pool);
    for (const GeneratedRow& row : rows) ASSERT_EQ(index.Append(row.element, row.runtime, "@TessaroNET"), S_OK);
    index.Finish();
    const std::size_t held = live_bytes - before;

    EXPECT_EQ(index.size(), rows.size());
    EXPECT_EQ(held, index.HeldBytes());
    const double bound = 1.5 * static_cast<double>(index.TextBytes()) + 16.0 * static_cast<double>(index.size());
    EXPECT_LE(static_cast<double>(held), bound)
        << "held " << held << ", texts " << index.TextBytes() << ", entries " << index.size();

    index.Clear();
    EXPECT_EQ(live_bytes, before);
  }
  EXPECT_EQ(live_bytes, before);
}

}  // namespace

}  // namespace tfs
