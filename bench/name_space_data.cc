/*
 * Provides the name-space figures' tag files and server access. NameSpaceTagFile builds a data set
 * file once under a versioned name and reuses it afterwards: the server creates an empty tag file,
 * the generator fills it, and opening it through the server makes the Lookup Table.
 * PrepareServerThread must run before any server object is made on the thread. NewServer,
 * OpenServer and Check wrap the COM calls and turn failures into exceptions, while
 * MiddleBlockMembers reads one block's member tree straight from the file with SQLite.
 */
#include "bench/name_space_data.h"

#include <stdlib.h>

#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>

#include "bench/raw_sqlite.h"
#include "core/server_waits.h"
#include "store/table_names.h"
#include "tfplatform/apartment/apartment.h"
#include "tfplatform/com/unique_bstr.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

// Changes whenever the data set or the way the file is made changes, so that
// old files are not reused.
constexpr int kNameSpaceDataVersion = 1;

// Removes the database together with its SQLite side files; fs::remove skips any file that is not
// there.
void RemoveDatabase(const fs::path& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(path.string() + suffix);
}

void SkipWait(std::chrono::milliseconds) {}

std::string Text(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

void MakeTagFile(const fs::path& part, std::string_view size) {
  const dataset::DataSetSpec spec = dataset::SpecForSize(size);
  const dataset::DataSetCounts expected = dataset::ExpectedCounts(spec);
  {
    // Scoped so that the server closes the new empty file before the generator writes into it.
    tf::ComPtr<ITFEngineer2> creator = NewServer();
    tf::Bstr path = tf::Bstr::FromUtf8(part.string());
    Check(creator->put_TagFile(path.Get()), "put_TagFile");
    Check(creator->Create(), "Create");
    Check(creator->Close(), "Close");
  }
  Stopwatch watch;
  int last_tenth = -1;
  dataset::GenerateTagFile(part.string(), spec, [&](double done) {
    // Progress is noted once per tenth: done 0.37 gives 3, printed as 30%.
    const int tenth = static_cast<int>(done * 10);
    if (tenth != last_tenth) {
      last_tenth = tenth;
      Note("  " + std::to_string(tenth * 10) + "%");
    }
  });
  Note("data set " + std::string(size) + " written in " + std::to_string(watch.Seconds()) + " s");
  Stopwatch lookup;
  {
    // Opening a tag file without a Lookup Table runs CreateLookUpTable.
    OpenServer server(part);
  }
  Note("Lookup Table of " + std::string(size) + " made in " + std::to_string(lookup.Seconds()) + " s");
  RawDatabase raw(part.string());
  const std::int64_t rows = raw.QueryInteger("SELECT COUNT(*) FROM \"Lookup Table\"");
  // A count other than the data set's expected entries throws, so the part file is removed and
  // never renamed into place.
  if (rows != expected.lookup_entries) {
    throw NotMeasured("the Lookup Table of data set " + std::string(size) + " holds " + std::to_string(rows) +
                      " entries, not " + std::to_string(expected.lookup_entries));
  }
}

}  // namespace

dataset::DataSetCounts NameSpaceCounts(std::string_view size) {
  return dataset::ExpectedCounts(dataset::SpecForSize(size));
}

fs::path NameSpaceTagFile(const RunSettings& settings, std::string_view size) {
  const dataset::DataSetSpec spec = dataset::SpecForSize(size);
  fs::create_directories(settings.data_dir);
  const fs::path path = settings.data_dir / ("namespace-" + std::string(size) + "-seed" + std::to_string(spec.seed) +
                                             "-v" + std::to_string(kNameSpaceDataVersion) + ".ssd");
  // The seed and version in the name mean a present file matches the current spec, and a file
  // exists under this name only after the rename below.
  if (fs::exists(path)) return path;
  // A data set that could not be made is not tried again by the next figure.
  static std::map<std::string, std::string, std::less<>> failed;
  if (const auto known = failed.find(size); known != failed.end()) throw NotMeasured(known->second);
  Note("generating data set " + std::string(size) + " in " + path.string());
  const fs::path part = path.string() + ".part";
  // Leftovers of an interrupted earlier run are cleared first.
  RemoveDatabase(part);
  try {
    MakeTagFile(part, size);
  } catch (const NotMeasured& reason) {
    RemoveDatabase(part);
    failed.emplace(std::string(size), reason.what());
    throw;
  } catch (...) {
    RemoveDatabase(part);
    throw;
  }
  fs::rename(part, path);
  return path;
}

