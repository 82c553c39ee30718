#include "session/write_batch.h"

#include <new>

#include "tfplatform/com/status.h"
#include "tfserver/status_codes.h"

namespace tfs {

HRESULT WriteBatch::Begin(TagFileSession& session) noexcept {
  tf::dao::Database* database = session.Database();
  if (database == nullptr) {
    session.Failures().NoteCause("no tag file is open in this server object");
    return E_NOTAGFILEOPEN;
  }
  if (batch_.IsOpen()) {
    session.Failures().NoteCause("a batch is open already: commit or abandon it first");
    return E_UNEXPECTED;
  }
  try {
    batch_.Begin(*database);
    return S_OK;
  } catch (const std::bad_alloc& error) {
    session.Failures().NoteCause(error);
    return E_OUTOFMEMORY;
  } catch (const std::exception& error) {
    session.Failures().NoteCause(error);
    return E_DATABASEERROR;
  } catch (...) {
    return E_DATABASEERROR;
  }
}

HRESULT WriteBatch::Commit(TagFileSession& session) noexcept {
  if (!batch_.IsOpen()) {
    // A batch whose database was closed under it is over as well.
    batch_.Abandon();
    session.Failures().NoteCause("no batch is open");
    return E_UNEXPECTED;
  }
  try {
    batch_.Commit();
    return S_OK;
  } catch (const std::exception& error) {
    // The batch is rolled back: a commit that fails keeps nothing, whatever
    // failed (a full disk, memory for the commit).
    session.Failures().NoteCause(error);
    return E_DATABASEERROR;
  } catch (...) {
    return E_DATABASEERROR;
  }
}

HRESULT WriteBatch::Abandon() noexcept {
  if (!batch_.IsOpen()) {
    batch_.Abandon();
    return S_FALSE;
  }
  batch_.Abandon();
  return S_OK;
}

HRESULT WriteBatch::GetActive(VARIANT_BOOL* value) const noexcept {
  if (value == nullptr) return E_POINTER;
  *value = batch_.IsOpen() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

}  // namespace tfs
