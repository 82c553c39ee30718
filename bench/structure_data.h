// The engine figures' data: tag files holding one resource's Structure table
// of a given number of rows and its Bounds table, related with update and
// delete cascade, made with the store's own table layouts.
//
// The rows are a function of their ID, so every side of a figure can know
// what it should find. Blocks of 1,000 rows one after the other: the block
// symbol (level 1, "DB<n>"), then 999 members, in cycles of ten: a structure
// at level 2 with three members and a nested structure at level 3, whose two
// members are at level 4, then an array, a plain member and another member at
// level 2. Every 20th row is an array of one dimension, every 50th one of two
// (one Bounds row per dimension). A member's name carries its place in the
// block, so a level and a name occur once in each block.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "bench/harness.h"
#include "store/structure_record_set.h"
#include "tfplatform/dao/database.h"

namespace bench {

inline constexpr std::string_view kResourceId = "PLC1";
inline constexpr long kBlockRows = 1000;

// "Structure PLC1" and "Bounds PLC1".
std::string StructureTableName();
std::string BoundsTableName();

// The row of `id` (from 1), as the record class holds it.
tfs::store::StructureRow StructureRowAt(long id);

// A tag file of `rows` Structure rows in the data folder, made when missing
// and reused otherwise; the engine figures only read it or put it back as it was.
std::filesystem::path StructureTagFile(const RunSettings& settings, long rows);
// Copies of it for the shift, which moves rows for good: the engine's, and the
// floor's without the layer's triggers (the floor cascades by itself).
std::filesystem::path ShiftTagFile(const RunSettings& settings, long rows);
std::filesystem::path ShiftFloorFile(const RunSettings& settings, long rows);

// Opens a tag file through the engine, the store's extra indexes declared
// first, as the system opens one.
std::unique_ptr<tf::dao::Database> OpenTagFile(const std::filesystem::path& path);

}  // namespace bench
