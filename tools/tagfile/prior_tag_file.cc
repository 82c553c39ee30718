#include "tools/tagfile/prior_tag_file.h"

#include <map>

#include "tfplatform/dao/dao_error.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/recordset.h"
#include "tools/mapping/read_only_file.h"
#include "tools/tagfile/tool_error.h"

namespace tagfile {
namespace {

constexpr std::string_view kSymbolic = "<Symbolic>";

// A text literal of the engine's SQL: apostrophes doubled, so that no name
// can end the literal.
std::string Literal(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  quoted += '\'';
  return quoted;
}

// A table of a resource in brackets. Resource names made by the system hold
// no bracket; one that does names no table we could read.
std::string Table(std::string_view kind, const std::string& resource) {
  if (resource.find_first_of("[]") != std::string::npos) {
    throw tf::dao::DaoError(tf::dao::ErrorNumber::kTableNotFound, "no table for the resource " + resource);
  }
  std::string table = "[";
  table += kind;
  table += ' ';
  table += resource;
  table += ']';
  return table;
}

mapping::OptionalText Text(tf::dao::Recordset& rows, int column) {
  if (rows.IsNull(column)) return std::nullopt;
  return std::string(rows.GetText(column));
}

// The rows of `sql`, each handed to `row`.
template <class Row>
void ForEachRow(tf::dao::Database& database, const std::string& sql, Row&& row) {
  std::unique_ptr<tf::dao::Recordset> rows = database.OpenRecordset(sql, tf::dao::dbOpenDynaset);
  if (!(rows->IsBOF() && rows->IsEOF())) rows->MoveFirst();
  for (; !rows->IsEOF(); rows->MoveNext()) {
    if (!row(*rows)) break;
  }
  rows->Close();
}

// The rows of `sql`, counted by walking them (the engine's SQL has no COUNT).
long CountOf(tf::dao::Database& database, const std::string& sql) {
  long count = 0;
  ForEachRow(database, sql, [&](tf::dao::Recordset&) {
    ++count;
    return true;
  });
  return count;
}

// Runs `read`; an engine error becomes a ToolError naming what was read.
template <class Read>
auto Reading(const std::string& what, Read&& read) {
  try {
    return read();
  } catch (const tf::dao::DaoError& error) {
    ThrowStatus(error.Status(), "cannot read " + what + " as it stood before the run");
  }
}

}  // namespace

PriorTagFile::PriorTagFile(const std::string& path) {
  try {
    file_ = std::make_unique<mapping::ReadOnlyFile>(path);
  } catch (const tf::dao::DaoError& error) {
    ThrowStatus(error.Status(), "cannot open " + path);
  }
  database_ = &file_->Database();
}

PriorTagFile::~PriorTagFile() = default;

std::optional<mapping::ResourceDescription> PriorTagFile::ReadResourceProperties(const std::string& name) {
  std::optional<mapping::ResourceDescription> found;
  ForEachRow(*database_,
             "SELECT [Resource ID], [Vext Path], [DCOM Address], [Instance Name], [Moniker], [Version], "
             "[Default Resource] FROM [Resource] WHERE [Resource ID] = " +
                 Literal(name),
             [&](tf::dao::Recordset& rows) {
               // The filter matches without regard to case; the resource is
               // the row named byte for byte.
               if (Text(rows, 0) != name) return true;
               mapping::ResourceDescription resource;
               resource.name = name;
               resource.vext_path = Text(rows, 1);
               resource.dcom_address = Text(rows, 2);
               resource.instance_name = Text(rows, 3);
               resource.moniker = Text(rows, 4);
               resource.version = Text(rows, 5);
               resource.is_default = Text(rows, 6) == "True";
               found = std::move(resource);
               return false;
             });
  return found;
}

std::optional<PriorResource> PriorTagFile::ReadResource(const std::string& name) {
  std::optional<mapping::ResourceDescription> properties = ReadResourceProperties(name);
  if (!properties) return std::nullopt;
  PriorResource resource;
  resource.symbolic = properties->vext_path == kSymbolic;
  const std::string tag_list = Table("Tag List", name);
  resource.mapped_symbols = CountOf(*database_, "SELECT [Source] FROM " + tag_list + " WHERE [Source] = 1");
  ForEachRow(*database_, "SELECT [Symbol Name] FROM " + tag_list, [&](tf::dao::Recordset&) {
    resource.has_symbols = true;
    return false;
  });
  ForEachRow(*database_, "SELECT [Connection], [Default Connection] FROM " + Table("Connection", name),
             [&](tf::dao::Recordset& rows) {
               resource.connections.push_back({Text(rows, 0).value_or(""), Text(rows, 1) == "True"});
               return true;
             });
  ForEachRow(*database_, "SELECT [Block Type] FROM " + Table("Block", name), [&](tf::dao::Recordset& rows) {
    resource.block_types.push_back(Text(rows, 0).value_or(""));
    return true;
  });
  return resource;
}

std::optional<mapping::BlockDescription> PriorTagFile::ReadBlock(const std::string& resource,
                                                                 const std::string& block_type) {
  std::optional<mapping::BlockDescription> block;
  ForEachRow(*database_,
             "SELECT [Block Type], [Symbol Name] FROM " + Table("Block", resource) +
                 " WHERE [Block Type] = " + Literal(block_type),
             [&](tf::dao::Recordset& rows) {
               if (Text(rows, 0) != block_type) return true;
               block = mapping::BlockDescription{block_type, Text(rows, 1).value_or(""), 0, {}};
               return false;
             });
  if (!block) return std::nullopt;

  // The block's own row, which holds its size: the level-1 row of its block
  // type named as its symbol, else the first level-1 row of its block type.
  const std::string structure = Table("Structure", resource);
  std::optional<std::pair<std::int64_t, int>> top;
  std::optional<std::pair<std::int64_t, int>> first;
  ForEachRow(*database_,
             "SELECT [ID], [Symbol Name], [Block Type], [Size] FROM " + structure +
                 " WHERE [Level] = 1 AND [Block Type] = " + Literal(block_type) + " ORDER BY [ID]",
             [&](tf::dao::Recordset& rows) {
               if (Text(rows, 2) != block_type) return true;
               const std::pair<std::int64_t, int> row = {rows.GetInteger(0), static_cast<int>(rows.GetInteger(3))};
               if (Text(rows, 1) == block->tag_name) {
                 top = row;
                 return false;
               }
               if (!first) first = row;
               return true;
             });
  if (!top) top = first;
  if (!top) return block;
  block->size = top->second;
  const std::int64_t top_id = top->first;

  // The members follow the block's row in ID order, depth-first, until the
  // next row at level 1. `open[d]` is the list that takes a member of level
  // d + 2; a deeper member belongs to the last member of the level above it.
  std::vector<std::int64_t> ids;  // of the members in tree order
  bool any_array = false;
  std::vector<std::vector<mapping::MemberDescription>*> open = {&block->members};
  std::int64_t last_id = top_id;
  ForEachRow(*database_,
             "SELECT [ID], [Level], [Symbol Name], [Data Type], [Block Type], [Size], [Offset], [Array Dims], "
             "[Connection] FROM " +
                 structure + " WHERE [ID] > " + std::to_string(top_id) + " ORDER BY [ID]",
             [&](tf::dao::Recordset& rows) {
               const std::int64_t level = rows.GetInteger(1);
               if (level <= 1) return false;
               const std::size_t depth = static_cast<std::size_t>(level - 2);
               if (depth < open.size()) open.resize(depth + 1);
               std::vector<mapping::MemberDescription>& siblings = *open.back();
               mapping::MemberDescription& member = siblings.emplace_back();
               member.name = Text(rows, 2).value_or("");
               member.data_type = static_cast<int>(rows.GetInteger(3));
               member.type_name = Text(rows, 4);
               member.size = static_cast<int>(rows.GetInteger(5));
               member.offset = static_cast<int>(rows.GetInteger(6));
               member.connection = Text(rows, 8);
               last_id = rows.GetInteger(0);
               ids.push_back(last_id);
               any_array = any_array || rows.GetInteger(7) > 0;
               // Valid until a sibling of `member` is added, which drops it first.
               open.push_back(&member.members);
               return true;
             });
  if (any_array) {
    // The tree is whole now: its members' places no longer move.
    std::map<std::int64_t, mapping::MemberDescription*> by_id;
    std::size_t next = 0;
    const auto index = [&](auto& self, std::vector<mapping::MemberDescription>& members) -> void {
      for (mapping::MemberDescription& member : members) {
        by_id[ids[next++]] = &member;
        self(self, member.members);
      }
    };
    index(index, block->members);
    ForEachRow(*database_,
               "SELECT [ID], [Low Bound], [High Bound] FROM " + Table("Bounds", resource) + " WHERE [ID] > " +
                   std::to_string(top_id) + " AND [ID] <= " + std::to_string(last_id) + " ORDER BY [ID], [Dimension]",
               [&](tf::dao::Recordset& rows) {
                 auto member = by_id.find(rows.GetInteger(0));
                 if (member != by_id.end()) {
                   member->second->dimensions.push_back(
                       {static_cast<int>(rows.GetInteger(1)), static_cast<int>(rows.GetInteger(2))});
                 }
                 return true;
               });
  }
  return block;
}

std::optional<PriorResource> PriorTagFile::Resource(const std::string& name) {
  return Reading("the resource " + name, [&] { return ReadResource(name); });
}

std::optional<mapping::ResourceDescription> PriorTagFile::ResourceProperties(const std::string& name) {
  return Reading("the resource " + name, [&] { return ReadResourceProperties(name); });
}

std::optional<mapping::BlockDescription> PriorTagFile::Block(const std::string& resource,
                                                             const std::string& block_type) {
  return Reading("the block " + block_type + " of the resource " + resource,
                 [&] { return ReadBlock(resource, block_type); });
}

}  // namespace tagfile
