// Several processes on one tag file: Lookup Table builds that run at once,
// readers beside them, and builds and generations killed halfway.
#include <gmock/gmock.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "tests/support/raw_sqlite.h"
#include "tests/tools/tagfile/tagfile_fixture.h"

namespace tagfile_test {
namespace {

using ::testing::AnyOf;
using ::testing::HasSubstr;

// What SQLite itself says of the file, outside the system.
std::string Sqlite(const std::string& path, const std::string& sql) { return test_support::RawSql(path, sql); }

const char kCountEntries[] = "SELECT count(*) || '/' || count(DISTINCT ElementName) FROM \"Lookup Table\"";

class ContentionTest : public TagfileTest {
 protected:
  // A generated tag file with its Lookup Table, and one plain symbol whose
  // address is then changed outside the system: the table is stale for it.
  void Generate(const std::string& size) {
    path_ = folder_.File("plant.ssd");
    ASSERT_EQ(RunTagfile({"generate", path_, "--size", size}).exit_status, 0);
    ASSERT_EQ(RunTagfile({"lookup-table", path_}).exit_status, 0);
    entries_ = Sqlite(path_, kCountEntries);
    symbol_ =
        Sqlite(path_, "SELECT \"Symbol Name\" FROM \"Tag List PLC1\" WHERE \"Data Type\" NOT IN (25, 32) LIMIT 1");
    ASSERT_FALSE(symbol_.empty());
    symbol_.pop_back();  // the ";"
    names_ = {"lookup", path_, "PLC1\\" + symbol_};
    // A block member and a name of another resource, which no build changes.
    for (const char* index : {"2", "(SELECT max(\"Index\") FROM \"Lookup Table\")"}) {
      std::string name =
          Sqlite(path_, std::string("SELECT ElementName FROM \"Lookup Table\" WHERE \"Index\" = ") + index);
      ASSERT_FALSE(name.empty());
      name.pop_back();
      names_.push_back(name);
    }
    const CommandResult before = RunTagfile(names_);
    ASSERT_EQ(before.exit_status, 0) << before.err;
    stale_ = before.out;
    SetAddress("MW7777");
  }
  void SetAddress(const std::string& address) {
    std::string quoted;
    for (char c : symbol_) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    ASSERT_EQ(Sqlite(path_, "UPDATE \"Tag List PLC1\" SET Address = '" + address + "' WHERE \"Symbol Name\" = '" +
                                quoted + "'"),
              "");
  }

