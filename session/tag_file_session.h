// TagFileSession: what a server object's subsystems share, the server object's
// hold on its tag file: the open database and the lookup index built from its
// Lookup Table, the server cursors, the settings (the distribution table),
// the trace log and the record of the last failed call.
//
// The subsystems (name space, engineering, editing, notification) are handed
// the session and read it through the public operations. Only its owner, the
// server object, opens, creates and closes the tag file, and so changes what
// the protected members hold.
#pragma once

#include <memory>
#include <string>

#include "session/failure_record.h"
#include "session/lookup_index.h"
#include "session/server_cursor_set.h"
#include "session/settings.h"
#include "session/tf_database.h"
#include "session/trace_log.h"
#include "tfplatform/dao/engine.h"

namespace tfs {

class TagFileSession {
 public:
  TagFileSession() = default;
  TagFileSession(const TagFileSession&) = delete;
  TagFileSession& operator=(const TagFileSession&) = delete;

  // The open engine database, or null.
  tf::dao::Database* Database() const noexcept { return database_ != nullptr ? database_->Engine() : nullptr; }
  CTFDataBase* TagFileDatabase() const noexcept { return database_.get(); }
  // The tag-file path upper-cased, as TagFile reads it.
  const std::string& TagFilePath() const noexcept { return tag_file_path_; }
  // The path as it was given: the one resolved on disk.
  const std::string& GivenTagFilePath() const noexcept { return given_tag_file_path_; }
  const LookupIndex& Index() const noexcept { return index_; }
  const DistributionTable& Distribution() const noexcept { return distribution_; }
  const TraceLog* TraceFile() const noexcept { return &trace_; }
  ServerCursorSet& CursorSet() noexcept { return cursor_set_; }
  // Where a failing call notes its cause (FailureRecord::NoteCause).
  FailureRecord& Failures() noexcept { return failures_; }
  const FailureRecord& Failures() const noexcept { return failures_; }

  // Writes one trace line through the trace log (nothing when tracing is off).
  template <typename... Args>
  void Trace(const char* format, Args... args) const noexcept {
    WriteTrace(&trace_, format, args...);
  }

 protected:
  ~TagFileSession() = default;

  LookupIndex index_;
  TraceLog trace_;
  std::string tag_file_path_;
  std::string given_tag_file_path_;
  std::unique_ptr<CTFDataBase> database_;
  // Destroyed before the database it was opened in.
  std::unique_ptr<tf::dao::Workspace> workspace_;
  // Cursors on the database: destroyed before it.
  ServerCursorSet cursor_set_;
  DistributionTable distribution_;
  FailureRecord failures_;
};

}  // namespace tfs
