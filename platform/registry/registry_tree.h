// The registry as a tree of keys held in one ordered map.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tfplatform/registry/registry.h"

namespace tf::registry {

// The names of the two roots as they appear in the file and in key paths.
inline constexpr std::string_view kLocalMachine = "HKEY_LOCAL_MACHINE";
inline constexpr std::string_view kClassesRoot = "HKEY_CLASSES_ROOT";

// Names compare by this form: ASCII letters and every other character upper-cased
// by the fixed UTF-8 locale.
std::string FoldName(std::string_view name);

// A key name is valid when it is not empty and holds no control character
// (bytes below 0x20 and 0x7F) and no backslash. The separator of folded paths
// relies on this.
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
  // Every component as it was first created, root first, joined by '\'.
  std::string path;
  std::map<std::string, Value> values;  // by folded name; the default value has the name ""

  std::string_view Name() const;
};

// Keys are kept by their folded path: folded components joined by '\x01'.
// Since no name holds a byte below 0x20, a key sorts directly before its
// subtree ("A" < "A\x01B" < "A\x01B\x01C" < "A\x01C" < "AB"), so a subtree is
// one range of the map and subkeys come in the order of their folded names.
// The two roots always exist.
class Tree {
 public:
  Tree();

  static std::string FoldedPath(std::span<const std::string> components);

  const KeyRecord* Find(const std::string& folded) const;
  KeyRecord* Find(const std::string& folded);

  // The key at `components` (valid names, root first), made with every missing
  // ancestor when absent. The first component names a root of any name.
  KeyRecord& Create(std::span<const std::string> components, bool& created);

  bool HasSubkeys(const std::string& folded) const;
  // The index-th direct subkey of the key, or null past the last.
  const KeyRecord* Subkey(const std::string& folded, std::size_t index) const;
  // Removes the key's subtree; the key itself too unless `keep_key`, in which
  // case its values go.
  void Erase(const std::string& folded, bool keep_key);

  const std::map<std::string, KeyRecord>& keys() const { return keys_; }

 private:
  std::map<std::string, KeyRecord> keys_;
};

}  // namespace tf::registry
