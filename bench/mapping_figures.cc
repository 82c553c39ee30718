// mapping_run_L_vs_bulk_floor: `tagfile map` of the L data set's description
// into a new tag file (through the interfaces, in one batch, the Lookup Table
// made at the end) against plain SQLite making the same tables with their
// indexes and inserting the same rows, read into memory beforehand, in one
// transaction.
// map_memory_L_vs_S: the peak resident memory of `tagfile map` of L against
// that of S: a run streams, so it must not grow with the input.
// mapping_run_no_batch_per_row_vs_row_commit: the same run of S without the
// batch, every call committing on its own, against plain SQLite inserting
// the same rows one commit each.
//
// The runs are the tagfile command as a child process, so that the path a
// tool takes is the one measured, and its peak memory is the kernel's count
// (see child_runner.h).
#include "bench/mapping_figures.h"

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "bench/child_runner.h"
#include "bench/mapping_data.h"
#include "bench/raw_sqlite.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

// tagfile with `args`, the module given.
ChildRun RunTagfile(const std::vector<std::string>& args) {
  std::vector<std::string> all = {TFBENCH_TAGFILE, "--module", TFBENCH_MODULE};
  all.insert(all.end(), args.begin(), args.end());
  return RunChild(all);
}

fs::path FreshTagFile(const RunSettings& settings, const std::string& name) {
  const fs::path path = settings.data_dir / name;
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path.string() + suffix);
  RunTagfile({"create", path.string()});
  return path;
}

ChildRun Map(const RunSettings& settings, const std::string& size, const char* side, bool batch) {
  const fs::path input = MappingDescription(settings, size);
  const fs::path file = FreshTagFile(settings, "map-" + size + "-" + side + ".ssd");
  std::vector<std::string> args = {"map", file.string(), input.string()};
  if (!batch) args.push_back("--no-batch");
  return RunTagfile(args);
}

// The tables of a tag file as plain SQLite sees them, with their rows.
struct TableCopy {
  std::string name;
  std::string create;
  std::vector<std::string> indexes;
  int columns = 0;
  std::vector<std::variant<std::monostate, std::int64_t, double, std::string>> cells;  // row after row
};

std::vector<TableCopy> ReadTables(const fs::path& path) {
  RawDatabase raw(path.string());
  std::vector<TableCopy> tables;
  {
    RawStatement list(raw.get(),
                      "SELECT name, sql FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                      "ESCAPE '\\' AND name NOT LIKE '\\_\\_tf\\_%' ESCAPE '\\' ORDER BY rowid");
    while (list.Step()) {
      TableCopy table;
      table.name = reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0));
      table.create = reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 1));
      tables.push_back(std::move(table));
    }
  }
  for (TableCopy& table : tables) {
    RawStatement indexes(raw.get(),
                         "SELECT sql FROM sqlite_schema WHERE type = 'index' AND sql IS NOT NULL AND "
                         "tbl_name = ?");
    indexes.Bind(1, std::string_view(table.name));
    while (indexes.Step())
      table.indexes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(indexes.get(), 0)));
    RawStatement rows(raw.get(), "SELECT * FROM " + Quoted(table.name) + " ORDER BY rowid");
    table.columns = sqlite3_column_count(rows.get());
    while (rows.Step()) {
      for (int c = 0; c < table.columns; ++c) {
        switch (sqlite3_column_type(rows.get(), c)) {
          case SQLITE_INTEGER:
            table.cells.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(rows.get(), c)));
            break;
          case SQLITE_FLOAT:
            table.cells.emplace_back(sqlite3_column_double(rows.get(), c));
            break;
          case SQLITE_NULL:
            table.cells.emplace_back(std::monostate());
            break;
          default:
            table.cells.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), c)),
                                                 static_cast<std::size_t>(sqlite3_column_bytes(rows.get(), c))));
        }
      }
    }
  }
  return tables;
}

