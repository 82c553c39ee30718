// A tag file opened read-only through the platform's engine access layer, in
// a workspace of its own; both are closed when the object goes (before any
// server object of the caller is released, whose last release shuts the
// engine down).
#pragma once

#include <memory>
#include <string>

#include "tfplatform/dao/database.h"
#include "tfplatform/dao/engine.h"

namespace mapping {

class ReadOnlyFile {
 public:
  // Raises the engine's DaoError when the file cannot be opened.
  explicit ReadOnlyFile(const std::string& path)
      : workspace_(tf::dao::Engine::Instance().OpenWorkspace()),
        database_(workspace_->OpenDatabase(path, false, true)) {}
  ~ReadOnlyFile() {
    try {
      database_->Close();
      workspace_->Close();
    } catch (...) {
      // A read-only connection has nothing to lose.
    }
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  tf::dao::Database& Database() { return *database_; }

 private:
  std::unique_ptr<tf::dao::Workspace> workspace_;
  std::unique_ptr<tf::dao::Database> database_;
};

}  // namespace mapping
