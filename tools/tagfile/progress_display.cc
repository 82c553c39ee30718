#include "tools/tagfile/progress_display.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "tools/tagfile/plain_text.h"

namespace tagfile {
namespace {

constexpr auto kQuietTime = std::chrono::milliseconds(500);
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
constexpr int kBarWidth = 30;

}  // namespace

ProgressDisplay::ProgressDisplay(std::string label)
    : label_(PlainText(label)), start_(std::chrono::steady_clock::now()) {
  if (::isatty(STDERR_FILENO) == 1) ticker_ = std::thread([this] { Run(); });
}

ProgressDisplay::~ProgressDisplay() {
  if (!ticker_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  ticker_.join();
  if (drawn_) {
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
  }
}

void ProgressDisplay::Set(double fraction) { fraction_.store(std::clamp(fraction, 0.0, 1.0)); }

void ProgressDisplay::Count(long long done) { count_.store(done); }

void ProgressDisplay::Run() {
  std::unique_lock lock(mutex_);
  if (wake_.wait_for(lock, kQuietTime, [this] { return stop_; })) return;
  while (!stop_) {
    Draw();
    wake_.wait_for(lock, kRedrawEvery, [this] { return stop_; });
  }
}

void ProgressDisplay::Draw() {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const double fraction = fraction_.load();
  const long long count = count_.load();
  char line[256];
  if (fraction >= 0) {
    const int filled = static_cast<int>(fraction * kBarWidth);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kBarWidth - filled), '.');
    std::snprintf(line, sizeof line, "\r%s [%s] %3d%% %.0fs\033[K", label_.c_str(), bar.c_str(),
                  static_cast<int>(fraction * 100), seconds);
  } else if (count >= 0) {
    std::snprintf(line, sizeof line, "\r%s... %lld %.0fs\033[K", label_.c_str(), count, seconds);
  } else {
    static constexpr char kSpinner[] = "|/-\\";
    std::snprintf(line, sizeof line, "\r%s... %c %.0fs\033[K", label_.c_str(),
                  kSpinner[static_cast<int>(seconds * 10) % 4], seconds);
  }
  std::fputs(line, stderr);
  std::fflush(stderr);
  drawn_ = true;
}

}  // namespace tagfile