void PrepareServerThread(const RunSettings& settings) {
  // Only the first call's settings take effect; later calls return at once.
  static bool prepared = false;
  if (prepared) return;
  fs::create_directories(settings.data_dir);
  // An empty registry: default settings, tracing off.
  const fs::path registry = settings.data_dir / "tfbench-registry";
  ::setenv("TFSERVER_REGISTRY", registry.c_str(), 1);
  tfs::SetServerWaitHook(&SkipWait);
  Check(CoInitialize(nullptr), "CoInitialize");
  prepared = true;
}

tf::ComPtr<ITFEngineer2> NewServer() {
  tf::ComPtr<ITFEngineer2> engineer;
  Check(tfs::CTagFileServer2::CreateInstance(nullptr, IID_ITFEngineer2, engineer.PutVoid()), "CreateInstance");
  return engineer;
}

void Check(HRESULT status, const char* what) {
  // E_NOTIMPL is itself a failure code, so it is tested first.
  if (status == E_NOTIMPL) throw NotMeasured(std::string(what) + " answers E_NOTIMPL");
  if (FAILED(status)) {
    char code[16];
    // The status is printed as eight upper-case hex digits with leading zeros.
    std::snprintf(code, sizeof code, "%08X", static_cast<unsigned>(status));
    throw std::runtime_error(std::string(what) + " failed with " + code);
  }
}

OpenServer::OpenServer(const fs::path& file) : engineer_(NewServer()) {
  tf::Bstr path = tf::Bstr::FromUtf8(file.string());
  Check(engineer_->put_TagFile(path.Get()), "put_TagFile");
  Check(engineer_->Open(), "Open");
  Check(engineer_->QueryInterface(IID_INSInfo2, names_.PutVoid()), "QueryInterface(INSInfo2)");
  Check(engineer_->QueryInterface(IID_IUpdate2, update_.PutVoid()), "QueryInterface(IUpdate2)");
}

OpenServer::~OpenServer() {
  // The two interfaces are released before Close. Close's result is ignored so that the destructor
  // does not throw.
  names_.Reset();
  update_.Reset();
  if (engineer_) (void)engineer_->Close();
}

BlockMembers MiddleBlockMembers(const fs::path& file) {
  RawDatabase raw(file.string());
  BlockMembers block;
  {
    // The last resource is the one with the highest rowid.
    RawStatement last(raw.get(), "SELECT \"Resource ID\" FROM \"Resource\" ORDER BY rowid DESC LIMIT 1");
    if (!last.Step()) throw std::runtime_error(file.string() + " holds no resource");
    block.resource = Text(last.get(), 0);
  }
  const std::string structure = tfs::store::TableName(tfs::store::ResourceTable::kStructure, block.resource);
  const std::int64_t blocks = raw.QueryInteger("SELECT COUNT(*) FROM " + Quoted(structure) + " WHERE \"Level\" = 1");
  RawStatement first(raw.get(), "SELECT \"ID\", \"Symbol Name\" FROM " + Quoted(structure) +
                                    " WHERE \"Level\" = 1 ORDER BY \"ID\" LIMIT 1 OFFSET ?");
  // Skipping half the level-1 rows picks the middle block: with 5 blocks the offset is 2, which
  // gives the third block.
  first.Bind(1, blocks / 2);
  if (!first.Step()) throw std::runtime_error(file.string() + " holds no block");
  const std::int64_t first_id = sqlite3_column_int64(first.get(), 0);
  block.block = Text(first.get(), 1);

  // Rows after the block's ID, in ID order, are its descendants until the next row at level 1 or
  // below.
  RawStatement tree(raw.get(), "SELECT \"Level\", \"Symbol Name\", \"Data Type\" FROM " + Quoted(structure) +
                                   " WHERE \"ID\" > ? ORDER BY \"ID\"");
  tree.Bind(1, first_id);
  // path[k]: the element at level k (path[0] the resource, path[1] the block).
  std::vector<std::string> path = {block.resource, block.block};
  while (tree.Step()) {
    const int level = sqlite3_column_int(tree.get(), 0);
    if (level <= 1) break;
    // Truncating to the row's level and then appending puts the member at path[level]. A level-2
    // row after the block gives {resource, block, member}, and a following level-3 row gives four
    // elements under it.
    path.resize(static_cast<std::size_t>(level));
    path.push_back(Text(tree.get(), 1));
    const int data_type = sqlite3_column_int(tree.get(), 2);
    BlockMember member;
    member.elements = path;
    for (const std::string& element : path) member.full_name += (member.full_name.empty() ? "" : "\\") + element;
    member.structured = data_type == 32 || data_type == 64;
    block.members.push_back(std::move(member));
  }
  if (block.members.empty()) throw std::runtime_error(file.string() + ": the middle block has no members");
  return block;
}

}  // namespace bench
