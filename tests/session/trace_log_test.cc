/*
 * Exercises TraceLog, which appends text to the file INSInfo2_Trace.log in a given folder with a
 * time stamp before each write, and WriteTrace, which writes through a log only when one is given
 * and open. Since the stamps change from run to run, IsStampAt recognises one and MaskStamps
 * replaces each by "<T>", so expected text can be compared exactly. The tests cover line ends,
 * local time, appending, a missing folder, refusal of a symbolic link, reopening and moving,
 * concurrent writers, and the folder named by TFSERVER_TRACE_DIR.
 */
#include "session/trace_log.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

namespace tfs {

namespace {

namespace fs = std::filesystem;

// Whether `text` at `pos` holds a time stamp "%2d:%2d:%2d:%3d ": hour,
// minute, second, millisecond, each right-aligned with blanks.
bool IsStampAt(std::string_view text, std::size_t pos) {
  // A stamp is 13 characters: fields of width 2, 2, 2 and 3, three colons and a trailing blank;
  // 9:05:07 and 42 ms read " 9: 5: 7: 42 ".
  if (pos + 13 > text.size()) return false;
  const std::string_view stamp = text.substr(pos, 13);
  auto field = [stamp](std::size_t at, std::size_t width, int max) {
    int value = 0;
    bool digits = false;
    for (std::size_t i = at; i < at + width; ++i) {
      // Blanks are accepted only before the first digit, as right alignment puts them; a blank
      // after a digit fails the digit check, and an all-blank field fails because no digit was
      // seen.
      if (stamp[i] == ' ' && !digits) continue;
      if (stamp[i] < '0' || stamp[i] > '9') return false;
      digits = true;
      value = value * 10 + (stamp[i] - '0');
    }
    return digits && value <= max;
  };
  return field(0, 2, 23) && stamp[2] == ':' && field(3, 2, 59) && stamp[5] == ':' && field(6, 2, 60) &&
         stamp[8] == ':' && field(9, 3, 999) && stamp[12] == ' ';
}

// The text with each time stamp replaced by "<T>".
std::string MaskStamps(std::string_view text) {
  std::string masked;
  // After a match the whole stamp is skipped, so the digits inside it cannot start another match.
  for (std::size_t pos = 0; pos < text.size();) {
    if (IsStampAt(text, pos)) {
      masked += "<T>";
      pos += 13;
    } else {
      masked += text[pos++];
    }
  }
  return masked;
}

class TraceLogTest : public ::testing::Test {
 protected:
  // Unsets the variable after every test, so the folder set by the environment test does not carry
  // into later tests.
  void TearDown() override { ::unsetenv("TFSERVER_TRACE_DIR"); }

  fs::path LogPath() const { return folder_ / "INSInfo2_Trace.log"; }