  std::string path_;
  std::string symbol_;   // the plain symbol of PLC1 whose address changes
  std::string entries_;  // "rows/distinct names" of the Lookup Table
  std::vector<std::string> names_;
  std::string stale_;  // what lookup answered before the change
};

TEST_F(ContentionTest, BuildsAtOnceLeaveOneCopyAndReadersSeeOldOrNewWhole) {
  Generate("M");
  std::atomic<bool> building{true};
  std::vector<std::string> answers;
  std::vector<std::string> counts;
  std::thread reader([&] {
    while (building) {
      const CommandResult answer = RunTagfile(names_);
      answers.push_back(answer.exit_status == 0 ? answer.out
                                                : "exit " + std::to_string(answer.exit_status) + answer.err);
      counts.push_back(Sqlite(path_, kCountEntries));
    }
  });
  std::vector<std::thread> builders;
  std::vector<CommandResult> results(5);
  for (CommandResult& result : results) {
    builders.emplace_back([&result, this] { result = RunTagfile({"lookup-table", path_}); });
  }
  for (std::thread& builder : builders) builder.join();
  building = false;
  reader.join();

  for (const CommandResult& result : results) {
    // Every run either replaced the table or failed naming a status.
    if (result.exit_status != 0) {
      EXPECT_EQ(result.exit_status, 1);
      EXPECT_THAT(result.err, HasSubstr("(0x")) << result.err;
    }
  }
  EXPECT_THAT(results, ::testing::Contains(::testing::Field(&CommandResult::exit_status, 0)));
  EXPECT_EQ(Sqlite(path_, kCountEntries), entries_) << "one copy of every entry";
  const CommandResult after = RunTagfile(names_);
  ASSERT_EQ(after.exit_status, 0);
  EXPECT_THAT(after.out, HasSubstr("MW7777"));
  EXPECT_NE(after.out, stale_);

  ASSERT_FALSE(answers.empty());
  bool renewed = false;
  for (const std::string& answer : answers) {
    EXPECT_THAT(answer, AnyOf(stale_, after.out));
    if (answer == after.out) renewed = true;
    if (renewed) {
      EXPECT_EQ(answer, after.out) << "the old table came back";
    }
  }
  for (const std::string& count : counts) EXPECT_EQ(count, entries_);
}

// The time a run takes, measured once, so that kills land across the whole
// of it.
std::chrono::milliseconds Duration(const std::vector<std::string>& args) {
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitTagfile(StartTagfile(args)), 0);
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
}

TEST_F(ContentionTest, ABuildKilledAnywhereLeavesTheOldTableOrTheNewOneWhole) {
  Generate("S");
  const std::string fresh = stale_;
  const std::chrono::milliseconds duration = Duration({"lookup-table", path_});
  const std::string renewed = RunTagfile(names_).out;
  ASSERT_NE(renewed, fresh);

  std::mt19937 random(20261215);
  for (int kill = 0; kill < 6; ++kill) {
    // Back to the stale table, then a build killed at a random moment.
    SetAddress("MW" + std::to_string(kill));
    const std::string before = RunTagfile(names_).out;
    const pid_t child = StartTagfile({"lookup-table", path_});
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % (duration.count() + 1)));
    ::kill(child, SIGKILL);
    WaitTagfile(child);

    EXPECT_EQ(Sqlite(path_, "PRAGMA integrity_check"), "ok;") << kill;
    EXPECT_EQ(Sqlite(path_, kCountEntries), entries_) << kill;
    const CommandResult after = RunTagfile(names_);
    ASSERT_EQ(after.exit_status, 0) << after.err;
    EXPECT_THAT(after.out, AnyOf(before, HasSubstr("MW" + std::to_string(kill) + " "))) << kill;
  }
}

// Whether, within `limit`, no process runs with `argument` on its command line.
bool NoProcessNamesWithin(const std::string& argument, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    bool found = false;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      std::ifstream cmdline(entry.path() / "cmdline");
      std::string word;
      while (!found && std::getline(cmdline, word, '\0')) found = word == argument;
      if (found) break;
    }
    if (!found) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TEST_F(ContentionTest, AGenerationKilledAnywhereLeavesATagFileThatOpens) {
  const std::string probe = folder_.File("probe.ssd");
  const std::chrono::milliseconds duration = Duration({"generate", probe, "--size", "S"});
  std::mt19937 random(1215);
  for (int kill = 0; kill < 6; ++kill) {
    const std::string path = folder_.File("killed" + std::to_string(kill) + ".ssd");
    const pid_t child = StartTagfile({"generate", path, "--size", "S"});
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % (duration.count() + 1)));
    ::kill(child, SIGKILL);
    WaitTagfile(child);
    // The generator it started goes with it: nothing writes the file from here on.
    EXPECT_TRUE(NoProcessNamesWithin(path, std::chrono::milliseconds(250))) << kill;
    if (!std::filesystem::exists(path)) continue;  // killed before the file was made
    EXPECT_EQ(Sqlite(path, "PRAGMA integrity_check"), "ok;") << kill;
    // Whatever the run left opens, and its Lookup Table can be built.
    const CommandResult built = RunTagfile({"lookup-table", path});
    const CommandResult info = RunTagfile({"info", path});
    if (Sqlite(path, "SELECT count(*) FROM sqlite_schema WHERE name = 'Resource'") == "1;") {
      EXPECT_EQ(built.exit_status, 0) << kill << built.err;
      EXPECT_EQ(info.exit_status, 0) << kill << info.err;
    } else {
      // Killed before the file held its Resource table: no tag file yet.
      EXPECT_EQ(info.exit_status, 1) << kill;
    }
  }
}

}  // namespace
}  // namespace tagfile_test
