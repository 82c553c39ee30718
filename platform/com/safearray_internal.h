// Helpers shared by the SAFEARRAY functions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tfplatform/com/variant.h"

namespace tf::com_detail {

// The largest data block an array may have: sizes are 32-bit in the runtime.
constexpr std::uint64_t kMaxArrayBytes = UINT32_MAX;

// Features that say who owns the memory: such arrays are never freed by us.
constexpr USHORT kForeignStorage = FADF_AUTO | FADF_STATIC | FADF_EMBEDDED;

// How elements are copied and destroyed, from the array's features.
enum class ElementKind { kPlain, kBstr, kVariant, kUnknown, kDispatch };
ElementKind KindOf(const SAFEARRAY& array);

// The element size for an element type; 0 when arrays cannot hold it.
std::size_t ElementSize(VARTYPE vt);

// The bounds as stored: [0] is the rightmost dimension.
inline SAFEARRAYBOUND* BoundsOf(SAFEARRAY& array) { return array.rgsabound; }
inline const SAFEARRAYBOUND* BoundsOf(const SAFEARRAY& array) { return array.rgsabound; }

// False when the upper bound of a dimension does not fit in a LONG.
bool BoundFits(const SAFEARRAYBOUND& bound);

// The number of elements and bytes of the data; false when they overflow
// or pass kMaxArrayBytes.
bool DataSize(const SAFEARRAY& array, std::uint64_t& elements, std::uint64_t& bytes);

// A zeroed descriptor with room for `dims` bounds, or null.
SAFEARRAY* AllocateDescriptor(UINT dims);

// Frees texts, clears variants and releases interfaces of `count` elements
// starting at element `first` of `data`, and zeroes them.
void DestroyElements(const SAFEARRAY& array, void* data, std::size_t first, std::size_t count);

// Copies `count` elements into zeroed storage; on failure the elements copied
// so far stay in `to` for the caller to destroy.
HRESULT CopyElements(const SAFEARRAY& array, const void* from, void* to, std::size_t count);

}  // namespace tf::com_detail
