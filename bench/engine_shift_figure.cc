// engine_shift_vs_raw: the stored-query shift that makes room for a new
// member (every row from an ID upward moves up by one, its Bounds rows
// following through the relation's cascade) against the leanest plain
// statements that move the same rows: through negative IDs, as SQLite checks
// keys row by row and has no ordered UPDATE, on both tables, in one
// transaction.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "bench/engine_figures.h"
#include "bench/raw_sqlite.h"
#include "bench/structure_data.h"
#include "tfplatform/dao/dao_error.h"
#include "tfplatform/dao/operation_scope.h"

namespace bench {

namespace {

// The ID from which `moved` rows lie upward; the IDs creep up with every
// shift, so it is asked for each time.
std::int64_t ShiftStart(sqlite3* db, long rows, long moved) {
  RawStatement st(db, "SELECT \"ID\" FROM " + Quoted(StructureTableName()) + " ORDER BY \"ID\" LIMIT 1 OFFSET ?");
  st.Bind(1, std::int64_t{rows - moved});
  if (!st.Step()) throw std::runtime_error("the Structure table has fewer rows than expected");
  return sqlite3_column_int64(st.get(), 0);
}

// The IDs of both tables, summed and counted: the same on both sides after
// the same shifts.
std::string Fingerprint(sqlite3* db) {
  std::string print;
  for (const std::string& table : {StructureTableName(), BoundsTableName()}) {
    RawStatement st(db, "SELECT total(\"ID\"), count(*) FROM " + Quoted(table));
    if (st.Step()) {
      print += std::to_string(sqlite3_column_double(st.get(), 0)) + "/" +
               std::to_string(sqlite3_column_int64(st.get(), 1)) + " ";
    }
  }
  return print;
}

class EngineSide {
 public:
  EngineSide(const RunSettings& settings, long rows) : rows_(rows), db_(OpenTagFile(ShiftTagFile(settings, rows))) {
    try {
      db_->DeleteQueryDef("SortDescend");  // left by a run that was stopped
    } catch (const tf::dao::DaoError&) {
    }
  }

  double Run(long moved) {
    const std::int64_t start = ShiftStart(db_->Handle(), rows_, moved);
    char update[160];
    std::snprintf(update, sizeof update,
                  "UPDATE SortDescend SET SortDescend.ID = [ID]+1 WHERE (((SortDescend.ID)>=%i));",
                  static_cast<int>(start));
    char select[160];
    std::snprintf(select, sizeof select, "SELECT * FROM [Structure %s] ORDER BY ID DESC;",
                  std::string(kResourceId).c_str());
    Stopwatch watch;
    {
      tf::dao::OperationScope operation(db_.get());
      db_->CreateQueryDef("SortDescend", select);
      db_->Execute(update, tf::dao::dbFailOnError);
      db_->DeleteQueryDef("SortDescend");
    }
    const double seconds = watch.Seconds();
    if (db_->RecordsAffected() != moved) throw std::runtime_error("the shift moved another number of rows");
    return seconds;
  }

  std::string Fingerprint() { return bench::Fingerprint(db_->Handle()); }

 private:
  long rows_;
  std::unique_ptr<tf::dao::Database> db_;
};

class FloorSide {
 public:
  FloorSide(const RunSettings& settings, long rows)
      : rows_(rows),
        raw_(ShiftFloorFile(settings, rows).string()),
        structure_down_(raw_.get(), Down(StructureTableName())),
        structure_up_(raw_.get(), Up(StructureTableName())),
        bounds_down_(raw_.get(), Down(BoundsTableName())),
        bounds_up_(raw_.get(), Up(BoundsTableName())) {}

  double Run(long moved) {
    const std::int64_t start = ShiftStart(raw_.get(), rows_, moved);
    Stopwatch watch;
    raw_.Exec("BEGIN IMMEDIATE");
    structure_down_.Bind(1, start);
    structure_down_.Run();
    const long changed = static_cast<long>(sqlite3_changes(raw_.get()));
    structure_up_.Run();
    bounds_down_.Bind(1, start);
    bounds_down_.Run();
    bounds_up_.Run();
    raw_.Exec("COMMIT");
    const double seconds = watch.Seconds();
    if (changed != moved) throw std::runtime_error("the floor's shift moved another number of rows");
    return seconds;
  }

  std::string Fingerprint() { return bench::Fingerprint(raw_.get()); }

 private:
  // Every ID from the start upward to the negative of its new value, then back.
  static std::string Down(const std::string& table) {
    return "UPDATE " + Quoted(table) + " SET \"ID\" = -(\"ID\" + 1) WHERE \"ID\" >= ?1";
  }
  static std::string Up(const std::string& table) {
    return "UPDATE " + Quoted(table) + " SET \"ID\" = -\"ID\" WHERE \"ID\" < 0";
  }

  long rows_;
  RawDatabase raw_;
  RawStatement structure_down_;
  RawStatement structure_up_;
  RawStatement bounds_down_;
  RawStatement bounds_up_;
};

std::vector<Sample> Measure(const RunSettings& settings) {
  const long moved = settings.large_rows / 2;
  EngineSide engine(settings, settings.large_rows);
  FloorSide floor(settings, settings.large_rows);
  if (engine.Fingerprint() != floor.Fingerprint()) throw std::runtime_error("the shift files differ; remove them");
  std::vector<Sample> samples;
  for (int r = 0; r < settings.repeat; ++r) {
    samples.push_back(Alternate(
        r, [&] { return engine.Run(moved); }, [&] { return floor.Run(moved); }));
  }
  if (engine.Fingerprint() != floor.Fingerprint()) throw std::runtime_error("the shift did not do what the floor did");
  return samples;
}

}  // namespace

Figure EngineShiftFigure() { return Figure{"engine_shift_vs_raw", 2.0, "engine", "floor", Measure}; }

}  // namespace bench