  static std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  test_support::TempFolder temp_folder_;
  // Declared after temp_folder_, which is therefore constructed first, so Path() is called on a
  // finished folder.
  const std::filesystem::path& folder_ = temp_folder_.Path();
};

TEST_F(TraceLogTest, EachCallIsATimeStampAndTheTextWhichCarriesItsOwnLineEnd) {
  TraceLog log;
  ASSERT_TRUE(log.Open(folder_.string()));
  // %ws takes a wide text; it reaches the file as narrow bytes.
  log.Write("> CTagFileServer2::put_TagFile = %ws\n", L"c:\\data\\Plant.ssd");
  // No line end: the next call's time stamp follows on the same line.
  log.Write("<< CNSEntries2::SQL_FillArray - return E_FAIL");
  // %X prints the value without a prefix, as "80004005".
  log.Write("< CTagFileServer2::Open() return %X\n", 0x80004005u);
  log.Close();

  const std::string text = ReadAll(LogPath());
  EXPECT_EQ(MaskStamps(text),
            "<T>> CTagFileServer2::put_TagFile = c:\\data\\Plant.ssd\n"
            "<T><< CNSEntries2::SQL_FillArray - return E_FAIL"
            "<T>< CTagFileServer2::Open() return 80004005\n");
}

TEST_F(TraceLogTest, TheTimeStampIsTheLocalTime) {
  TraceLog log;
  ASSERT_TRUE(log.Open(folder_.string()));
  // The clock is read before and after the write, so the stamp's hour and minute must match one of
  // the two even if a minute boundary falls between them.
  const time_t before = ::time(nullptr);
  log.Write("x\n");
  const time_t after = ::time(nullptr);
  log.Close();

  const std::string text = ReadAll(LogPath());
  // At least 14 bytes, a stamp and "x", so the substr calls below stay in range.
  ASSERT_GE(text.size(), 14u) << text;
  // stoi skips leading blanks, so a right-aligned " 9" reads as 9.
  const int hour = std::stoi(text.substr(0, 2));
  const int minute = std::stoi(text.substr(3, 2));
  tm local_before{};
  tm local_after{};
  ::localtime_r(&before, &local_before);
  ::localtime_r(&after, &local_after);
  EXPECT_TRUE((hour == local_before.tm_hour && minute == local_before.tm_min) ||
              (hour == local_after.tm_hour && minute == local_after.tm_min))
      << text;
}

TEST_F(TraceLogTest, AppendsToWhatTheFileHolds) {
  // The file already holds a line before Open; the expected text shows Open keeps it and adds
  // after it.
  std::ofstream(LogPath()) << "earlier line\n";
  TraceLog log;
  ASSERT_TRUE(log.Open(folder_.string()));
  log.Write("later line\n");
  log.Close();
  const std::string text = ReadAll(LogPath());
  EXPECT_EQ(MaskStamps(text), "earlier line\n<T>later line\n");
}

TEST_F(TraceLogTest, AMissingFolderLeavesTracingOff) {
  TraceLog log;
  // Open fails when the folder is absent and does not create it; the writes that follow are
  // dropped without error.
  EXPECT_FALSE(log.Open((folder_ / "missing").string()));
  EXPECT_FALSE(log.IsOpen());
  log.Write("nothing\n");
  WriteTrace(&log, "nothing\n");
  EXPECT_FALSE(fs::exists(folder_ / "missing"));
}

TEST_F(TraceLogTest, DoesNotFollowASymbolicLink) {
  const fs::path target = folder_ / "elsewhere.txt";
  std::ofstream(target) << "keep\n";
  // The log's own name is made a link to another file; Open refuses it, and the linked file keeps
  // only "keep\n".
  fs::create_symlink(target, LogPath());
  TraceLog log;
  EXPECT_FALSE(log.Open(folder_.string()));
  log.Write("must not land anywhere\n");
  EXPECT_EQ(ReadAll(target), "keep\n");
}

TEST_F(TraceLogTest, WriteTraceWritesOnlyThroughAnOpenLog) {
  // A null log and a closed log both write nothing, so no file appears.
  WriteTrace(nullptr, "%s\n", "no log");
  TraceLog closed;
  WriteTrace(&closed, "%s\n", "closed");
  EXPECT_FALSE(fs::exists(LogPath()));

  TraceLog log;
  ASSERT_TRUE(log.Open(folder_.string()));
  WriteTrace(&log, "CTagFileServer2 Class destroyed in process %x \n", 0x1f);
  log.Close();
  EXPECT_EQ(MaskStamps(ReadAll(LogPath())), "<T>CTagFileServer2 Class destroyed in process 1f \n");
}

TEST_F(TraceLogTest, ReopeningAndMovingKeepOneHandle) {
  TraceLog first;
  ASSERT_TRUE(first.Open(folder_.string()));
  // A second Open on an open log must not add a handle; after the move, first reports closed and
  // the file holds only the moved log's line.
  ASSERT_TRUE(first.Open(folder_.string()));
  TraceLog second(std::move(first));
  EXPECT_FALSE(first.IsOpen());
  ASSERT_TRUE(second.IsOpen());
  second.Write("moved\n");
  second.Close();
  EXPECT_FALSE(second.IsOpen());
  EXPECT_EQ(MaskStamps(ReadAll(LogPath())), "<T>moved\n");
}

// Several handles appending to one file, as server objects of one process or
// of several do: every line arrives whole, because each call is one write.
TEST_F(TraceLogTest, LinesOfSeveralHandlesInterleaveOnlyAtCallBoundaries) {
  constexpr int kWriters = 4;
  constexpr int kLines = 300;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    // Each thread opens its own handle; the 2000 copies of its own letter make a split or
    // interleaved write show up as a line of wrong length or mixed letters.
    writers.emplace_back([this, w] {
      TraceLog log;
      // If Open fails the thread simply returns, and the line count checked at the end comes out
      // short.
      if (!log.Open(folder_.string())) return;
      const std::string body(2000, static_cast<char>('a' + w));
      for (int i = 0; i < kLines; ++i) log.Write("%d %s\n", w, body.c_str());
    });
  }
  for (std::thread& writer : writers) writer.join();

  std::ifstream in(LogPath());
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    // Expected length: the 13-character stamp, the writer digit and a blank, then 2000 letters;
    // getline drops the newline.
    ASSERT_EQ(line.size(), 13u + 2 + 2000) << line.substr(0, 80);
    ASSERT_TRUE(IsStampAt(line, 0)) << line.substr(0, 80);
    const int writer = line[13] - '0';
    ASSERT_TRUE(writer >= 0 && writer < kWriters) << line.substr(0, 80);
    EXPECT_EQ(line[14], ' ');
    EXPECT_EQ(line.find_first_not_of(static_cast<char>('a' + writer), 15), std::string::npos) << line.substr(0, 80);
    ++lines;
  }
  // 4 writers times 300 lines gives 1200 lines, none lost or merged.
  EXPECT_EQ(lines, kWriters * kLines);
}

TEST_F(TraceLogTest, TheFolderComesFromTheEnvironment) {
  ::unsetenv("TFSERVER_TRACE_DIR");
  // An unset variable and an empty one both give the fixed default folder.
  EXPECT_EQ(TraceLog::DefaultFolder(), "/var/log/tfserver");
  ::setenv("TFSERVER_TRACE_DIR", "", 1);
  EXPECT_EQ(TraceLog::DefaultFolder(), "/var/log/tfserver");
  ::setenv("TFSERVER_TRACE_DIR", folder_.c_str(), 1);
  EXPECT_EQ(TraceLog::DefaultFolder(), folder_.string());

  TraceLog log;
  // OpenDefault opens in DefaultFolder, which is the temporary folder set just above.
  ASSERT_TRUE(log.OpenDefault());
  log.Write("here\n");
  log.Close();
  EXPECT_TRUE(fs::exists(LogPath()));
}

}  // namespace

}  // namespace tfs
