/*
 * Generates the engine figures' tag files and caches them in the data folder, under names carrying
 * kDataVersion and the row count. The engine first makes the Structure and Bounds tables and their
 * relation from the store's layouts. Plain SQLite then inserts rows computed by StructureRowAt
 * from their ID, all in one transaction. Cached builds each file under a .part name and renames it
 * only when complete. The shift files are copies of the structure file, the floor's with every
 * trigger dropped.
 */
#include "bench/structure_data.h"

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "bench/raw_sqlite.h"
#include "store/bounds_record_set.h"
#include "store/store_indexes.h"
#include "store/table_names.h"
#include "tfplatform/dao/engine.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

// Changes whenever the rows or the layouts change, so that old files are not reused.
constexpr int kDataVersion = 1;

// Formats into a 64-byte buffer, and longer text is cut. b defaults to 0 for one-number formats,
// where printf ignores it.
std::string Printed(const char* format, long a, long b = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// Makes the folder if needed; kind "structure", 5000 rows and ".tfdb" give
// "structure-v1-5000.tfdb".
fs::path DataFile(const RunSettings& settings, const char* kind, long rows, const char* extension) {
  fs::create_directories(settings.data_dir);
  return settings.data_dir /
         (std::string(kind) + "-v" + std::to_string(kDataVersion) + "-" + std::to_string(rows) + extension);
}

// Removes the file together with its WAL, shared-memory and journal side files; fs::remove treats
// a missing one as no error.
void RemoveDatabase(const fs::path& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(path.string() + suffix);
}

void CreateTables(const fs::path& path) {
  tfs::DeclareStoreIndexes();
  std::unique_ptr<tf::dao::Database> db = tf::dao::Engine::Instance().DefaultWorkspace().CreateDatabase(path.string());
  tfs::CStructureRecordSet structure(db.get());
  tfs::CBoundsRecordSet bounds(db.get());
  // The record classes create the tables, so the tables get the store's layouts exactly.
  if (FAILED(structure.CreateTable(StructureTableName())) || FAILED(bounds.CreateTable(BoundsTableName()))) {
    throw std::runtime_error("creating the tables of " + path.string() + " failed");
  }
  db->CreateRelation(tfs::store::StructureBoundsRelation(kResourceId));
  // Closed before FillTables opens its own connection on the file.
  db->Close();
}

// Every column of the layout, in its order, bound from the row.
void BindRow(RawStatement& insert, const tfs::store::StructureRow& row) {
  // Binding is positional, so the order must match the columns InsertSql checked; empty texts bind
  // NULL through RawStatement::Bind.
  int i = 1;
  insert.Bind(i++, std::int64_t{row.m_ID});
  insert.Bind(i++, std::int64_t{row.m_Level});
  insert.Bind(i++, std::string_view(row.m_SymbolName));
  insert.Bind(i++, std::int64_t{row.m_DataType});
  insert.Bind(i++, std::string_view(row.m_BlockType));
  insert.Bind(i++, std::int64_t{row.m_Size});
  insert.Bind(i++, std::int64_t{row.m_Offset});
  insert.Bind(i++, std::int64_t{row.m_ArrayDims});
  insert.Bind(i++, std::string_view(row.m_Address));
  insert.Bind(i++, std::string_view(row.m_Connection));
  insert.Bind(i++, std::int64_t{row.m_Access});
  insert.Bind(i++, std::int64_t{row.m_Visible});
  insert.Bind(i++, row.m_EUHi);
  insert.Bind(i++, row.m_EULo);
  insert.Bind(i++, std::int64_t{row.m_Updated});
}

std::string InsertSql(const tf::dao::TableDefInfo& layout) {
  static const char* const kExpected[] = {"ID",     "Level",   "Symbol Name", "Data Type", "Block Type",
                                          "Size",   "Offset",  "Array Dims",  "Address",   "Connection",
                                          "Access", "Visible", "EUHi",        "EULo",      "Updated"};
  // Refuses any layout other than these 15 columns in this order, which keeps BindRow's positions
  // right. The result reads INSERT INTO "Structure PLC1" ("ID", "Level", …) VALUES (?, ?, …).
  if (layout.fields.size() != std::size(kExpected)) throw std::runtime_error("the Structure layout changed");
  std::string columns;
  std::string values;
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    if (layout.fields[i].name != kExpected[i]) throw std::runtime_error("the Structure layout changed");
    columns += (i == 0 ? "" : ", ") + Quoted(layout.fields[i].name);
    values += i == 0 ? "?" : ", ?";
  }
  return "INSERT INTO " + Quoted(layout.name) + " (" + columns + ") VALUES (" + values + ")";
}

// The rows, written by plain SQLite into the tables the engine made (its
// row-count and relation triggers keep up as they would with any writer).
void FillTables(const fs::path& path, long rows) {
  RawDatabase raw(path.string());
  // All rows go in one transaction that takes the write lock at once, so they commit together.
  raw.Exec("BEGIN IMMEDIATE");
  RawStatement structure(raw.get(), InsertSql(tfs::CStructureRecordSet::Layout(StructureTableName())));
  RawStatement bounds(raw.get(), "INSERT INTO " + Quoted(BoundsTableName()) +
                                     " (\"ID\", \"Dimension\", \"Low Bound\", \"High Bound\") VALUES (?, ?, ?, ?)");
  for (long id = 1; id <= rows; ++id) {
    const tfs::store::StructureRow row = StructureRowAt(id);
    BindRow(structure, row);
    structure.Run();
    // One Bounds row per dimension, 0..9 for the first and 0..3 for the second; id 51 (place 50,
    // two dimensions) gets both.
    for (int dimension = 1; dimension <= row.m_ArrayDims; ++dimension) {
      bounds.Bind(1, std::int64_t{id});
      bounds.Bind(2, std::int64_t{dimension});
      bounds.Bind(3, std::int64_t{0});
      bounds.Bind(4, std::int64_t{dimension == 1 ? 9 : 3});
      bounds.Run();
    }
  }
  raw.Exec("COMMIT");
}

