// The name-space figures' data and their way to the server object: tag files
// of the data set sizes S, M and L (made once in the data folder, reused
// afterwards), a server object with a tag file open, and the members of one
// block of 1,000 members to ask about.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bench/harness.h"
#include "core/tag_file_server.h"
#include "generator/data_set.h"
#include "tfplatform/com/com_ptr.h"

namespace bench {

// The data set tag file of `size` ("S", "M" or "L") with its Lookup Table,
// made when missing: a new tag file through the server object's Create, the
// data set written into it, then the Lookup Table made by the server (opening
// a tag file without one runs CreateLookUpTable). A file whose Lookup Table
// does not hold the expected entries is not kept: NotMeasured is thrown then
// (CreateLookUpTable not done yet).
std::filesystem::path NameSpaceTagFile(const RunSettings& settings, std::string_view size);
dataset::DataSetCounts NameSpaceCounts(std::string_view size);

// The calling thread ready for server objects for the rest of the process:
// in an apartment, with a registry file of its own in the data folder and
// the server core's pauses (on Close and on the last release) skipped, since
// no figure times them.
void PrepareServerThread(const RunSettings& settings);

// A server object holding one tag file open through its ITFEngineer2 face.
class OpenServer {
 public:
  explicit OpenServer(const std::filesystem::path& file);
  ~OpenServer();
  OpenServer(const OpenServer&) = delete;
  OpenServer& operator=(const OpenServer&) = delete;

  ITFEngineer2* Engineer() const { return engineer_.Get(); }
  INSInfo2* NameSpace() const { return names_.Get(); }
  IUpdate2* Update() const { return update_.Get(); }
  tfs::CTagFileServer2& Server() const { return *tfs::CTagFileServer2::FromUnknown(engineer_.Get()); }

 private:
  tf::ComPtr<ITFEngineer2> engineer_;
  tf::ComPtr<INSInfo2> names_;
  tf::ComPtr<IUpdate2> update_;
};

// A new server object (not yet holding a tag file).
tf::ComPtr<ITFEngineer2> NewServer();
// Throws std::runtime_error naming `what` when `status` is a failure, and
// NotMeasured when it is E_NOTIMPL.
void Check(HRESULT status, const char* what);

// One member of the block: its element names (resource, block symbol,
// enclosing members, itself) and what kind it is.
struct BlockMember {
  std::vector<std::string> elements;
  std::string full_name;  // elements joined by "\"
  bool structured = false;
};

// The members of the middle block of the last resource (a controller
// program's resource in every size), in tree order, read from the tag file.
struct BlockMembers {
  std::string resource;
  std::string block;
  std::vector<BlockMember> members;
};
BlockMembers MiddleBlockMembers(const std::filesystem::path& file);

}  // namespace bench
