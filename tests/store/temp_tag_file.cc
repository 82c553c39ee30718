#include "temp_tag_file.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "tfplatform/dao/engine.h"

TempTagFile::TempTagFile() {
  std::string pattern = (std::filesystem::temp_directory_path() / "store-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  directory_ = pattern;
  path_ = directory_ + "/tags.ssd";
  database_ = tf::dao::Engine::Instance().DefaultWorkspace().CreateDatabase(path_);
}

TempTagFile::~TempTagFile() {
  database_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}
