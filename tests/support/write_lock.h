// The write lock of a tag file held as another writer would hold it (a
// mapping run in another process): BEGIN IMMEDIATE on a connection of its own.
// While it is held, writes wait for it only a short while (ShortLockWait).
// Header only, so that the tests of every layer can use it.
#pragma once

#include <sqlite3.h>

#include <string>

#include "tests/support/short_lock_wait.h"

namespace test_support {

class WriteLock {
 public:
  explicit WriteLock(const std::string& path) {
    sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~WriteLock() {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
  }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;
  bool Held() const { return held_; }

 private:
  ShortLockWait short_wait_;
  sqlite3* db_ = nullptr;
  bool held_ = false;
};

}  // namespace test_support
