// create_lookup_table_vs_floor: CreateLookUpTable (drop the Lookup Table,
// create it, one entry per plain symbol and elementary member) against
// inserting the same rows, read into memory beforehand, with one prepared
// INSERT in one transaction into a new table of the same columns.
#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "bench/name_space_data.h"
#include "bench/name_space_keys.h"
#include "bench/namespace_figures.h"
#include "bench/raw_sqlite.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

// A copy of the data set file for one side, made when missing; both sides
// replace its Lookup Table in every repetition, so it is reused as it is.
fs::path SideCopy(const fs::path& source, const char* side) {
  const fs::path copy = source.string() + "." + side;
  if (!fs::exists(copy)) {
    const fs::path part = copy.string() + ".part";
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(part.string() + suffix);
    {
      // Through SQLite, so that rows still in the source's log come along.
      RawDatabase raw(source.string());
      RawStatement vacuum(raw.get(), "VACUUM INTO ?");
      vacuum.Bind(1, std::string_view(part.string()));
      vacuum.Run();
    }
    fs::rename(part, copy);
  }
  return copy;
}

std::int64_t LookupRowCount(const fs::path& path) {
  RawDatabase raw(path.string());
  return raw.QueryInteger("SELECT COUNT(*) FROM \"Lookup Table\"");
}

double Server(IUpdate2* update, const fs::path& path, std::int64_t expected) {
  Stopwatch watch;
  Check(update->CreateLookUpTable(), "CreateLookUpTable");
  const double seconds = watch.Seconds();
  const std::int64_t written = LookupRowCount(path);
  if (written != expected) {
    throw NotMeasured("CreateLookUpTable wrote " + std::to_string(written) + " of " + std::to_string(expected) +
                      " entries");
  }
  return seconds;
}

// The floor's table is the leanest SQLite table that does the same: the
// layer's columns, declared types and collation ("Index" the rowid, texts
// compared without regard to case as every tag-file text is) and the index on
// ElementName that the store declares for the Lookup Table, without the
// layer's row counting (its triggers and the COUNT(*) when they are made at
// the commit) and schema bookkeeping, which are the layer's cost. The texts
// are bound without copies.
double Floor(RawDatabase& raw, const LookupRows& rows) {
  Stopwatch watch;
  raw.Exec("BEGIN IMMEDIATE");
  raw.Exec("DROP TABLE IF EXISTS \"Lookup Table\"");
  raw.Exec(
      "CREATE TABLE \"Lookup Table\" (\"Index\" INTEGER PRIMARY KEY, \"ElementName\" TEXT COLLATE NOCASE, "
      "\"AbsoluteAddress\" TEXT COLLATE NOCASE, \"Server\" TEXT COLLATE NOCASE)");
  raw.Exec("CREATE INDEX \"Lookup Table ElementName\" ON \"Lookup Table\" (\"ElementName\")");
  {
    RawStatement insert(raw.get(),
                        "INSERT INTO \"Lookup Table\" (\"ElementName\", \"AbsoluteAddress\", \"Server\") "
                        "VALUES (?, ?, ?)");
    sqlite3_stmt* statement = insert.get();
    auto bind = [statement](int column, const std::string& text) {
      if (text.empty()) {
        sqlite3_bind_null(statement, column);
      } else {
        sqlite3_bind_text(statement, column, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
      }
    };
    for (std::size_t i = 0; i < rows.element_names.size(); ++i) {
      bind(1, rows.element_names[i]);
      bind(2, rows.runtime_names[i]);
      bind(3, rows.servers[i]);
      if (sqlite3_step(statement) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(raw.get()));
      sqlite3_reset(statement);
    }
  }
  raw.Exec("COMMIT");
  return watch.Seconds();
}

std::vector<Sample> Measure(const RunSettings& settings) {
  PrepareServerThread(settings);
  const fs::path source = NameSpaceTagFile(settings, settings.name_space_large);
  const LookupRows rows = ReadLookupRows(source.string());
  const auto expected = static_cast<std::int64_t>(rows.element_names.size());
  const fs::path engine_file = SideCopy(source, "create-engine");
  const fs::path floor_file = SideCopy(source, "create-floor");
  OpenServer server(engine_file);
  RawDatabase floor(floor_file.string());
  // Once untimed, so that every timed floor drops a table of its own kind.
  (void)Floor(floor, rows);
  std::vector<Sample> samples;
  for (int r = 0; r < settings.repeat; ++r) {
    samples.push_back(Alternate(
        r, [&] { return Server(server.Update(), engine_file, expected); }, [&] { return Floor(floor, rows); }));
  }
  return samples;
}

}  // namespace

Figure CreateLookUpTableFigure() { return Figure{"create_lookup_table_vs_floor", 2.0, "server", "floor", Measure}; }

}  // namespace bench
