// WriteBatch: the server object's open batch (ITFBatch), if any: one
// transaction on the session's database held across the calls between Begin
// and Commit or Abandon (tfplatform/dao/batch.h). Each operation answers the
// status ITFBatch names and notes the cause of a failure in the session's
// failure record.
#pragma once

#include "session/tag_file_session.h"
#include "tfplatform/com/types.h"
#include "tfplatform/dao/batch.h"

namespace tfs {

class WriteBatch {
 public:
  HRESULT Begin(TagFileSession& session) noexcept;
  HRESULT Commit(TagFileSession& session) noexcept;
  HRESULT Abandon() noexcept;
  HRESULT GetActive(VARIANT_BOOL* value) const noexcept;
  bool IsOpen() const noexcept { return batch_.IsOpen(); }

  // Drops an open batch without a word: the tag file is being closed or
  // opened anew, and what the batch did not commit is not kept.
  void End() noexcept { batch_.Abandon(); }

 private:
  tf::dao::Batch batch_;
};

}  // namespace tfs
