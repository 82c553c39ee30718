// Progress on standard error while an operation runs, only when standard error
// is a terminal that can move the cursor (not TERM=dumb). A bar when the share done is known (Set), else the label with
// the seconds spent. Nothing is drawn during the first half second, so quick
// operations leave no trace; the line is cleared when the display goes. The
// line fits the terminal's width (shorter than it, so that the terminal never
// wraps it); the label is shown as PlainText shows it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tagfile {

// Whether progress is drawn on a stream that is (or is not) a terminal of the
// type `term` (TERM's value, or null when TERM is unset).
bool ProgressWanted(bool is_terminal, const char* term);

// The terminal's width in columns: the one the terminal reports for standard
// error, else COLUMNS, else 80.
int TerminalColumns();

// One progress line, without the carriage return and the erase sequence, in at
// most `columns` - 1 columns: the label, then a bar and the percentage when
// `fraction` is at least 0, else `count` when it is at least 0, else a
// spinner; then the seconds spent. The bar shrinks or goes first, then the
// label is cut.
std::string ProgressLine(const std::string& label, double fraction, long long count, double seconds, int columns);

class ProgressDisplay {
 public:
  explicit ProgressDisplay(std::string label);
  ~ProgressDisplay();
  ProgressDisplay(const ProgressDisplay&) = delete;
  ProgressDisplay& operator=(const ProgressDisplay&) = delete;

  // The share done, from 0 to 1; may be called from any thread.
  void Set(double fraction);
  // Counts items done when their total is not known.
  void Count(long long done);

 private:
  void Run();
  void Draw();

  const std::string label_;
  const std::chrono::steady_clock::time_point start_;
  std::atomic<double> fraction_{-1.0};
  std::atomic<long long> count_{-1};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool drawn_ = false;
  std::thread ticker_;
};

}  // namespace tagfile
