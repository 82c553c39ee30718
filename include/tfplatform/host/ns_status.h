// Status codes of the host's name space. Per-element codes travel in Errors
// arrays; the call itself then returns S_FALSE.
#pragma once

#include "tfplatform/com/status.h"
#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

// NOLINTBEGIN(readability-identifier-naming): the runtime's documented names
// An element name or position cannot be split into elements.
constexpr HRESULT E_INVALIDITEMLEXICAL = TF_HR(0xC0040100);
// The name space holds no such element or position.
constexpr HRESULT E_NOSUCHITEM = TF_HR(0xC0048101);
// An attribute identifier outside the item's attribute set.
constexpr HRESULT E_NOSUCHATTRIBUTE = TF_HR(0xC0048102);
// NOLINTEND(readability-identifier-naming)

TFPLATFORM_EXPORTS_END