// Makes `path` by `make` (given a temporary name) unless it exists; the file
// appears whole or not at all.
fs::path Cached(const fs::path& path, const std::function<void(const fs::path&)>& make) {
  // An existing file is reused as it is; only the version and row count in its name select it.
  if (fs::exists(path)) return path;
  const fs::path part = path.string() + ".part";
  // Clears a .part file, with its side files, left by an interrupted run.
  RemoveDatabase(part);
  make(part);
  fs::rename(part, path);
  return path;
}

}  // namespace

std::string StructureTableName() { return tfs::store::TableName(tfs::store::ResourceTable::kStructure, kResourceId); }

std::string BoundsTableName() { return tfs::store::TableName(tfs::store::ResourceTable::kBounds, kResourceId); }

tfs::store::StructureRow StructureRowAt(long id) {
  tfs::store::StructureRow row;
  // For example, id 1001 gives block 2 at place 0, the level-1 row "DB2" of size 16,000. Id 1013
  // gives place 12, a level-3 "F012" at offset 192 with address "DB2.DBW24".
  const long block = (id - 1) / kBlockRows + 1;
  const long place = (id - 1) % kBlockRows;
  row.m_ID = id;
  row.m_Connection = "PLC1";
  row.m_Access = 3;
  row.m_Visible = 1;
  if (place == 0) {
    row.m_Level = 1;
    row.m_SymbolName = Printed("DB%ld", block);
    row.m_DataType = 25;
    row.m_BlockType = "DB";
    row.m_Size = kBlockRows * 16;
    row.m_Address = row.m_SymbolName;
    return row;
  }
  // A plain member's type: one of the codes of the scalar types.
  row.m_DataType = static_cast<BYTE>(1 + (id * 7) % 24);
  row.m_Size = 16;
  row.m_Offset = place * 16;
  row.m_EUHi = 100.0;
  row.m_Address = Printed("DB%ld.DBW%ld", block, place * 2);
  const char* name = "V%03ld";
  // The last digit of the place picks the level and the name prefix; case 9 keeps the "V" default.
  switch (place % 10) {
    case 1:
      row.m_Level = 2;
      name = "S%03ld";
      row.m_DataType = 32;
      row.m_BlockType = "UDT1";
      row.m_Size = 64;
      break;
    case 2:
    case 3:
    case 4:
      row.m_Level = 3;
      name = "F%03ld";
      break;
    case 5:
      row.m_Level = 3;
      name = "T%03ld";
      row.m_DataType = 64;
      row.m_BlockType = "UDT2";
      row.m_Size = 32;
      break;
    case 6:
    case 7:
      row.m_Level = 4;
      name = "G%03ld";
      break;
    case 8:
      row.m_Level = 2;
      name = "A%03ld";
      break;
    case 9:
      row.m_Level = 2;
      break;
    default:
      row.m_Level = 2;
      name = "W%03ld";
      break;
  }
  row.m_SymbolName = Printed(name, place);
  // Places ending in 8 in each 20 are "A" rows with one dimension, and multiples of 50 are "W"
  // rows with two; no place meets both tests.
  if (place % 20 == 8) row.m_ArrayDims = 1;
  if (place % 50 == 0) row.m_ArrayDims = 2;
  return row;
}

std::filesystem::path StructureTagFile(const RunSettings& settings, long rows) {
  return Cached(DataFile(settings, "structure", rows, ".tfdb"), [&](const fs::path& part) {
    Note("generating a tag file of " + std::to_string(rows) + " Structure rows in " + settings.data_dir.string());
    CreateTables(part);
    FillTables(part, rows);
  });
}

std::filesystem::path ShiftTagFile(const RunSettings& settings, long rows) {
  const fs::path source = StructureTagFile(settings, rows);
  // A copy of the structure file, so the shift can change it for good while the original stays
  // reusable.
  return Cached(DataFile(settings, "shift-engine", rows, ".tfdb"),
                [&](const fs::path& part) { fs::copy_file(source, part); });
}

std::filesystem::path ShiftFloorFile(const RunSettings& settings, long rows) {
  const fs::path source = StructureTagFile(settings, rows);
  return Cached(DataFile(settings, "shift-floor", rows, ".db"), [&](const fs::path& part) {
    fs::copy_file(source, part);
    RawDatabase raw(part.string());
    std::vector<std::string> triggers;
    {
      // Trigger names are collected first; the block finalizes the listing statement before any
      // DROP changes the schema.
      RawStatement list(raw.get(), "SELECT name FROM sqlite_master WHERE type = 'trigger'");
      while (list.Step()) triggers.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0)));
    }
    for (const std::string& trigger : triggers) raw.Exec("DROP TRIGGER " + Quoted(trigger));
  });
}

std::unique_ptr<tf::dao::Database> OpenTagFile(const std::filesystem::path& path) {
  tfs::DeclareStoreIndexes();
  return tf::dao::Engine::Instance().DefaultWorkspace().OpenDatabase(path.string());
}

}  // namespace bench
