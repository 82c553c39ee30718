// Small tag files for tests, made through the store's table layouts and record
// classes, and a temporary folder to hold them.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "tests/support/temp_folder.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/engine.h"

namespace tag_file_test {

using test_support::TempFolder;

// Makes `folder` the working folder of the process for the object's life
// (for names that are relative to it).
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::filesystem::path& folder);
  ~WorkingFolder();
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

// Builds a tag file in a workspace of its own. The file is created with the
// Resource table; everything else is added by the calls. Close (or the
// destructor) closes it, so that no connection of the builder holds it.
class TagFileBuilder {
 public:
  explicit TagFileBuilder(const std::string& path);
  ~TagFileBuilder();
  TagFileBuilder(const TagFileBuilder&) = delete;
  TagFileBuilder& operator=(const TagFileBuilder&) = delete;

  // A Resource row and the resource's five tables in the current layout,
  // with the Structure-Bounds relation.
  TagFileBuilder& AddResource(std::string_view name, std::string_view vext_path = "<Symbolic>");
  // The same as an older tag file has it: Tag List and Structure without
  // EUHi, EULo and Updated, no relation.
  TagFileBuilder& AddOlderResource(std::string_view name);
  // A row of the resource's Tag List (only the columns every layout has).
  TagFileBuilder& AddSymbol(std::string_view resource, std::string_view symbol, std::string_view address);
  // A row of the resource's Structure table (only the columns every layout has).
  TagFileBuilder& AddMember(std::string_view resource, long id, long level, std::string_view symbol);
  // The Lookup Table, empty.
  TagFileBuilder& AddLookupTable();
  // A row of the Lookup Table (which must exist).
  TagFileBuilder& AddLookupRow(std::string_view element_name, std::string_view runtime_name,
                               std::string_view server = {});

  tf::dao::Database& Database() { return *database_; }
  void Close();

 private:
  std::unique_ptr<tf::dao::Workspace> workspace_;
  std::unique_ptr<tf::dao::Database> database_;
};

// The tag file with one current resource and a Lookup Table of `rows`
// (element name, runtime name) pairs.
void BuildTagFile(const std::string& path, std::initializer_list<std::pair<std::string, std::string>> rows = {});

}  // namespace tag_file_test
