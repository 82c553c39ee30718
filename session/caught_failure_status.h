// How the operations that answer the engine's own status codes turn what the
// layers below raised into a status code, inside a catch block.
#pragma once

#include <exception>
#include <new>

#include "session/failure_record.h"
#include "tfplatform/com/status.h"
#include "tfplatform/dao/dao_error.h"

namespace tfs {

// Inside a catch block: the engine's status for a database error, E_OUTOFMEMORY
// for running out of memory, else E_FAIL; the cause is noted in `failures`
// when there is one.
inline HRESULT CaughtFailureStatus(FailureRecord* failures) noexcept {
  try {
    throw;
  } catch (const tf::dao::DaoError& error) {
    if (failures != nullptr) failures->NoteCause(error);
    return error.Status();
  } catch (const std::bad_alloc& error) {
    if (failures != nullptr) failures->NoteCause(error);
    return E_OUTOFMEMORY;
  } catch (const std::exception& error) {
    if (failures != nullptr) failures->NoteCause(error);
    return E_FAIL;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace tfs
