// The layer's writing operations under allocation and I/O faults: for N = 1,
// 2, ... the Nth allocation of SQLite or the Nth call into the file system
// fails while the operation runs. Each run must answer (the layer's error or
// success), leave a file that passes the integrity check and holds the rows
// of before the operation or of after it, and leak nothing (the sanitizer
// build).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "tests/platform/dao/dao_test_support.h"
#include "tests/support/sqlite_faults.h"
#include "tfplatform/dao/batch.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/engine.h"
#include "tfplatform/dao/operation_scope.h"
#include "tfplatform/dao/recordset.h"
#include "tfplatform/dao/table_fill.h"
#include "tfplatform/dao/write_transaction.h"

namespace tf::dao {
namespace {

using sqlite_faults::Kind;
using testing::TempDir;

Workspace& Space() { return Engine::Instance().DefaultWorkspace(); }

// A tag file's resource with rows, made through the layer.
void MakeTagFile(const std::string& path) {
  std::unique_ptr<Database> db = Space().CreateDatabase(path);
  db->CreateTableDef(testing::ResourceTable());
  testing::MakeResource(*db, "P", 120);
  db->CreateQueryDef("SortDescend", "SELECT * FROM [Structure P] ORDER BY ID DESC;");
}

// A table of the Lookup Table's layout with a declared extra index, filled
// with `rows` rows through a TableFill inside a write of its own that first
// makes the table anew, as the Lookup Table's build does.
TableDefInfo FillTable() {
  TableDefInfo table = testing::LookupTable();
  table.name = "Fill Q";
  return table;
}

void Refill(Database& db, int rows) {
  Engine::Instance().DeclareExtraIndex({"Fill ", "ElementName", {"ElementName"}});
  WriteTransaction write(db, std::chrono::milliseconds(100));
  try {
    db.DeleteTableDef("Fill Q");
  } catch (const DaoError& error) {
    if (error.Number() != ErrorNumber::kItemNotFound) throw;
  }
  db.CreateTableDef(FillTable());
  const std::array<std::string_view, 2> columns{"ElementName", "AbsoluteAddress"};
  TableFill fill(db, "Fill Q", columns);
  for (int i = 0; i < rows; ++i) {
    const std::string name = "E" + std::to_string(rows - i);
    fill.SetText(0, name);
    const std::string runtime_name = "_" + name;  // bound, not copied
    fill.SetText(1, runtime_name);
    fill.Append();
  }
  fill.Finish();
  write.Commit();
}

void MakeFilledFile(const std::string& path) {
  MakeTagFile(path);
  std::unique_ptr<Database> db = Space().OpenDatabase(path);
  Refill(*db, 30);
}

// A database that the layer has never written to: rollback journal, none of
// the layer's own tables.
void MakeForeignFile(const std::string& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db,
                         "CREATE TABLE Resource(\"Resource ID\" TEXT PRIMARY KEY, Version TEXT);"
                         "INSERT INTO Resource VALUES ('PLC1', '1'), ('PLC2', '2');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

void AddSymbol(Recordset& set, const std::string& name) {
  set.AddNew();
  set.SetValue("Symbol Name", Value::Text(name));
  set.SetValue("Data Type", Value::Integer(4));
  set.SetValue("Updated", Value::Integer(1));
  set.Update();
}

struct Case {
  const char* name;
  void (*make)(const std::string& path);
  // Whether the database is open (without faults) when the operation starts.
  bool opened;
  void (*run)(std::unique_ptr<Database>& db, const std::string& path);
};

const Case kCases[] = {
    {"CreateTableDef", MakeTagFile, true,
     [](std::unique_ptr<Database>& db, const std::string&) { db->CreateTableDef(testing::TagListTable("Q")); }},
    {"CreateTableDefInOperation", MakeTagFile, true,
     [](std::unique_ptr<Database>& db, const std::string&) {
       OperationScope scope(db.get());
       db->CreateTableDef(testing::TagListTable("Q"));
       scope.Commit();
     }},
    {"AddNewUpdateInOperation", MakeTagFile, true,
     [](std::unique_ptr<Database>& db, const std::string&) {
       OperationScope scope(db.get());
       std::unique_ptr<Recordset> set = db->OpenRecordset("[Tag List P]");
       AddSymbol(*set, "MOTOR");
       set.reset();
       scope.Commit();
     }},
    {"OrderedUpdateInOperation", MakeTagFile, true,
     [](std::unique_ptr<Database>& db, const std::string&) {
       OperationScope scope(db.get());
       db->Execute("UPDATE SortDescend SET SortDescend.ID = [ID]+1 WHERE (((SortDescend.ID)>=30));", dbFailOnError);
       scope.Commit();
     }},
    {"WriteTransactionCommit", MakeTagFile, true,
     [](std::unique_ptr<Database>& db, const std::string&) {
       WriteTransaction transaction(*db, std::chrono::milliseconds(100));
       std::unique_ptr<Recordset> set = db->OpenRecordset("[Tag List P]");
       AddSymbol(*set, "MOTOR");
       AddSymbol(*set, "PUMP");
       db->Execute("DELETE FROM [Structure P] WHERE ID > 100", dbFailOnError);
       transaction.Commit();
     }},
    {"BatchOfOperations", MakeTagFile, true,
     [](std::unique_ptr<Database>& db, const std::string&) {
       // A caller that meets a failed call abandons the batch (leaving the
       // scope does): the file then holds what it held before Begin.
       Batch batch;
       batch.Begin(*db, std::chrono::milliseconds(100));
       {
         OperationScope operation(db.get());
         std::unique_ptr<Recordset> set = db->OpenRecordset("[Tag List P]");
         AddSymbol(*set, "MOTOR");
         set.reset();
         operation.Commit();
       }
       {
         OperationScope operation(db.get());
         db->CreateTableDef(testing::TagListTable("Q"));
         db->Execute("UPDATE SortDescend SET SortDescend.ID = [ID]+1 WHERE (((SortDescend.ID)>=30));", dbFailOnError);
         operation.Commit();
       }
       db->Execute("DELETE FROM [Structure P] WHERE ID > 100", dbFailOnError);
       batch.Commit();
     }},
    {"TableFillInWrite", MakeFilledFile, true,
     [](std::unique_ptr<Database>& db, const std::string&) { Refill(*db, 200); }},
    {"OpenAndPrepareForWriting", MakeForeignFile, false,
     [](std::unique_ptr<Database>& db, const std::string& path) {
       db = Space().OpenDatabase(path);
       db->PrepareForWriting();
     }},
};

struct Param {
  const Case* operation;
  Kind kind;
  bool persistent;
};

std::string NameOf(const ::testing::TestParamInfo<Param>& info) {
  return std::string(info.param.operation->name) + (info.param.kind == Kind::kAllocation ? "_Allocation" : "_Io") +
         (info.param.persistent ? "Persistent" : "Transient");
}

std::vector<Param> Params() {
  std::vector<Param> params;
  for (const Case& operation : kCases) {
    params.push_back({&operation, Kind::kAllocation, false});
    params.push_back({&operation, Kind::kIo, false});
    params.push_back({&operation, Kind::kIo, true});
  }
  return params;
}

class FaultLoopTest : public ::testing::TestWithParam<Param> {
 protected:
  static void SetUpTestSuite() {
    sqlite_faults::Install([] {
      TempDir dir;
      std::unique_ptr<Database> db = Space().CreateDatabase(dir.File("probe.ssd"));
      sqlite3_vfs* vfs = nullptr;
      sqlite3_file_control(db->Handle(), "main", SQLITE_FCNTL_VFS_POINTER, &vfs);
      return vfs;
    });
  }

  void RemoveWork() {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(work_ + suffix);
  }

  TempDir dir_;
  const std::string template_ = dir_.File("template.ssd");
  const std::string work_ = dir_.File("work.ssd");
  std::unique_ptr<Database> db_;
};

TEST_P(FaultLoopTest, AnswersAndLeavesTheFileBeforeOrAfter) {
  const Case& operation = *GetParam().operation;
  operation.make(template_);
  ASSERT_FALSE(std::filesystem::exists(template_ + "-wal")) << "the template is whole in its file";

  sqlite_faults::Operation loop;
  loop.file = work_;
  loop.reset = [&] {
    RemoveWork();
    std::filesystem::copy_file(template_, work_);
    if (operation.opened) db_ = Space().OpenDatabase(work_);
  };
  loop.run = [&] {
    try {
      operation.run(db_, work_);
      return true;
    } catch (const DaoError&) {
      return false;
    } catch (const std::bad_alloc&) {
      return false;
    }
  };
  loop.finish = [&] { db_.reset(); };
  sqlite_faults::RunFaultLoop(loop, GetParam().kind, GetParam().persistent);
}

INSTANTIATE_TEST_SUITE_P(Operations, FaultLoopTest, ::testing::ValuesIn(Params()), NameOf);

// A storage failure inside a batch, before its commit: the disk fills up
// while a call of the batch writes (a page cache small enough that the
// batch's pages go to the log file as it writes).
class BatchStorageFailureTest : public FaultLoopTest {};

TEST_F(BatchStorageFailureTest, EveryLaterCallAndTheCommitFailAndTheFileIsAsBefore) {
  MakeTagFile(work_);
  const std::string before = sqlite_faults::DatabaseState(work_);
  db_ = Space().OpenDatabase(work_);
  Batch batch;
  batch.Begin(*db_);
  // After Begin, which sets the batch's own cache.
  testing::Sql(*db_, "PRAGMA cache_size=10");
  std::unique_ptr<Recordset> set = db_->OpenRecordset("[Tag List P]");
  AddSymbol(*set, "BEFORE THE FAULT");
  sqlite_faults::Arm(Kind::kIo, 1, /*persistent=*/true);
  int failure = 0;
  for (int i = 0; i < 5000 && failure == 0; ++i)
    failure = testing::ErrorOf([&] {
      std::string name = "S";  // appended: GCC 12 at -O3 warns falsely on "S" + text
      name += std::to_string(i);
      AddSymbol(*set, name);
    });
  sqlite_faults::Disarm();
  ASSERT_NE(failure, 0) << "the batch never reached the disk";
  set.reset();
  EXPECT_EQ(testing::ErrorOf([&] { db_->Execute("DELETE FROM [Structure P] WHERE ID > 100", dbFailOnError); }),
            failure);
  // A call that only reads fails as well: it would answer from a file
  // without the batch's work.
  EXPECT_EQ(testing::ErrorOf([&] { OperationScope operation(db_.get()); }), failure);
  EXPECT_EQ(testing::ErrorOf([&] { batch.Commit(); }), failure);
  EXPECT_FALSE(batch.IsOpen());
  EXPECT_EQ(sqlite_faults::DatabaseState(work_), before);
  // The connection writes again once the batch is over.
  testing::Sql(*db_, "DELETE FROM \"Structure P\" WHERE ID = 1");
  EXPECT_NE(sqlite_faults::DatabaseState(work_), before);
  db_.reset();
  EXPECT_EQ(sqlite_faults::IntegrityCheck(work_), "ok");
}

}  // namespace
}  // namespace tf::dao
