// Several connections and processes on one file: committed rows are seen,
// a busy writer makes others wait instead of fail, and a writer killed in
// the middle of an operation or a batch loses nothing that returned or
// committed before, and keeps nothing of what it had not.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/platform/dao/dao_test_support.h"
#include "tfplatform/dao/batch.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/engine.h"
#include "tfplatform/dao/operation_scope.h"

namespace tf::dao {
namespace {

using testing::Column;
using testing::Sql;
using testing::TempDir;

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("t.ssd");
    auto db = Engine::Instance().DefaultWorkspace().CreateDatabase(path_);
    db->CreateTableDef(testing::LookupTable());
  }

  // Runs `body` in a child process that ends with its result as exit code,
  // without running the parent's destructors.
  template <typename Body>
  pid_t Spawn(Body body) {
    pid_t pid = ::fork();
    if (pid == 0) {
      int code = 100;
      try {
        code = body();
      } catch (const std::exception& error) {
        std::fprintf(stderr, "child: %s\n", error.what());
      }
      ::_exit(code);
    }
    return pid;
  }

  static int Wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::unique_ptr<Database> Open() { return Engine::Instance().DefaultWorkspace().OpenDatabase(path_); }
  static void Add(Database& db, const std::string& name) {
    Sql(db, "INSERT INTO \"Lookup Table\"(ElementName) VALUES('" + name + "')");
  }
  static int Rows(Database& db) { return std::stoi(Column(db, "SELECT count(*) FROM \"Lookup Table\"")[0]); }

  TempDir dir_;
  std::string path_;
};

TEST_F(ProcessTest, SecondConnectionSeesCommittedRows) {
  auto writer = Open();
  auto workspace = Engine::Instance().OpenWorkspace();
  auto reader = workspace->OpenDatabase(path_);
  Add(*writer, "a");
  EXPECT_EQ(Rows(*reader), 1);
  {
    OperationScope scope(writer.get());
    Add(*writer, "b");
    EXPECT_EQ(Rows(*reader), 1);
    // Another process sees what is committed, too.
    pid_t child = Spawn([&] { return Rows(*Open()); });
    EXPECT_EQ(Wait(child), 1);
  }
  EXPECT_EQ(Rows(*reader), 2);
  pid_t child = Spawn([&] { return Rows(*Open()); });
  EXPECT_EQ(Wait(child), 2);
}

TEST_F(ProcessTest, BusyWriterInAnotherProcessMakesOthersWaitNotFail) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = Spawn([&] {
    auto db = Open();
    {
      OperationScope scope(db.get());
      Add(*db, "child 1");  // holds the write lock from here
      char byte = 1;
      if (::write(ready[1], &byte, 1) != 1) return 2;
      ::usleep(1500 * 1000);
      Add(*db, "child 2");
    }
    return 0;
  });
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  auto db = Open();
  // A reader is answered at once from the last commit.
  EXPECT_EQ(Rows(*db), 0);
  // A writer waits for the other process's operation to end, then writes.
  db->Execute("DELETE FROM [Lookup Table] WHERE ElementName = 'child 1'", dbFailOnError);
  EXPECT_EQ(db->RecordsAffected(), 1);
  EXPECT_EQ(Column(*db, "SELECT ElementName FROM \"Lookup Table\""), (std::vector<std::string>{"child 2"}));
  EXPECT_EQ(Wait(child), 0);
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST_F(ProcessTest, WriterKilledInTheMiddleOfAnOperationLosesNothingThatReturned) {
  constexpr int kRowsPerOperation = 300;
  int progress[2];
  ASSERT_EQ(::pipe(progress), 0);
  pid_t child = Spawn([&] {
    auto db = Open();
    std::string filler(200, 'f');
    for (int op = 0;; ++op) {
      {
        OperationScope scope(db.get());
        for (int i = 0; i < kRowsPerOperation; ++i) {
          Sql(*db, "INSERT INTO \"Lookup Table\"(ElementName, Server) VALUES('" + std::to_string(op) + "', '" + filler +
                       "')");
        }
      }
      // The operation has returned: report it.
      if (::write(progress[1], &op, sizeof op) != sizeof op) return 3;
    }
  });
  ::close(progress[1]);
  int done = -1;
  while (done < 4) ASSERT_EQ(::read(progress[0], &done, sizeof done), static_cast<ssize_t>(sizeof done));
  ::kill(child, SIGKILL);
  EXPECT_EQ(Wait(child), -1);
  ::close(progress[0]);

  EXPECT_EQ(testing::RawQuery(path_, "PRAGMA integrity_check"), (std::vector<std::string>{"ok"}));
  auto db = Open();
  int rows = Rows(*db);
  EXPECT_GE(rows, (done + 1) * kRowsPerOperation);
  EXPECT_EQ(rows % kRowsPerOperation, 0) << "an operation was kept in part";
  for (int op = 0; op <= done; ++op) {
    EXPECT_EQ(Column(*db, "SELECT count(*) FROM \"Lookup Table\" WHERE ElementName = '" + std::to_string(op) + "'"),
              (std::vector<std::string>{std::to_string(kRowsPerOperation)}));
  }
  // The counts kept by triggers agree with the rows.
  EXPECT_EQ(Column(*db, "SELECT n FROM __tf_counts WHERE tbl = 'Lookup Table'"),
            (std::vector<std::string>{std::to_string(rows)}));
}

TEST_F(ProcessTest, WriterKilledInsideABatchLosesTheBatchOnly) {
  constexpr int kCommittedRows = 50;
  int progress[2];
  ASSERT_EQ(::pipe(progress), 0);
  pid_t child = Spawn([&] {
    auto db = Open();
    for (int i = 0; i < kCommittedRows; ++i) Add(*db, "committed");
    // A small page cache: the batch's pages spill into the log file before
    // its commit, as a large batch's do.
    Sql(*db, "PRAGMA cache_size=20");
    Batch batch;
    batch.Begin(*db);
    std::string filler(200, 'f');
    for (int op = 0;; ++op) {
      {
        // Operations of the batch return, but commit nothing.
        OperationScope scope(db.get());
        for (int i = 0; i < 100; ++i) {
          Sql(*db, "INSERT INTO \"Lookup Table\"(ElementName, Server) VALUES('batch', '" + filler + "')");
        }
        scope.Commit();
      }
      if (::write(progress[1], &op, sizeof op) != sizeof op) return 3;
    }
  });
  ::close(progress[1]);
  int done = -1;
  while (done < 20) ASSERT_EQ(::read(progress[0], &done, sizeof done), static_cast<ssize_t>(sizeof done));
  ::kill(child, SIGKILL);
  EXPECT_EQ(Wait(child), -1);
  ::close(progress[0]);

  EXPECT_EQ(testing::RawQuery(path_, "PRAGMA integrity_check"), (std::vector<std::string>{"ok"}));
  auto db = Open();
  EXPECT_EQ(Column(*db, "SELECT ElementName, count(*) FROM \"Lookup Table\" GROUP BY ElementName"),
            (std::vector<std::string>{"committed"}));
  EXPECT_EQ(Rows(*db), kCommittedRows);
  EXPECT_EQ(Column(*db, "SELECT n FROM __tf_counts WHERE tbl = 'Lookup Table'"),
            (std::vector<std::string>{std::to_string(kCommittedRows)}));
  // The file takes new writes.
  Add(*db, "after");
  EXPECT_EQ(Rows(*db), kCommittedRows + 1);
}

}  // namespace
}  // namespace tf::dao
