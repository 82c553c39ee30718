// The answer of a server-object operation the module does not provide:
// E_NOTIMPL, with the interface or text out-parameter set to null.
#pragma once

#include "tfplatform/com/status.h"

namespace tfs {

template <typename T>
HRESULT NotProvided(T** out) noexcept {
  if (out != nullptr) *out = nullptr;
  return E_NOTIMPL;
}

inline HRESULT NotProvided() noexcept { return E_NOTIMPL; }

}  // namespace tfs
