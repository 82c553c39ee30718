// Status codes of the host's name space. Per-element codes travel in Errors
// arrays; the call itself then returns S_FALSE.
#pragma once

#include "tfplatform/com/status.h"

// Exported from libtfplatform.so, which hides everything else. Only while
// building it: for other code the pragma would make GCC mark the inline
// constants unique, which keeps a module that includes them from unloading.
#ifdef TFPLATFORM_BUILDING
#pragma GCC visibility push(default)
#endif

// NOLINTBEGIN(readability-identifier-naming): the runtime's documented names
// An element name or position cannot be split into elements.
constexpr HRESULT E_INVALIDITEMLEXICAL = TF_HR(0xC0040100);
// The name space holds no such element or position.
constexpr HRESULT E_NOSUCHITEM = TF_HR(0xC0048101);
// An attribute identifier outside the item's attribute set.
constexpr HRESULT E_NOSUCHATTRIBUTE = TF_HR(0xC0048102);
// NOLINTEND(readability-identifier-naming)

#ifdef TFPLATFORM_BUILDING
#pragma GCC visibility pop
#endif
