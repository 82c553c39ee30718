// Browse entries: what a listing collects for one element, and the variant
// the host receives for it (a one-dimensional array of six variants with
// lower bound 1: name, kind, flags, two empty slots, the attributes).
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "tfplatform/com/types.h"
#include "tfplatform/com/unique_variant.h"

namespace tfs {

// A resource entry's attributes, from its Resource row (4 elements).
struct ResourceAttributes {
  std::string vext_path;
  std::string dcom_address;
  DATE time_stamp = 0.0;
  std::string instance_name;
};

// A symbol's or member's attributes (9 elements).
struct ItemAttributes {
  std::string address;
  LONG var_type = 0;  // DataTypeToVarType of the Data Type
  DATE time_stamp = 0.0;
  std::string connection;
  LONG access = 0;  // AccessConstants, turned into "W", "R", "RW" or "--"
  std::string type_name;
  BYTE visible = 0;
  double eu_lo = 0.0;
  double eu_hi = 0.0;
};

struct CollectedEntry {
  std::string name;  // UTF-8
  bool branch = false;
  std::variant<ResourceAttributes, ItemAttributes> attributes;
};

// Entry kinds and flags as the host reads them.
inline constexpr LONG kBranchKind = -2;
inline constexpr LONG kLeafKind = 0;
inline constexpr LONG kBranchFlags = 0x10;
inline constexpr LONG kLeafFlags = 0x20;

// A text column as an entry holds it: "(null)" becomes the empty text.
std::string EntryText(std::string_view column);

// "W" for 1, "R" for 2, "RW" for 3, "--" for anything else.
const char* AccessText(LONG access);

// The host's variant for the entry, into `out` (cleared first). Fails only
// for lack of memory: E_OUTOFMEMORY, `out` left empty.
HRESULT MakeBrowseEntry(const CollectedEntry& entry, tf::Variant& out) noexcept;

}  // namespace tfs
