#include "session/tf_database.h"

#include "tfplatform/activation/file_path.h"
#include "tfplatform/com/text.h"

namespace tfs {

CTFDataBase::~CTFDataBase() { ForceClose(); }

tf::dao::Workspace& CTFDataBase::Workspace() const {
  return workspace_ != nullptr ? *workspace_ : tf::dao::Engine::Instance().DefaultWorkspace();
}

void CTFDataBase::Create(const std::string& path, std::string_view locale, int options) {
  if (open_count_ != 0) throw CUserException("The database is open already.");
  // A file that is there under another case is the file the path names: the
  // engine refuses to create over it.
  std::string file;
  if (!tf::FindExistingFile(path, file) && !tf::ResolveNewFilePath(path, file)) file = path;
  std::string name = tf::ToUpperUtf8(path);
  database_ = Workspace().CreateDatabase(file, locale, options);
  name_ = std::move(name);
  open_count_ = 1;
}

void CTFDataBase::Open(const std::string& path, bool exclusive, bool read_only, std::string_view connect) {
  std::string name = tf::ToUpperUtf8(path);
  if (open_count_ != 0) {
    if (name != name_) throw CUserException("The database is open under another name.");
    ++open_count_;
    return;
  }
  // A path that matches no file (or several) goes to the engine as given,
  // which names the failure.
  std::string file;
  if (!tf::FindExistingFile(path, file)) file = path;
  database_ = Workspace().OpenDatabase(file, exclusive, read_only, connect);
  name_ = std::move(name);
  open_count_ = 1;
}

void CTFDataBase::Close() {
  if (open_count_ == 1)
    ForceClose();
  else if (open_count_ > 1)
    --open_count_;
}

void CTFDataBase::ForceClose() noexcept {
  // Destroying the engine database commits and closes it.
  database_.reset();
  open_count_ = 0;
  name_.clear();
}

tf::dao::Database* CTFDataBase::Engine() const noexcept {
  return database_ != nullptr && database_->IsOpen() ? database_.get() : nullptr;
}

}  // namespace tfs
