// The benchmark harness: figures, their measurement and the report.
//
// Every figure is a ratio measured in one run: the time of the code under
// test against the time of a floor (the same work done as leanly as we can on
// SQLite and the standard library), or against the same code on a small data
// set. Each repetition times both sides once, alternating which goes first;
// the figure is the median of the repetitions' ratios.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

// One repetition: seconds of the measured side and of the side it is held against.
struct Sample {
  double measured = 0.0;
  double against = 0.0;
};

// What a stopwatch reads: the wall clock (the default), or the processor
// time of the process, which leaves out waiting for the processor on a busy
// machine but also waiting for the disk.
enum class Clock { kWall, kCpu };
void UseClock(Clock clock);
double ClockSeconds();

class Stopwatch {
 public:
  Stopwatch() : start_(ClockSeconds()) {}
  double Seconds() const { return ClockSeconds() - start_; }

 private:
  double start_;
};

double Median(std::vector<double> values);

// Runs `work` and answers the seconds it took.
inline double Time(const std::function<void()>& work) {
  Stopwatch watch;
  work();
  return watch.Seconds();
}

// Hands what earlier work wrote to the disk before a side is timed, so
// that no side pays for the write-back of what another side wrote.
inline void SettleWrites() { ::sync(); }

// One repetition of a figure: each side once, the measured side first in
// even repetitions and second in odd ones, so that neither side always
// finds the caches as the other left them. Each side answers its seconds.
inline Sample Alternate(int repetition, const std::function<double()>& measured,
                        const std::function<double()>& against) {
  Sample sample;
  auto run = [](const std::function<double()>& side) {
    SettleWrites();
    return side();
  };
  if (repetition % 2 == 0) {
    sample.measured = run(measured);
    sample.against = run(against);
  } else {
    sample.against = run(against);
    sample.measured = run(measured);
  }
  return sample;
}

// What a run measures on: the row counts of the tables, the number of
// repetitions and the folder of the cached data files.
struct RunSettings {
  std::string size = "L";  // S, M, L, or "<large>/<small>" when given as rows
  long large_rows = 1'000'000;
  long small_rows = 10'000;
  int repeat = 3;
  Clock clock = Clock::kWall;
  std::filesystem::path data_dir;
  // The data set sizes of the name-space figures' two sides (S, M or L).
  std::string name_space_large = "L";
  std::string name_space_small = "S";
};

// What a figure's two sides are counted in.
enum class Unit { kSeconds, kBytes };

struct Figure {
  std::string name;
  double target = 0.0;  // the ratio must be at most this
  // What the two sides are, for the table ("engine", "floor", "L", "S").
  std::string measured_label;
  std::string against_label;
  std::function<std::vector<Sample>(const RunSettings&)> measure;
  Unit unit = Unit::kSeconds;
};

// Thrown by a figure's measurement when the work it measures cannot be done
// yet (an operation answering E_NOTIMPL, say): the run goes on and reports the
// figure as not measured, with the message as the reason.
class NotMeasured : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Result {
  const Figure* figure = nullptr;
  double ratio = 0.0;             // median of the samples' ratios
  double measured_seconds = 0.0;  // medians of each side, for the reader
  double against_seconds = 0.0;
  bool measured = true;
  std::string why;  // why it was not measured
  bool Ok() const { return measured && ratio <= figure->target; }
};

Result Summarize(const Figure& figure, const std::vector<Sample>& samples);
Result NotMeasuredResult(const Figure& figure, const std::string& why);

// The human table, one line per figure.
void PrintTable(const RunSettings& settings, const std::vector<Result>& results);
// {"size": ..., "figures": {NAME: ratio, ...}, "targets": {NAME: target, ...}};
// a figure not measured has the ratio null.
void PrintJson(const RunSettings& settings, const std::vector<Result>& results);

// Progress lines on standard error, so that standard output holds only the report.
void Note(const std::string& line);

}  // namespace bench
