// A tag file holding the Tag List, Structure and Bounds tables of one
// resource "P" with their relation, and plain SQLite reads of it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/store/temp_tag_file.h"
#include "tfplatform/com/types.h"

namespace tfs {

class ResourceTablesTest : public testing::Test {
 protected:
  void SetUp() override;

  // Adds the Structure rows `ids` (level 1 for the first, else 2, named
  // "m<id>"), and for each ID divisible by `bounds_every` two Bounds rows
  // (dimension 1 and 2, high bound the ID).
  void AddMembers(LONG first_id, LONG last_id, LONG bounds_every = 0);
  // `sql` run through a connection of its own (see RawSql).
  std::string Raw(const std::string& sql) const;

  TempTagFile file_;
};

}  // namespace tfs
