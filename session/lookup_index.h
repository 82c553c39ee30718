// The in-memory lookup index of an open tag file: upper-cased element name to
// runtime name and server name, answered without touching the database.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "session/server_name_pool.h"
#include "tfplatform/com/types.h"

namespace tfs {

// The server of a runtime name by the distribution table (row k: prefixes[k]
// served by servers[k]): the runtime name loses one leading "_", then the
// first row whose prefix equals its first bytes (case-sensitive, as many bytes
// as the prefix has) gives the server; no such row gives kDefaultServerName.
// An empty prefix claims every runtime name. Rows past the shorter list are
// ignored. The view points into `servers` or at kDefaultServerName.
std::string_view SelectServerName(std::string_view runtime_name, std::span<const std::string> prefixes,
                                  std::span<const std::string> servers) noexcept;

struct LookupMatch {
  std::string_view runtime_name;
  std::string_view server_name;
};

struct LookupEntryView {
  std::string_view element_name;  // upper-cased
  std::string_view runtime_name;
  std::string_view server_name;
};

// Built in two steps: Append every row in the order the engine returns them,
// then Finish, which orders the entries by unsigned byte comparison of their
// keys (as strcmp orders them) and keeps, of several rows with the same key,
// the one appended first. Texts are kept zero-terminated, so each text counts
// up to its first zero byte.
//
// The texts live in two blocks, one of element names (each followed by its
// terminating zero and one byte of ServerNameRef) and one of runtime names.
// A block is a chain of chunks of 1,000,000 bytes, one more whenever the next
// text does not fit (a longer text gets a chunk of its own, rounded up to whole
// 1,000,000 bytes); chunks never move. An entry is two 32-bit references into
// the blocks: chunk number in the high 12 bits, offset in the low 20.
//
// Server names are references into a server-name pool, which must outlive the
// index's use (the module's pool by default).
class LookupIndex {
 public:
  explicit LookupIndex(ServerNamePool& pool = ModuleServerNamePool()) noexcept : pool_(&pool) {}
  // A moved-from index is empty and usable.
  LookupIndex(LookupIndex&& other) noexcept;
  LookupIndex& operator=(LookupIndex&& other) noexcept;

  // Adds one row: the element name is upper-cased here (tf::ToUpperUtf8), the
  // runtime name kept as it is, the server name pooled. Returns S_OK, or
  // E_OUTOFMEMORY when memory (or the 4 GB a block can address) runs out; the
  // index stays usable with the rows before. The row is found only after the
  // next Finish.
  HRESULT Append(std::string_view element_name, std::string_view runtime_name, std::string_view server_name) noexcept;

  // Orders every row appended so far and drops the later duplicates.
  void Finish() noexcept;

  // The entry of an upper-cased key (cut at a zero byte, as a C string). Never
  // allocates. The views stay valid until Clear or the index's destruction
  // (texts never move, also when the index is moved), the server name until
  // the pool is cleared.
  std::optional<LookupMatch> Find(std::string_view upper_key) const noexcept;

  // Find for each key in turn; results[i] answers keys[i] (up to the shorter
  // span). Returns how many were found.
  std::size_t FindAll(std::span<const std::string_view> upper_keys,
                      std::span<std::optional<LookupMatch>> results) const noexcept;

  // The entries in key order, 0 <= i < size().
  std::size_t size() const noexcept { return sorted_; }
  bool empty() const noexcept { return sorted_ == 0; }
  LookupEntryView At(std::size_t i) const noexcept;

  // Empties the index and frees its text storage.
  void Clear() noexcept;

  // Bytes allocated for the index: the chunks of both blocks, the entry array
  // and the chunk lists.
  std::size_t HeldBytes() const noexcept;
  // Bytes of the texts appended (element names as upper-cased, without
  // terminators), duplicates included: the measure that HeldBytes answers to.
  std::size_t TextBytes() const noexcept { return text_bytes_; }

 private:
  // 32-bit reference into a block: chunk number << kOffsetBits | offset.
  using Ref = std::uint32_t;

  class TextBlock {
   public:
    static constexpr std::size_t kChunkBytes = 1'000'000;

    TextBlock() = default;
    TextBlock(TextBlock&& other) noexcept { *this = std::move(other); }
    TextBlock& operator=(TextBlock&& other) noexcept;

    // Room for `bytes` bytes that never moves; null when memory or the
    // addressable chunks run out.
    char* Reserve(std::size_t bytes, Ref& ref) noexcept;
    const char* At(Ref ref) const noexcept { return chunks_[ref >> kOffsetBits].get() + (ref & kOffsetMask); }
    void Clear() noexcept;
    std::size_t HeldBytes() const noexcept { return held_ + chunks_.capacity() * sizeof(chunks_[0]); }

   private:
    std::vector<std::unique_ptr<char[]>> chunks_;
    std::size_t used_ = 0;      // bytes used in the last chunk
    std::size_t capacity_ = 0;  // bytes of the last chunk
    std::size_t held_ = 0;      // bytes of all chunks
  };

  struct Entry {
    Ref element;  // upper-cased name, its zero, its ServerNameRef
    Ref runtime;
  };

  static constexpr unsigned kOffsetBits = 20;
  static constexpr Ref kOffsetMask = (Ref{1} << kOffsetBits) - 1;
  static_assert(TextBlock::kChunkBytes <= kOffsetMask, "a chunk offset must fit in the offset bits");

  ServerNamePool* pool_;
  TextBlock elements_;
  TextBlock runtimes_;
  std::vector<Entry> entries_;
  std::size_t sorted_ = 0;  // entries_[0, sorted_) are ordered, unique and searchable
  std::size_t text_bytes_ = 0;
};

}  // namespace tfs
