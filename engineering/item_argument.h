// The argument of a collection's Item: an index counted from 1 (a 16- or
// 32-bit integer) or a name (a text), also when held by reference.
#pragma once

#include <string>

#include "tfplatform/com/variant.h"

namespace tfs {

struct ItemArgument {
  bool by_index = false;
  long index = 0;    // from 1, as given (not checked here)
  std::string name;  // UTF-8
};

// S_OK, or E_INVALIDARG for any other variant type; E_OUTOFMEMORY.
HRESULT ReadItemArgument(const VARIANT& value, ItemArgument& argument) noexcept;

}  // namespace tfs
