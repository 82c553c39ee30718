// Names of the tag file's tables and of the relation every resource has.
// Every part that names a table or the relation takes the name from here.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "tfplatform/dao/schema.h"

namespace tfs::store {

inline constexpr std::string_view kResourceTableName = "Resource";
inline constexpr std::string_view kLookupTableName = "Lookup Table";

// The five tables a resource owns. Each is named by its kind word, one blank
// and the Resource ID (a result of MakeSafeName, so the bracketed form holds
// no closing bracket).
enum class ResourceTable { kTagList, kStructure, kBounds, kBlock, kConnection };

// The order in which a new resource's tables are created.
inline constexpr std::array<ResourceTable, 5> kResourceTableCreationOrder = {
    ResourceTable::kConnection, ResourceTable::kBlock, ResourceTable::kTagList, ResourceTable::kStructure,
    ResourceTable::kBounds};
// The order in which a deleted resource's tables are dropped (after the relation).
inline constexpr std::array<ResourceTable, 5> kResourceTableDeletionOrder = {
    ResourceTable::kConnection, ResourceTable::kBlock, ResourceTable::kStructure, ResourceTable::kTagList,
    ResourceTable::kBounds};

// "Tag List", "Structure", "Bounds", "Block", "Connection".
std::string_view KindWord(ResourceTable kind);

// The name toward the engine's table-definition operations: "Tag List PLC1".
std::string TableName(ResourceTable kind, std::string_view resource_id);
// The name inside SQL text: "[Tag List PLC1]".
std::string BracketedTableName(ResourceTable kind, std::string_view resource_id);
// Any table name in brackets: "[Resource]".
std::string Bracketed(std::string_view table_name);

// The relation between Structure <id> and Bounds <id>: "<id> UpdateDeleteCascade1".
inline constexpr std::string_view kRelationSuffix = " UpdateDeleteCascade1";
// Update cascade plus delete cascade.
inline constexpr long kCascadeRelationAttributes = tf::dao::dbRelationUpdateCascade | tf::dao::dbRelationDeleteCascade;
std::string RelationName(std::string_view resource_id);
// Primary table Structure <id>, foreign table Bounds <id>, ID to ID, with
// update and delete cascade: deleting a Structure row deletes its bounds, and
// changing its ID moves them along.
tf::dao::RelationInfo StructureBoundsRelation(std::string_view resource_id);

}  // namespace tfs::store
