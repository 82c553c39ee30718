#include "store/table_names.h"

namespace store {

namespace {

constexpr std::array<std::string_view, 5> kKindWords = {"Tag List", "Structure", "Bounds", "Block", "Connection"};

}  // namespace

std::string_view KindWord(ResourceTable kind) { return kKindWords[static_cast<std::size_t>(kind)]; }

std::string TableName(ResourceTable kind, std::string_view resourceId) {
  std::string name(KindWord(kind));
  name += ' ';
  name += resourceId;
  return name;
}

std::string BracketedTableName(ResourceTable kind, std::string_view resourceId) {
  return Bracketed(TableName(kind, resourceId));
}

std::string Bracketed(std::string_view tableName) {
  std::string name;
  name.reserve(tableName.size() + 2);
  name += '[';
  name += tableName;
  name += ']';
  return name;
}

std::string RelationName(std::string_view resourceId) {
  std::string name(resourceId);
  name += kRelationSuffix;
  return name;
}

tf::dao::RelationInfo StructureBoundsRelation(std::string_view resourceId) {
  tf::dao::RelationInfo relation;
  relation.name = RelationName(resourceId);
  relation.table = TableName(ResourceTable::kStructure, resourceId);
  relation.foreignTable = TableName(ResourceTable::kBounds, resourceId);
  relation.field = "ID";
  relation.foreignField = "ID";
  relation.attributes = kCascadeRelationAttributes;
  return relation;
}

}  // namespace store
