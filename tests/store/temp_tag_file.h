// A new, empty tag file in a directory of its own, removed with the object.
#pragma once

#include <memory>
#include <string>

#include "tests/support/temp_folder.h"
#include "tfplatform/dao/database.h"

namespace tfs {

class TempTagFile {
 public:
  TempTagFile();
  TempTagFile(const TempTagFile&) = delete;
  TempTagFile& operator=(const TempTagFile&) = delete;

  tf::dao::Database& Db() { return *database_; }
  const std::string& Path() const { return path_; }

 private:
  test_support::TempFolder folder_;
  std::string path_;
  // Declared last, so it is closed before the folder goes.
  std::unique_ptr<tf::dao::Database> database_;
};

}  // namespace tfs
