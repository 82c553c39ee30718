#include "session/lookup_index.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "tfplatform/com/status.h"
#include "tfplatform/com/text.h"
#include "tfplatform/text/ascii.h"

namespace tfs {

namespace {

// A text as the C string it is stored as: up to its first zero byte.
std::string_view AsCString(std::string_view text) noexcept {
  const void* zero = std::memchr(text.data(), '\0', text.size());
  return zero == nullptr ? text : text.substr(0, static_cast<const char*>(zero) - text.data());
}

// strcmp's order between a stored key and a key without zero bytes.
int CompareKey(const char* stored, std::string_view key) noexcept {
  const int c = std::strncmp(stored, key.data(), key.size());
  if (c != 0) return c;
  // The first key.size() bytes of stored are key's, none of them zero, so
  // stored[key.size()] is at most its terminator.
  return stored[key.size()] == '\0' ? 0 : 1;
}

}  // namespace

std::string_view SelectServerName(std::string_view runtime_name, std::span<const std::string> prefixes,
                                  std::span<const std::string> servers) noexcept {
  std::string_view s = runtime_name;
  if (!s.empty() && s.front() == '_') s.remove_prefix(1);
  const std::size_t rows = std::min(prefixes.size(), servers.size());
  for (std::size_t k = 0; k < rows; ++k)
    if (s.starts_with(prefixes[k])) return servers[k];
  return kDefaultServerName;
}

char* LookupIndex::TextBlock::Reserve(std::size_t bytes, Ref& ref) noexcept {
  static constexpr std::size_t kMaxChunks = std::size_t{1} << (32 - kOffsetBits);
  if (chunks_.empty() || used_ >= kChunkBytes || bytes > capacity_ - used_) {
    // A text starts at an offset below kChunkBytes, so that it fits the offset
    // bits; a text longer than a chunk fills a chunk of its own.
    if (chunks_.size() >= kMaxChunks || bytes > kMaxChunks * kChunkBytes) return nullptr;
    const std::size_t size = std::max(kChunkBytes, (bytes + kChunkBytes - 1) / kChunkBytes * kChunkBytes);
    try {
      chunks_.reserve(chunks_.size() + 1);
    } catch (...) {
      return nullptr;
    }
    // Left uninitialised: every byte handed out is written before it is read.
    char* chunk = new (std::nothrow) char[size];
    if (chunk == nullptr) return nullptr;
    chunks_.emplace_back(chunk);
    used_ = 0;
    capacity_ = size;
    held_ += size;
  }
  ref = static_cast<Ref>(((chunks_.size() - 1) << kOffsetBits) | used_);
  char* room = chunks_.back().get() + used_;
  used_ += bytes;
  return room;
}

LookupIndex::TextBlock& LookupIndex::TextBlock::operator=(TextBlock&& other) noexcept {
  if (this != &other) {
    chunks_ = std::move(other.chunks_);
    other.chunks_.clear();
    used_ = std::exchange(other.used_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    held_ = std::exchange(other.held_, 0);
  }
  return *this;
}

void LookupIndex::TextBlock::Clear() noexcept {
  std::vector<std::unique_ptr<char[]>>().swap(chunks_);
  used_ = capacity_ = held_ = 0;
}

LookupIndex::LookupIndex(LookupIndex&& other) noexcept : pool_(other.pool_) { *this = std::move(other); }

LookupIndex& LookupIndex::operator=(LookupIndex&& other) noexcept {
  if (this != &other) {
    pool_ = other.pool_;
    elements_ = std::move(other.elements_);
    runtimes_ = std::move(other.runtimes_);
    entries_ = std::move(other.entries_);
    other.entries_.clear();
    sorted_ = std::exchange(other.sorted_, 0);
    text_bytes_ = std::exchange(other.text_bytes_, 0);
  }
  return *this;
}

HRESULT LookupIndex::Append(std::string_view element_name, std::string_view runtime_name,
                            std::string_view server_name) noexcept {
  element_name = AsCString(element_name);
  runtime_name = AsCString(runtime_name);
  try {
    // Only names outside ASCII pay for the general upper-casing and its copy;
    // ASCII is upper-cased while it is copied into the block, byte for byte as
    // tf::ToUpperUtf8 does it.
    const bool ascii = tf::text::IsAscii(element_name);
    std::string upper_copy;
    std::string_view upper = element_name;
    if (!ascii) {
      upper_copy = tf::ToUpperUtf8(element_name);
      upper = AsCString(upper_copy);
    }
    const ServerNameRef server = pool_->Intern(server_name);
    if (entries_.size() == entries_.capacity()) entries_.reserve(std::max<std::size_t>(1024, entries_.size() * 2));

    Ref element_ref;
    Ref runtime_ref;
    char* element = elements_.Reserve(upper.size() + 2, element_ref);
    if (element == nullptr) return E_OUTOFMEMORY;
    char* runtime = runtimes_.Reserve(runtime_name.size() + 1, runtime_ref);
    if (runtime == nullptr) return E_OUTOFMEMORY;

    if (ascii) {
      for (std::size_t i = 0; i < upper.size(); ++i) element[i] = tf::text::AsciiUpper(upper[i]);
    } else {
      std::memcpy(element, upper.data(), upper.size());
    }
    element[upper.size()] = '\0';
    element[upper.size() + 1] = static_cast<char>(server);
    std::memcpy(runtime, runtime_name.data(), runtime_name.size());
    runtime[runtime_name.size()] = '\0';

    entries_.push_back(Entry{element_ref, runtime_ref});  // capacity reserved above: cannot throw
    text_bytes_ += upper.size() + runtime_name.size();
    return S_OK;
  } catch (...) {
    // Only allocations throw here.
    return E_OUTOFMEMORY;
  }
}

void LookupIndex::Finish() noexcept {
  // References grow in append order, so among equal keys the smaller
  // reference is the row appended first: it sorts first and unique keeps it.
  std::sort(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) {
    const int c = std::strcmp(elements_.At(a.element), elements_.At(b.element));
    return c < 0 || (c == 0 && a.element < b.element);
  });
  const auto end = std::unique(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) {
    return std::strcmp(elements_.At(a.element), elements_.At(b.element)) == 0;
  });
  entries_.erase(end, entries_.end());
  try {
    entries_.shrink_to_fit();
  } catch (...) {
    // Keeping the spare capacity is harmless.
  }
  sorted_ = entries_.size();
}

