/*
 * Builds the names of a resource's tables and of its Structure-to-Bounds relation from the
 * Resource ID: plain names for the engine's table-definition calls, bracketed names for SQL text.
 */
#include "store/table_names.h"

namespace tfs::store {

namespace {

// Indexed by the enum's value, so this order must stay the order of ResourceTable's enumerators.
constexpr std::array<std::string_view, 5> kKindWords = {"Tag List", "Structure", "Bounds", "Block", "Connection"};

}  // namespace

std::string_view KindWord(ResourceTable kind) { return kKindWords[static_cast<std::size_t>(kind)]; }

std::string TableName(ResourceTable kind, std::string_view resource_id) {
  std::string name(KindWord(kind));
  // One blank goes between kind word and ID, so kStructure with "PLC1" gives "Structure PLC1".
  name += ' ';
  name += resource_id;
  return name;
}

std::string BracketedTableName(ResourceTable kind, std::string_view resource_id) {
  return Bracketed(TableName(kind, resource_id));
}

std::string Bracketed(std::string_view table_name) {
  std::string name;
  // Room for the two brackets added around the name.
  name.reserve(table_name.size() + 2);
  name += '[';
  name += table_name;
  name += ']';
  return name;
}

std::string RelationName(std::string_view resource_id) {
  std::string name(resource_id);
  name += kRelationSuffix;
  return name;
}

tf::dao::RelationInfo StructureBoundsRelation(std::string_view resource_id) {
  tf::dao::RelationInfo relation;
  relation.name = RelationName(resource_id);
  relation.table = TableName(ResourceTable::kStructure, resource_id);
  // Plain names, not bracketed, since the relation goes to the engine's definition operations
  // rather than into SQL text.
  relation.foreign_table = TableName(ResourceTable::kBounds, resource_id);
  relation.field = "ID";
  relation.foreign_field = "ID";
  relation.attributes = kCascadeRelationAttributes;
  return relation;
}

}  // namespace tfs::store
