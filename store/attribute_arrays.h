// The parallel (AttributeIDs, Attributes) arguments of the operations that
// take an element's columns by attribute identifier: element i of the
// identifier array names the attribute that element i of the value array
// holds.
//
// AttributeIDs is a variant holding (directly, by reference, or as a
// reference to a variant holding it, as script engines pass variables) a
// one-dimensional array of 32-bit integers, or of variants each holding an
// integer that fits in 32 bits (what a script engine passes). Attributes is a
// variant holding (in the same ways) a one-dimensional array of variants with
// exactly the bounds of the identifier array. The arrays stay the caller's:
// what is read is copied.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tfplatform/com/unique_variant.h"
#include "tfplatform/com/variant.h"

namespace tfs::store {

struct AttributeIds {
  LONG lower_bound = 0;
  std::vector<LONG> ids;  // from the lower bound up
};

struct AttributePair {
  LONG id = 0;
  tf::Variant value;  // a copy, by-reference values followed
};

// S_OK; E_INVALIDARG when `ids` is not such an array; E_OUTOFMEMORY.
HRESULT ReadAttributeIds(const VARIANT& ids, AttributeIds& out) noexcept;

// The pairs in array order. S_OK; E_INVALIDARG when either argument is not
// such an array or the bounds differ (`pairs` is then empty); E_OUTOFMEMORY.
HRESULT ReadAttributePairs(const VARIANT& ids, const VARIANT& values, std::vector<AttributePair>& pairs) noexcept;

// The attributes a row write takes, each present when a position of the
// arrays gave it a value of its type (the last such position wins).
struct RememberedAttributes {
  std::optional<LONG> data_type;  // 32-bit as given; the byte columns keep the low 8 bits
  std::optional<DATE> time_stamp;
  std::optional<LONG> access;
  std::optional<double> eu_high;
  std::optional<double> eu_low;
  std::optional<std::string> address;  // UTF-8; an empty text is stored as null
  std::optional<std::string> connection;
  std::optional<LONG> visible;
  std::optional<std::string> block_type;
  // One bound per array dimension, first dimension first; when both are
  // present the high list is at least as long as the low list.
  std::optional<std::vector<LONG>> low_bounds;
  std::optional<std::vector<LONG>> high_bounds;
  std::optional<LONG> size;
  std::optional<LONG> offset;  // bits inside the parent

  bool HasAnyBounds() const { return low_bounds.has_value() || high_bounds.has_value(); }
  bool HasBothBounds() const { return low_bounds.has_value() && high_bounds.has_value(); }
  // The number of dimensions the bounds give: that of the low list when
  // both lists are present, else 0.
  std::size_t DimensionCount() const { return HasBothBounds() ? low_bounds->size() : 0; }
};

// An array member has at most this many dimensions: their number is stored
// in a byte.
inline constexpr std::size_t kMaxBoundsDimensions = 255;

// What the attribute arrays of one call hold.
struct AttributeArrays {
  LONG lower_bound = 0;      // of the identifier array
  std::vector<LONG> errors;  // per position: ATTRIBUTE_DONE, or ATTRIBUTE_WRONG_TYPE for a value not taken
  RememberedAttributes values;

  std::size_t Count() const { return errors.size(); }
};

// Reads the pairs into `out`. A known identifier (Data Type, Time Stamp,
// Access, EUHi, EULo, Address, Connection, Visible, Block Type, the low and
// high bounds, Size, Offset) whose value has the variant type it takes is
// remembered: VT_I4, VT_DATE, VT_R8 or VT_BSTR, and for the bounds an
// array read as the identifier array is read. A value of another type
// gives ATTRIBUTE_WRONG_TYPE at its position and is not used; Source and
// unknown identifiers are ignored with ATTRIBUTE_DONE.
//
// E_INVALIDARG (`out` empty, nothing to be written) for arrays that are not
// of the kinds above or do not pair up, and for values no row can take: an
// EU value that is not finite, a time stamp that is no calendar date, a high
// bounds list shorter than the low one, more than kMaxBoundsDimensions
// bounds. E_OUTOFMEMORY.
HRESULT ReadAttributeArrays(const VARIANT& ids, const VARIANT& values, AttributeArrays& out) noexcept;

// `out` (cleared first) receives the errors as an array of 32-bit integers
// with the identifier array's bounds. S_OK or E_OUTOFMEMORY (`out` empty).
HRESULT ErrorsToVariant(const AttributeArrays& arrays, VARIANT& out) noexcept;

}  // namespace tfs::store
