// engine_find_L_vs_S: finds cost the same on a large table as on a small one.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "bench/engine_figures.h"
#include "bench/structure_data.h"
#include "tfplatform/dao/recordset.h"

namespace bench {

namespace {

// Finds of each kind per side and repetition.
constexpr long kFinds = 4000;

// One target: a row found by its ID, then a row a little further on found
// from there by its level and name (its first match after the first row,
// since a level and name occur once per block of 1,000 rows).
struct Target {
  std::string by_id;
  std::string by_level_and_name;
  long expected = 0;
};

std::vector<Target> Targets(long rows) {
  const long reach = std::max(1L, std::min(200L, rows / 2));
  std::vector<Target> targets;
  for (long t = 0; t < kFinds; ++t) {
    const long start = 1 + t * (rows - reach - 1) / kFinds;  // spread over the whole table
    const long found = start + 1 + (t * 37) % reach;
    const tfs::store::StructureRow row = StructureRowAt(found);
    targets.push_back({"[ID] = " + std::to_string(start),
                       "[Level] = " + std::to_string(row.m_Level) + " AND [Symbol Name] = '" + row.m_SymbolName + "'",
                       found});
  }
  return targets;
}

struct Side {
  std::unique_ptr<tf::dao::Database> db;
  std::unique_ptr<tf::dao::Recordset> rs;
  std::vector<Target> targets;

  Side(const RunSettings& settings, long rows)
      : db(OpenTagFile(StructureTagFile(settings, rows))),
        rs(db->OpenRecordset(std::string("[").append(StructureTableName()) + "]")),
        targets(Targets(rows)) {}

  double Run() {
    Stopwatch watch;
    for (const Target& target : targets) {
      if (!rs->FindFirst(target.by_id) || !rs->FindNext(target.by_level_and_name) ||
          rs->GetInteger(0) != target.expected) {
        throw std::runtime_error("a find did not land on its row: " + target.by_level_and_name);
      }
    }
    return watch.Seconds();
  }
};

std::vector<Sample> Measure(const RunSettings& settings) {
  Side large(settings, settings.large_rows);
  Side small(settings, settings.small_rows);
  std::vector<Sample> samples;
  for (int r = 0; r < settings.repeat; ++r) {
    samples.push_back(Alternate(
        r, [&] { return large.Run(); }, [&] { return small.Run(); }));
  }
  return samples;
}

}  // namespace

Figure EngineFindFigure() { return Figure{"engine_find_L_vs_S", 2.0, "large", "small", Measure}; }

}  // namespace bench
