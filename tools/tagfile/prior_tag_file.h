// The tag file as it stood before a mapping run began, read through the
// platform's engine access layer on a read-only connection of its own. While
// the run's batch holds the write lock, no other writer can commit, so every
// read here sees the file as the run found it, however much the run has
// written since: the run compares what it is asked to write with it, to tell
// added, updated and kept items apart. The interfaces give no reading of a
// block's member tree and no count of a resource's symbols.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/mapping/description.h"

namespace tf::dao {
class Database;
}  // namespace tf::dao

namespace mapping {
class ReadOnlyFile;
}  // namespace mapping

namespace tagfile {

struct PriorResource {
  bool symbolic = false;
  bool has_symbols = false;  // the Tag List has rows
  long mapped_symbols = 0;   // Tag List rows with Source 1 (mapped)
  std::vector<mapping::ConnectionDescription> connections;
  std::vector<std::string> block_types;  // the Block table's keys
};

class PriorTagFile {
 public:
  // Throws a ToolError when the file cannot be opened.
  explicit PriorTagFile(const std::string& path);
  ~PriorTagFile();
  PriorTagFile(const PriorTagFile&) = delete;
  PriorTagFile& operator=(const PriorTagFile&) = delete;

  // None when no resource of that name exists.
  std::optional<PriorResource> Resource(const std::string& name);
  std::optional<mapping::ResourceDescription> ResourceProperties(const std::string& name);
  // The block with its member tree, as the mapping description holds it;
  // none when the resource has no such block.
  std::optional<mapping::BlockDescription> Block(const std::string& resource, const std::string& block_type);

 private:
  std::optional<PriorResource> ReadResource(const std::string& name);
  std::optional<mapping::ResourceDescription> ReadResourceProperties(const std::string& name);
  std::optional<mapping::BlockDescription> ReadBlock(const std::string& resource, const std::string& block_type);

  std::unique_ptr<mapping::ReadOnlyFile> file_;
  tf::dao::Database* database_ = nullptr;  // file_'s
};

}  // namespace tagfile
