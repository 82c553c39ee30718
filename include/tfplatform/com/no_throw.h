// Interface operations and the runtime's C functions never throw: allocation
// failures inside them become E_OUTOFMEMORY.
#pragma once

#include <new>

#include "tfplatform/com/status.h"
#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

namespace tf {

template <typename Body>
HRESULT NoThrow(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

}  // namespace tf

TFPLATFORM_EXPORTS_END
