// The registry as a tree of keys, each holding its values and its subkeys.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tfplatform/registry/registry.h"

namespace tf::registry {

// The names of the two roots as they appear in the file and in key paths.
inline constexpr std::string_view kLocalMachine = "HKEY_LOCAL_MACHINE";
inline constexpr std::string_view kClassesRoot = "HKEY_CLASSES_ROOT";

// A key path holds at most this many names, its root's counted, as in the
// documented registry (a tree 512 levels deep); each name at most
// kMaxKeyNameLength characters. Every key of a tree keeps to both, so the
// work on any one key is bounded by its path.
inline constexpr std::size_t kMaxKeyDepth = 512;
inline constexpr std::size_t kMaxKeyNameLength = 255;

// Names compare by this form: ASCII letters and every other character upper-cased
// by the fixed UTF-8 locale.
std::string FoldName(std::string_view name);

// A key name is valid when it is not empty and holds no control character
// (bytes below 0x20 and 0x7F) and no backslash. The separator of folded paths
// relies on this. The length is checked apart (see kMaxKeyNameLength).
bool IsValidKeyName(std::string_view name);

struct Value {
  std::string name;  // as it was first created
  DWORD type = REG_NONE;
  // REG_SZ and REG_EXPAND_SZ: the text without its terminating zero. Any other
  // type: the raw bytes.
  std::string data;
};

// The data of a REG_SZ or REG_EXPAND_SZ value ends at its first zero.
void EndTextAtZero(Value& value);

struct KeyRecord {
  KeyRecord() = default;
  KeyRecord(const KeyRecord& other);  // copies the whole subtree
  KeyRecord& operator=(const KeyRecord&) = delete;

  std::string name;                     // as it was first created
  std::map<std::string, Value> values;  // by folded name; the default value has the name ""
  // By folded name, so subkeys come in the order of their folded names.
  std::map<std::string, std::unique_ptr<KeyRecord>, std::less<>> subkeys;

  std::string_view Name() const { return name; }
};

// Keys are named from outside by their folded path: the folded names, root
// first, joined by '\x01' (no name holds a byte below 0x20). Each key keeps
// only its own name, so a key costs its name alone however deep it lies. The
// two roots always exist.
class Tree {
 public:
  Tree();
  Tree(const Tree& other) = default;

  static std::string FoldedPath(std::span<const std::string> components);

  const KeyRecord* Find(std::string_view folded) const;
  KeyRecord* Find(std::string_view folded);

  // The key at `components` (valid names, root first, at most kMaxKeyDepth),
  // made with every missing ancestor when absent. The first component names a
  // root of any name.
  KeyRecord& Create(std::span<const std::string> components, bool& created);

  bool HasSubkeys(std::string_view folded) const;
  // The index-th direct subkey of the key, or null past the last.
  const KeyRecord* Subkey(std::string_view folded, std::size_t index) const;
  // Removes the key's subtree; the key itself too unless `keep_key`, in which
  // case its values go.
  void Erase(std::string_view folded, bool keep_key);

  // Calls `visit` for every key, parents before their subkeys, subkeys in the
  // order of their folded names, with the key's path (its names joined by
  // '\'). The path is valid during the call only.
  void ForEachKey(const std::function<void(std::string_view path, const KeyRecord& key)>& visit) const;

 private:
  // The roots are the subkeys of this nameless key.
  KeyRecord top_;
};

}  // namespace tf::registry
