// Progress on standard error while an operation runs, only when standard error
// is a terminal. A bar when the share done is known (Set), else the label with
// the seconds spent. Nothing is drawn during the first half second, so quick
// operations leave no trace; the line is cleared when the display goes. The
// label is shown as PlainText shows it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tagfile {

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
