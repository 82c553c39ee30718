/*
 * Exports a tag file as a stream of sink calls. It opens the file read-only, takes one read
 * snapshot for every table it reads, and loads all resources, narrowing them to the one asked for
 * when a name is given. For each resource it reads the connections, hands the resource to the
 * sink, then walks its Tag List table for symbols and its Block table for blocks. Every table goes
 * through TableRows, so texts are checked for UTF-8 as they are read. Symbol and block
 * descriptions are reused from row to row, so every field is set or cleared on each row.
 */
#include "tools/mapping/tag_file_export.h"

#include <memory>
#include <utility>
#include <vector>

#include "tfplatform/dao/database.h"
#include "tfplatform/dao/engine.h"
#include "tfplatform/dao/read_snapshot.h"
#include "tfplatform/text/ascii.h"
#include "tools/mapping/block_trees.h"
#include "tools/mapping/read_only_file.h"
#include "tools/mapping/table_rows.h"

namespace mapping {
namespace {

// Yes/no columns are compared as text: only exactly "True" counts, so any other text, or a null
// read as empty, gives false.
constexpr std::string_view kTrue = "True";

// Indices into the SELECT's column list, in the same order.
enum ResourceColumn { kResourceId, kVextPath, kDcomAddress, kInstanceName, kMoniker, kVersion, kDefaultResource };

// All resources are read before any sink call, so a requested name can be looked up among them.
std::vector<ResourceDescription> ReadResources(const tf::dao::ReadSnapshot& snapshot, tf::dao::Database& database) {
  std::vector<ResourceDescription> resources;
  TableRows rows(snapshot, database, "Resource",
                 "[Resource ID], [Vext Path], [DCOM Address], [Instance Name], [Moniker], [Version], "
                 "[Default Resource]",
                 kResourceId);
  for (; !rows.AtEnd(); rows.Next()) {
    ResourceDescription resource;
    rows.ReadText(kResourceId, resource.name);
    rows.ReadText(kVextPath, resource.vext_path);
    rows.ReadText(kDcomAddress, resource.dcom_address);
    rows.ReadText(kInstanceName, resource.instance_name);
    rows.ReadText(kMoniker, resource.moniker);
    rows.ReadText(kVersion, resource.version);
    resource.is_default = rows.Text(kDefaultResource) == kTrue;
    resources.push_back(std::move(resource));
  }
  return resources;
}

// The resource named `wanted` as the server finds it: without regard to
// ASCII case, as the Resource table's key compares (so at most one matches).
ResourceDescription PickResource(std::vector<ResourceDescription>& resources, const std::string& wanted,
                                 const std::string& path) {
  for (ResourceDescription& resource : resources) {
    // Moving the match out is enough, because the caller clears the vector right afterwards.
    if (tf::text::EqualsIgnoringAsciiCase(resource.name, wanted)) return std::move(resource);
  }
  throw ExportError(ExportError::Kind::kNoSuchResource, "no resource " + wanted + " in " + path);
}

void ReadConnections(const tf::dao::ReadSnapshot& snapshot, tf::dao::Database& database,
                     ResourceDescription& resource) {
  // A resource's connections live in a table named after it, so a bracket in the resource name
  // raises ExportError from TableRows.
  TableRows rows(snapshot, database, "Connection " + resource.name, "[Connection], [Default Connection]", 0);
  for (; !rows.AtEnd(); rows.Next()) {
    ConnectionDescription connection;
    rows.ReadText(0, connection.name);
    connection.is_default = rows.Text(1) == kTrue;
    resource.connections.push_back(std::move(connection));
  }
}

enum SymbolColumn {
  kSymbolName,
  kDataType,
  kBlockType,
  kAddress,
  kSource,
  kConnection,
  kVisible,
  kAccess,
  kEuHi,
  kEuLo,
};

void ExportSymbols(const tf::dao::ReadSnapshot& snapshot, tf::dao::Database& database, const std::string& path,
                   const std::string& resource, DescriptionSink& sink) {
  TableRows rows(snapshot, database, "Tag List " + resource,
                 "[Symbol Name], [Data Type], [Block Type], [Address], [Source], [Connection], [Visible], "
                 "[Access], [EUHi], [EULo]",
                 kSymbolName);
  const InputPlace place{path, rows.Table()};
  // One description reused row after row keeps the texts' buffers.
  SymbolDescription symbol;
  for (; !rows.AtEnd(); rows.Next()) {
    rows.ReadText(kSymbolName, symbol.name);
    // The code is narrowed to int here; whether it fits a byte is left to the sink.
    symbol.data_type = static_cast<int>(rows.Integer(kDataType));
    rows.ReadText(kBlockType, symbol.block_type);
    rows.ReadText(kAddress, symbol.address);
    symbol.source = static_cast<int>(rows.Integer(kSource));
    rows.ReadText(kConnection, symbol.connection);
    symbol.visible = static_cast<int>(rows.Integer(kVisible));
    symbol.access = static_cast<int>(rows.Integer(kAccess));
    symbol.eu_hi = rows.Double(kEuHi);
    symbol.eu_lo = rows.Double(kEuLo);
    sink.OnSymbol(symbol, place);
  }
}

void ExportBlocks(const tf::dao::ReadSnapshot& snapshot, tf::dao::Database& database, const std::string& path,
                  const std::string& resource, DescriptionSink& sink) {
  // The top-level rows are read once up front, then looked up for each block by its Block Type and
  // tag name.
  const TopLevelRows top_level_rows = ReadTopLevelRows(snapshot, database, resource);
  BlockTrees trees(snapshot, database, resource);
  TableRows rows(snapshot, database, "Block " + resource, "[Block Type], [Symbol Name]", 0);
  const InputPlace place{path, rows.Table()};
  BlockDescription block;
  for (; !rows.AtEnd(); rows.Next()) {
    rows.ReadText(0, block.block_type);
    rows.ReadText(1, block.tag_name);
    if (const TopLevelRow* top = FindTopLevelRow(top_level_rows, block.block_type, block.tag_name)) {
      trees.Read(top->id, block);
    } else {
      // Without this, the reused block would keep the previous block's size and members.
      block.size = 0;
      block.members.clear();
    }
    sink.OnBlock(block, place);
  }
}

}  // namespace

void ExportTagFile(const std::string& path, const std::optional<std::string>& resource, DescriptionSink& sink) {
  ReadOnlyFile file(path);
  tf::dao::Database& database = file.Database();
  // Declared after file, so it is destroyed before the file and its workspace close.
  const tf::dao::ReadSnapshot snapshot(database);
  std::vector<ResourceDescription> resources = ReadResources(snapshot, database);
  if (resource) {
    ResourceDescription picked = PickResource(resources, *resource, path);
    resources.clear();
    resources.push_back(std::move(picked));
  }
  for (ResourceDescription& described : resources) {
    ReadConnections(snapshot, database, described);
    // Connections are read before OnResource, because the resource handed to the sink carries
    // them.
    sink.OnResource(described, InputPlace{path, "Resource"});
    ExportSymbols(snapshot, database, path, described.name, sink);
    ExportBlocks(snapshot, database, path, described.name, sink);
  }
  // Reached only when nothing threw, so the sink sees OnEnd only after a complete export.
  sink.OnEnd();
}

}  // namespace mapping
