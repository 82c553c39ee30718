// engine_count_after_write_L_vs_S: the record count right after an insert
// through the same record set costs the same on a large table as on a small one.
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/engine_figures.h"
#include "bench/structure_data.h"
#include "tfplatform/dao/operation_scope.h"
#include "tfplatform/dao/recordset.h"

namespace bench {

namespace {

// Inserts, each followed by a count, per side and repetition.
constexpr long kInserts = 2000;

struct Side {
  long rows;
  std::unique_ptr<tf::dao::Database> db;
  std::unique_ptr<tf::dao::Recordset> rs;

  Side(const RunSettings& settings, long row_count)
      : rows(row_count), db(OpenTagFile(StructureTagFile(settings, row_count))) {
    RemoveAdded();  // rows a run that was stopped may have left
    rs = db->OpenRecordset(std::string("[").append(StructureTableName()) + "]");
    rs->MoveFirst();
  }

  void RemoveAdded() {
    db->Execute("DELETE FROM [" + StructureTableName() + "] WHERE [ID] > " + std::to_string(rows),
                tf::dao::dbFailOnError);
  }

  // Each insert is an interface operation of its own, as adding a member is;
  // only the count that follows it is timed. A count takes a microsecond or
  // two, so one preemption would outweigh thousands of them: the time of the
  // repetition is the median count's, times the number of counts.
  double Run() {
    std::vector<double> seconds;
    seconds.reserve(kInserts);
    for (long i = 1; i <= kInserts; ++i) {
      tf::dao::OperationScope operation(db.get());
      rs->AddNew();
      rs->SetValue(0, tf::dao::Value::Integer(rows + i));
      rs->SetValue(1, tf::dao::Value::Integer(2));
      rs->SetValue(2, tf::dao::Value::Text("Added" + std::to_string(i)));
      rs->Update();
      Stopwatch watch;
      const long count = rs->RecordCount();
      seconds.push_back(watch.Seconds());
      if (count != rows + i) throw std::runtime_error("the count after an insert is " + std::to_string(count));
    }
    RemoveAdded();
    return Median(std::move(seconds)) * kInserts;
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

Figure EngineCountFigure() { return Figure{"engine_count_after_write_L_vs_S", 2.0, "large", "small", Measure}; }

}  // namespace bench
