/*
 * Keeps the registry as a tree of KeyRecords hung under a nameless top key, each subkey map keyed
 * by folded name so that lookups ignore case. Create walks a list of raw names and builds whatever
 * is missing. Find, HasSubkeys, Subkey and Erase all take one folded string from FoldedPath and
 * split it at kSeparator, one level per name. ForEachKey rebuilds display paths from the stored
 * names instead.
 */
#include "platform/registry/registry_tree.h"

#include <iterator>

#include "tfplatform/com/text.h"

namespace tf::registry {
namespace {

constexpr char kSeparator = '\x01';

}  // namespace

std::string FoldName(std::string_view name) { return ToUpperUtf8(name); }

bool IsValidKeyName(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    // The unsigned cast makes bytes of 0x80 and above, the parts of UTF-8 sequences, compare as
    // large rather than negative, so non-ASCII names pass.
    if (b < 0x20 || b == 0x7F || c == '\\') return false;
  }
  return true;
}

void EndTextAtZero(Value& value) {
  if (value.type != REG_SZ && value.type != REG_EXPAND_SZ) return;
  const std::size_t zero = value.data.find('\0');
  // For example, REG_SZ data "ab\0cd" becomes "ab", and data with no zero stays as it is. Binary
  // types keep any embedded zeros.
  if (zero != std::string::npos) value.data.resize(zero);
}

KeyRecord::KeyRecord(const KeyRecord& other) : name(other.name), values(other.values) {
  // A unique_ptr cannot be copied, so each subkey is cloned through this same constructor,
  // recursing down the whole subtree. The map keys are copied as they are.
  for (const auto& [folded, subkey] : other.subkeys) subkeys.emplace(folded, std::make_unique<KeyRecord>(*subkey));
}

Tree::Tree() {
  bool created;
  for (const std::string_view root : {kLocalMachine, kClassesRoot}) {
    const std::string name(root);
    // Each root is created from a one-element span holding its name. Whether it was new does not
    // matter here.
    Create(std::span<const std::string>(&name, 1), created);
  }
}

std::string Tree::FoldedPath(std::span<const std::string> components) {
  std::string folded;
  for (const std::string& component : components) {
    // The separator goes only between names: {"HKEY_LOCAL_MACHINE", "Software"} gives
    // "HKEY_LOCAL_MACHINE\x01SOFTWARE". An empty span gives "".
    if (!folded.empty()) folded += kSeparator;
    folded += FoldName(component);
  }
  return folded;
}

const KeyRecord* Tree::Find(std::string_view folded) const {
  const KeyRecord* key = &top_;
  while (key != nullptr) {
    const std::size_t separator = folded.find(kSeparator);
    // On the last name the separator is npos, and substr(0, npos) takes the whole rest. The
    // std::less<> comparator lets a string_view look up the map without building a std::string.
    const auto it = key->subkeys.find(folded.substr(0, separator));
    key = it == key->subkeys.end() ? nullptr : it->second.get();
    if (separator == std::string_view::npos) break;
    folded.remove_prefix(separator + 1);
  }
  return key;
}

KeyRecord* Tree::Find(std::string_view folded) {
  // The const walk is reused. Casting the constness away is sound because this overload is called
  // only on a non-const Tree.
  return const_cast<KeyRecord*>(static_cast<const Tree&>(*this).Find(folded));
}

KeyRecord& Tree::Create(std::span<const std::string> components, bool& created) {
  created = false;
  KeyRecord* key = &top_;
  for (const std::string& component : components) {
    // try_emplace adds an empty pointer only for a missing name. An existing key keeps the
    // spelling it was created with, and `created` is true when any level was new.
    auto [it, inserted] = key->subkeys.try_emplace(FoldName(component));
    if (inserted) {
      it->second = std::make_unique<KeyRecord>();
      it->second->name = component;
      created = true;
    }
    key = it->second.get();
  }
  return *key;
}

bool Tree::HasSubkeys(std::string_view folded) const {
  const KeyRecord* key = Find(folded);
  return key != nullptr && !key->subkeys.empty();
}

const KeyRecord* Tree::Subkey(std::string_view folded, std::size_t index) const {
  const KeyRecord* key = Find(folded);
  if (key == nullptr || index >= key->subkeys.size()) return nullptr;
  // Map iterators are bidirectional, so reaching index takes index steps.
  return std::next(key->subkeys.begin(), static_cast<std::ptrdiff_t>(index))->second.get();
}

void Tree::Erase(std::string_view folded, bool keep_key) {
  if (keep_key) {
    if (KeyRecord* key = Find(folded)) {
      // Clearing the subkey map destroys every descendant through its unique_ptr.
      key->subkeys.clear();
      key->values.clear();
    }
    return;
  }
  const std::size_t separator = folded.rfind(kSeparator);
  // A path without a separator names a root, and a root's parent is top_.
  KeyRecord* parent = separator == std::string_view::npos ? &top_ : Find(folded.substr(0, separator));
  if (parent == nullptr) return;
  const auto it = parent->subkeys.find(separator == std::string_view::npos ? folded : folded.substr(separator + 1));
  if (it != parent->subkeys.end()) parent->subkeys.erase(it);
}

namespace {

void VisitSubkeys(const KeyRecord& key, std::string& path,
                  const std::function<void(std::string_view path, const KeyRecord& key)>& visit) {
  const std::size_t length = path.size();
  for (const auto& [folded, subkey] : key.subkeys) {
    // Roots get no leading backslash. After each subtree, resize cuts the path back to the
    // parent's, so the next sibling starts clean.
    if (length > 0) path += '\\';
    path += subkey->name;
    visit(path, *subkey);
    VisitSubkeys(*subkey, path, visit);
    path.resize(length);
  }
}

}  // namespace

void Tree::ForEachKey(const std::function<void(std::string_view path, const KeyRecord& key)>& visit) const {
  std::string path;
  // top_ itself is never passed to `visit`; the calls begin with the roots.
  VisitSubkeys(top_, path, visit);
}

}  // namespace tf::registry