// The floor: the tables and indexes made and every row inserted with one
// prepared statement a table, in one transaction, or with `per_row` one
// commit each.
double Floor(const RunSettings& settings, const std::vector<TableCopy>& tables, const char* name, bool per_row) {
  const fs::path path = settings.data_dir / name;
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path.string() + suffix);
  {
    sqlite3* made = nullptr;
    sqlite3_open(path.string().c_str(), &made);
    sqlite3_close(made);
  }
  RawDatabase raw(path.string());
  Stopwatch watch;
  if (!per_row) raw.Exec("BEGIN");
  for (const TableCopy& table : tables) {
    raw.Exec(table.create);
    for (const std::string& index : table.indexes) raw.Exec(index);
  }
  for (const TableCopy& table : tables) {
    if (table.columns == 0) continue;
    std::string sql = "INSERT INTO " + Quoted(table.name) + " VALUES (?";
    for (int c = 1; c < table.columns; ++c) sql += ", ?";
    RawStatement insert(raw.get(), sql + ")");
    for (std::size_t at = 0; at < table.cells.size(); at += static_cast<std::size_t>(table.columns)) {
      for (int c = 0; c < table.columns; ++c) {
        const auto& cell = table.cells[at + static_cast<std::size_t>(c)];
        if (const auto* whole = std::get_if<std::int64_t>(&cell)) {
          insert.Bind(c + 1, *whole);
        } else if (const auto* real = std::get_if<double>(&cell)) {
          insert.Bind(c + 1, *real);
        } else if (const auto* text = std::get_if<std::string>(&cell)) {
          sqlite3_bind_text(insert.get(), c + 1, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
        } else {
          insert.BindNull(c + 1);
        }
      }
      insert.Run();
    }
  }
  if (!per_row) raw.Exec("COMMIT");
  return watch.Seconds();
}

std::vector<Sample> MappingRunVsBulk(const RunSettings& settings) {
  const std::string size = settings.name_space_large;
  const ChildRun first = Map(settings, size, "engine", true);
  const std::vector<TableCopy> tables = ReadTables(settings.data_dir / ("map-" + size + "-engine.ssd"));
  std::vector<Sample> samples;
  samples.push_back({first.seconds, Floor(settings, tables, "map-floor.ssd", false)});
  for (int r = 1; r < settings.repeat; ++r) {
    samples.push_back(Alternate(
        r, [&] { return Map(settings, size, "engine", true).seconds; },
        [&] { return Floor(settings, tables, "map-floor.ssd", false); }));
  }
  return samples;
}

std::vector<Sample> MapMemory(const RunSettings& settings) {
  std::vector<Sample> samples;
  for (int r = 0; r < settings.repeat; ++r) {
    samples.push_back({Map(settings, settings.name_space_large, "memory", true).peak_bytes,
                       Map(settings, settings.name_space_small, "memory", true).peak_bytes});
  }
  return samples;
}

std::vector<Sample> NoBatchVsRowCommit(const RunSettings& settings) {
  const std::string size = settings.name_space_small;
  const ChildRun first = Map(settings, size, "rows", false);
  const std::vector<TableCopy> tables = ReadTables(settings.data_dir / ("map-" + size + "-rows.ssd"));
  std::vector<Sample> samples;
  samples.push_back({first.seconds, Floor(settings, tables, "map-rows-floor.ssd", true)});
  for (int r = 1; r < settings.repeat; ++r) {
    samples.push_back(Alternate(
        r, [&] { return Map(settings, size, "rows", false).seconds; },
        [&] { return Floor(settings, tables, "map-rows-floor.ssd", true); }));
  }
  return samples;
}

}  // namespace

std::vector<Figure> MappingFigures() {
  return {
      {"mapping_run_L_vs_bulk_floor", 2.0, "map", "floor", MappingRunVsBulk},
      {"map_memory_L_vs_S", 1.5, "large", "small", MapMemory, Unit::kBytes},
      {"mapping_run_no_batch_per_row_vs_row_commit", 1.5, "map", "floor", NoBatchVsRowCommit},
  };
}

}  // namespace bench
