// Making room inside a Structure table: every row from an ID up moves up by
// one with its Bounds rows, and nothing is kept in the file for it.
#include "store/structure_id_shift.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/store/resource_tables.h"

namespace tfs::store {
namespace {

class StructureIdShiftTest : public ResourceTablesTest {
 protected:
  // The rows as "ID:name" and the Bounds rows as "ID:high bound", in ID order.
  std::string Rows() {
    return Raw("SELECT group_concat(ID || ':' || [Symbol Name], ' ') FROM (SELECT * FROM [Structure P] ORDER BY ID)") +
           Raw("SELECT group_concat(ID || ':' || [High Bound], ' ') FROM (SELECT * FROM [Bounds P] "
               "WHERE Dimension = 1 ORDER BY ID)");
  }
};

TEST_F(StructureIdShiftTest, RowsFromTheIdUpMoveWithTheirBoundsAndNothingIsStored) {
  AddMembers(1, 8, 2);
  // Storing a query fails from here on.
  file_.Db().CreateQueryDef("Other", "SELECT * FROM [Structure P]");
  Raw("CREATE TRIGGER no_query BEFORE INSERT ON __tf_queries BEGIN SELECT RAISE(ABORT, 'stored'); END");
  ShiftStructureIdsUp(file_.Db(), "P", 4);
  EXPECT_EQ(Rows(),
            "1:m1 2:m2 3:m3 5:m4 6:m5 7:m6 8:m7 9:m8;"
            "2:2 5:4 7:6 9:8;");
  // From the first row, and from above the last one (nothing moves).
  ShiftStructureIdsUp(file_.Db(), "P", 1);
  ShiftStructureIdsUp(file_.Db(), "P", 11);
  EXPECT_EQ(Rows(),
            "2:m1 3:m2 4:m3 6:m4 7:m5 8:m6 9:m7 10:m8;"
            "3:2 6:4 8:6 10:8;");
  EXPECT_EQ(Raw("SELECT name FROM __tf_queries"), "Other;");
}

TEST_F(StructureIdShiftTest, AStaleStoredQueryOfTheSameNameIsLeftAlone) {
  AddMembers(1, 6, 3);
  // Left behind by an older writer, or by one that failed halfway: over it
  // the shift would meet a duplicate key at once.
  file_.Db().CreateQueryDef("SortDescend", "SELECT * FROM [Structure P] ORDER BY ID ASC;");
  ShiftStructureIdsUp(file_.Db(), "P", 2);
  EXPECT_EQ(Rows(), "1:m1 3:m2 4:m3 5:m4 6:m5 7:m6;4:3 7:6;");
  EXPECT_EQ(file_.Db().QueryDefSql("SortDescend"), "SELECT * FROM [Structure P] ORDER BY ID ASC;");
}

}  // namespace
}  // namespace tfs::store
