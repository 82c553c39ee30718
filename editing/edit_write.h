// One editing operation's writes as one write of the tag file.
#pragma once

#include "session/caught_failure_status.h"
#include "session/tag_file_session.h"
#include "tfplatform/dao/lock_wait.h"
#include "tfplatform/dao/operation_scope.h"
#include "tfplatform/dao/write_transaction.h"
#include "tfserver/status_codes.h"

namespace tfs {

// Runs `work` (HRESULT(tf::dao::Database&)) under the tag file's write lock,
// taken before anything is read (waiting StandardLockWait() for another writer):
// what it wrote lands when it answers a success and is rolled back when it
// answers a failure or raises. Answers what `work` answered, E_NOTAGFILEOPEN
// without an open tag file, or the status of what was raised (3260 for a lock
// still held after the wait); the cause of a failure is noted in the
// session's failure record (`work` notes its own).
template <typename Work>
HRESULT RunEditWrite(TagFileSession& session, Work&& work) noexcept {
  tf::dao::Database* database = session.Database();
  if (database == nullptr) {
    session.Failures().NoteCause("no tag file is open in this server object");
    return E_NOTAGFILEOPEN;
  }
  try {
    tf::dao::OperationScope scope(database);
    HRESULT result = S_OK;
    {
      tf::dao::WriteTransaction write(*database, tf::dao::StandardLockWait());
      result = work(*database);
      if (SUCCEEDED(result)) write.Commit();
    }
    scope.Commit();
    return result;
  } catch (...) {
    return CaughtFailureStatus(&session.Failures());
  }
}

}  // namespace tfs
