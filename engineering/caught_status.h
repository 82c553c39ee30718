// How the engineering objects turn what the layers below raised into a
// status code, inside a catch block.
#pragma once

#include <new>

#include "store/record_set.h"
#include "tfplatform/com/status.h"

namespace tfs {

// Inside a catch block: E_OUTOFMEMORY for running out of memory, else
// `database_status` (an engine error, or anything else raised).
inline HRESULT CaughtStatus(HRESULT database_status) noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return database_status;
  }
}

// Drops an AddNew or Edit that a failure interrupted, so that the cursor's
// next edit starts clean.
inline void AbandonEdit(store::RecordSetCore& rows) noexcept {
  try {
    rows.CancelUpdate();
  } catch (...) {
    // Nothing was being edited.
  }
}

}  // namespace tfs
