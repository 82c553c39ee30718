// What a database does to the record sets opened on it.
#include <gtest/gtest.h>

#include "tests/platform/dao/dao_test_support.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/engine.h"
#include "tfplatform/dao/recordset.h"

namespace tf::dao {
namespace {

using testing::ErrorOf;
using testing::TempDir;

// Closing the database closes a record set on it, but the object can still be asked: IsOpen is
// false and a move raises a nonzero error. Shutdown does the same for a query record set on a
// second open of the file, and destroying it afterwards is harmless.
TEST(DatabaseRecordsetsTest, CloseAndShutdownCloseTheRecordSetsWhichStayValid) {
  TempDir dir;
  auto db = Engine::Instance().DefaultWorkspace().CreateDatabase(dir.File("a.ssd"));
  testing::MakeResource(*db, "P", 10);
  auto structure = db->OpenRecordset("[Structure P]");
  structure->MoveFirst();
  db->Close();
  EXPECT_FALSE(structure->IsOpen());
  EXPECT_NE(ErrorOf([&] { structure->MoveNext(); }), 0);

  auto other = Engine::Instance().DefaultWorkspace().OpenDatabase(dir.File("a.ssd"));
  auto tags = other->OpenRecordset("SELECT * FROM [Structure P] WHERE [Level] = 1");
  Engine::Instance().Shutdown();
  EXPECT_FALSE(other->IsOpen());
  EXPECT_FALSE(tags->IsOpen());
  tags.reset();  // destroying after the shutdown is harmless
}

// Adding a field, deleting a row, deleting a relation and dropping a table all succeed while
// record sets are open on those tables. The open structure set then counts 9 records after ID 7 is
// deleted, and one table fewer leaves 4.
TEST(DatabaseRecordsetsTest, TablesWithOpenRecordSetsCanBeDroppedAndChanged) {
  TempDir dir;
  auto db = Engine::Instance().DefaultWorkspace().CreateDatabase(dir.File("a.ssd"));
  testing::MakeResource(*db, "P", 10);
  auto bounds = db->OpenRecordset("[Bounds P]");
  auto structure = db->OpenRecordset("[Structure P]");
  structure->MoveFirst();
  structure->MoveNext();
  db->CreateField("Structure P", FieldInfo{"Extra", FieldType::kDouble, 0});
  db->Execute("DELETE FROM [Structure P] WHERE ID = 7", dbFailOnError);
  db->DeleteRelation("P UpdateDeleteCascade1");
  db->DeleteTableDef("Bounds P");
  EXPECT_EQ(db->TableDefCount(), 4);
  EXPECT_EQ(structure->RecordCount(), 9);
}

}  // namespace
}  // namespace tf::dao
