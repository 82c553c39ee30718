// Conversions between automation arrays held in variants and lists of texts
// (UTF-8) or 32-bit integers. None throws.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "tfplatform/com/types.h"
#include "tfplatform/com/variant.h"

namespace tfs {

// Reads a text string, or an array (held directly or by reference) of text
// strings or of variants, into `list` (emptied first), counting the first
// dimension from its lower to its upper bound. A null text string reads as the
// empty text, and so does an empty variant element. E_FAIL for an empty
// variant, a missing array, an element variant that holds neither a text nor
// nothing (the elements before it stay in the list) and any other variant
// type; E_OUTOFMEMORY when memory runs out.
HRESULT VariantToStringArray(const VARIANT& value, std::vector<std::string>& list) noexcept;

// Stores the texts as an array with lower bound 0 of text strings, or of
// variants each holding a text string when `asVariants` is set. `out` is made
// empty first (not cleared: it is an out-parameter) and an empty list leaves it
// empty with S_OK. The array is indexed with a 16-bit signed index: a list of
// more than 32,767 texts fails at the 32,768th, as a failing store does. A
// failing store discards the array, leaves `out` empty and gives its status.
// E_POINTER for a null out.
HRESULT StringArrayToVariant(std::span<const std::string> list, VARIANT* out, bool as_variants = false) noexcept;

// The same for an array of 32-bit signed integers.
HRESULT DWordArrayToVariant(std::span<const LONG> list, VARIANT* out) noexcept;

}  // namespace tfs
