#include "registry_tree.h"

#include "tfplatform/com/text.h"

namespace tf::registry {
namespace {

constexpr char kSeparator = '\x01';
// Sorts after every folded path that continues a given one with kSeparator,
// and before any that continues it with a name character.
constexpr char kPastSubtree = '\x02';

}  // namespace

std::string FoldName(std::string_view name) {
  bool ascii = true;
  for (const char c : name) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (!ascii) return ToUpperUtf8(name);
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return folded;
}

bool IsValidKeyName(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || c == '\\') return false;
  }
  return true;
}

void EndTextAtZero(Value& value) {
  if (value.type != REG_SZ && value.type != REG_EXPAND_SZ) return;
  const std::size_t zero = value.data.find('\0');
  if (zero != std::string::npos) value.data.resize(zero);
}

std::string_view KeyRecord::Name() const {
  const std::size_t slash = path.rfind('\\');
  return slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
}

Tree::Tree() {
  bool created;
  for (const std::string_view root : {kLocalMachine, kClassesRoot}) {
    const std::string name(root);
    Create(std::span<const std::string>(&name, 1), created);
  }
}

std::string Tree::FoldedPath(std::span<const std::string> components) {
  std::string folded;
  for (const std::string& component : components) {
    if (!folded.empty()) folded += kSeparator;
    folded += FoldName(component);
  }
  return folded;
}

const KeyRecord* Tree::Find(const std::string& folded) const {
  const auto it = keys_.find(folded);
  return it == keys_.end() ? nullptr : &it->second;
}

KeyRecord* Tree::Find(const std::string& folded) {
  const auto it = keys_.find(folded);
  return it == keys_.end() ? nullptr : &it->second;
}

KeyRecord& Tree::Create(std::span<const std::string> components, bool& created) {
  created = false;
  std::string folded;
  KeyRecord* key = nullptr;
  for (const std::string& component : components) {
    const std::string parent_path = key ? key->path : std::string();
    if (!folded.empty()) folded += kSeparator;
    folded += FoldName(component);
    auto [it, inserted] = keys_.try_emplace(folded);
    if (inserted) {
      it->second.path = parent_path.empty() ? component : parent_path + '\\' + component;
      created = true;
    }
    key = &it->second;
  }
  return *key;
}

bool Tree::HasSubkeys(const std::string& folded) const {
  const auto it = keys_.lower_bound(folded + kSeparator);
  return it != keys_.end() && it->first.starts_with(folded + kSeparator);
}

const KeyRecord* Tree::Subkey(const std::string& folded, std::size_t index) const {
  const std::string prefix = folded + kSeparator;
  auto it = keys_.lower_bound(prefix);
  // Each step lands on the next direct subkey and skips its subtree.
  while (it != keys_.end() && it->first.starts_with(prefix)) {
    if (index == 0) return &it->second;
    --index;
    it = keys_.lower_bound(it->first + kPastSubtree);
  }
  return nullptr;
}

void Tree::Erase(const std::string& folded, bool keep_key) {
  const auto first = keys_.lower_bound(folded + kSeparator);
  const auto last = keys_.lower_bound(folded + kPastSubtree);
  keys_.erase(first, last);
  if (keep_key) {
    if (KeyRecord* key = Find(folded)) key->values.clear();
  } else {
    keys_.erase(folded);
  }
}

}  // namespace tf::registry
