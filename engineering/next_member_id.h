// The ID the next member appended to one Structure table takes, as the
// append before it left it, so that an append into a tree being built
// neither counts the table nor reads its last row.
#pragma once

#include <cstdint>

#include "tfplatform/com/types.h"

namespace tfs {

// Holds while the database's change counter stands where the append that
// set it left it: any other write through the connection (another table
// included), a rollback, or a commit of another connection or process
// moves the counter. Only set inside a write that holds the lock, where no
// other connection can commit unseen.
struct NextMemberId {
  bool known = false;
  std::uint64_t change_counter = 0;
  LONG id = 0;
};

}  // namespace tfs