std::optional<LookupMatch> LookupIndex::Find(std::string_view upper_key) const noexcept {
  upper_key = AsCString(upper_key);
  const Entry* first = entries_.data();
  std::size_t count = sorted_;
  while (count > 0) {
    const std::size_t half = count / 2;
    if (CompareKey(elements_.At(first[half].element), upper_key) < 0) {
      first += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  if (first == entries_.data() + sorted_) return std::nullopt;
  const char* key = elements_.At(first->element);
  if (CompareKey(key, upper_key) != 0) return std::nullopt;
  const auto server = static_cast<ServerNameRef>(key[upper_key.size() + 1]);
  return LookupMatch{runtimes_.At(first->runtime), pool_->Text(server)};
}

std::size_t LookupIndex::FindAll(std::span<const std::string_view> upper_keys,
                                 std::span<std::optional<LookupMatch>> results) const noexcept {
  const std::size_t n = std::min(upper_keys.size(), results.size());
  std::size_t found = 0;
  for (std::size_t i = 0; i < n; ++i) {
    results[i] = Find(upper_keys[i]);
    if (results[i]) ++found;
  }
  return found;
}

LookupEntryView LookupIndex::At(std::size_t i) const noexcept {
  const std::string_view element = elements_.At(entries_[i].element);
  const auto server = static_cast<ServerNameRef>(element.data()[element.size() + 1]);
  return LookupEntryView{element, runtimes_.At(entries_[i].runtime), pool_->Text(server)};
}

void LookupIndex::Clear() noexcept {
  std::vector<Entry>().swap(entries_);
  elements_.Clear();
  runtimes_.Clear();
  sorted_ = 0;
  text_bytes_ = 0;
}

std::size_t LookupIndex::HeldBytes() const noexcept {
  return elements_.HeldBytes() + runtimes_.HeldBytes() + entries_.capacity() * sizeof(Entry);
}

}  // namespace tfs
