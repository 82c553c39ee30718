// A new, empty tag file in a directory of its own, removed with the object.
#pragma once

#include <memory>
#include <string>

#include "tfplatform/dao/database.h"

class TempTagFile {
 public:
  TempTagFile();
  ~TempTagFile();
  TempTagFile(const TempTagFile&) = delete;
  TempTagFile& operator=(const TempTagFile&) = delete;

  tf::dao::Database& db() { return *database_; }
  const std::string& path() const { return path_; }

 private:
  std::string directory_;
  std::string path_;
  std::unique_ptr<tf::dao::Database> database_;
};
