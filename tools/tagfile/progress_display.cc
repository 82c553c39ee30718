/*
 * Draws a progress line on standard error from a background thread. Set and Count store atomics
 * that the thread reads at each redraw. Run waits on wake_ under mutex_, and the destructor sets
 * stop_ under the same lock, then joins the thread. Because of this, drawn_ is read only after the
 * thread has ended. ProgressLine depends only on its arguments.
 */
#include "tools/tagfile/progress_display.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/tagfile/plain_text.h"

namespace tagfile {
namespace {

constexpr auto kQuietTime = std::chrono::milliseconds(500);
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
constexpr int kBarWidth = 30;
constexpr int kMinimumBarWidth = 5;
constexpr int kDefaultColumns = 80;

// `text` cut to at most `width` bytes, never inside a UTF-8 sequence.
std::string Cut(std::string text, std::size_t width) {
  if (text.size() <= width) return text;
  // Backs off over continuation bytes (10xxxxxx) so the cut lands on the start of a sequence:
  // cutting "aé" (61 C3 A9) to 2 bytes keeps only "a".
  std::size_t end = width;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

}  // namespace

bool ProgressWanted(bool is_terminal, const char* term) {
  return is_terminal && !(term != nullptr && std::strcmp(term, "dumb") == 0);
}

int TerminalColumns() {
  winsize size{};
  // A failed ioctl, as when standard error is no terminal, or a reported width of 0 falls through
  // to COLUMNS.
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  if (const char* columns = std::getenv("COLUMNS"); columns != nullptr) {
    int value = 0;
    const char* end = columns + std::strlen(columns);
    auto [last, error] = std::from_chars(columns, end, value);
    // COLUMNS counts only when all of it is a positive decimal number; "80x" or "0" gives 80.
    if (error == std::errc() && last == end && value > 0) return value;
  }
  return kDefaultColumns;
}

std::string ProgressLine(const std::string& label, double fraction, long long count, double seconds, int columns) {
  // The last column stays free: a line that fills it wraps on some terminals.
  const std::size_t room = static_cast<std::size_t>(std::max(columns - 1, 0));
  char seconds_text[32];
  std::snprintf(seconds_text, sizeof seconds_text, " %.0fs", seconds);
  std::string tail;
  if (fraction >= 0) {
    char percent[16];
    std::snprintf(percent, sizeof percent, " %3d%%", static_cast<int>(fraction * 100));
    tail = std::string(percent) + seconds_text;
    // " [" and "]" around the bar.
    const int spare = static_cast<int>(room) - static_cast<int>(label.size() + tail.size()) - 3;
    const int width = std::min(kBarWidth, spare);
    // Below 5 cells the bar is left out, and the percentage and seconds remain.
    if (width >= kMinimumBarWidth) {
      const int filled = static_cast<int>(fraction * width);
      std::string bar = " [" + std::string(static_cast<std::size_t>(filled), '#');
      bar.append(static_cast<std::size_t>(width - filled), '.');
      tail = bar + "]" + tail;
    }
  } else if (count >= 0) {
    tail = "... " + std::to_string(count) + seconds_text;
  } else {
    static constexpr char kSpinner[] = "|/-\\";
    // seconds * 10 moves the spinner one step per 100 ms, the redraw interval.
    tail = std::string("... ") + kSpinner[static_cast<int>(seconds * 10) % 4] + seconds_text;
  }
  // When even the tail does not fit, only the tail is shown, cut to fit, and the label is dropped.
  if (tail.size() >= room) return Cut(tail, room);
  return Cut(label, room - tail.size()) + tail;
}

ProgressDisplay::ProgressDisplay(std::string label)
    : label_(PlainText(label)), start_(std::chrono::steady_clock::now()) {
  if (ProgressWanted(::isatty(STDERR_FILENO) == 1, std::getenv("TERM"))) ticker_ = std::thread([this] { Run(); });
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
  // If stop_ is set within the quiet time, the thread returns without ever drawing.
  if (wake_.wait_for(lock, kQuietTime, [this] { return stop_; })) return;
  while (!stop_) {
    Draw();
    wake_.wait_for(lock, kRedrawEvery, [this] { return stop_; });
  }
}

void ProgressDisplay::Draw() {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  // Asked at every redraw: the terminal may be resized while the bar runs.
  const std::string line = ProgressLine(label_, fraction_.load(), count_.load(), seconds, TerminalColumns());
  std::fputs(("\r" + line + "\033[K").c_str(), stderr);
  std::fflush(stderr);
  drawn_ = true;
}

}  // namespace tagfile
