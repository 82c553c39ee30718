// The fault injection of sqlite_faults.h put over the VFS that the engine
// access layer opens its databases with: for the suites whose writes go
// through the layer or the module.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <tuple>

#include "tests/support/sqlite_faults.h"
#include "tests/support/temp_folder.h"
#include "tfplatform/dao/engine.h"

namespace sqlite_faults {

// Install, with the VFS of a probe database the layer creates. Call it in
// SetUpTestSuite of an executable of its own (see Install).
inline void InstallOverLayer() {
  Install([] {
    test_support::TempFolder folder;
    auto workspace = tf::dao::Engine::Instance().OpenWorkspace();
    std::unique_ptr<tf::dao::Database> db = workspace->CreateDatabase(folder.File("probe.ssd"));
    sqlite3_vfs* vfs = nullptr;
    sqlite3_file_control(db->Handle(), "main", SQLITE_FCNTL_VFS_POINTER, &vfs);
    return vfs;
  });
}

// The faults a writing suite runs under, as (kind, persistent): a failed
// allocation, a failed file-system call, a disk that stays full.
inline auto WriteFaults() {
  return ::testing::Values(std::make_tuple(Kind::kAllocation, false), std::make_tuple(Kind::kIo, false),
                           std::make_tuple(Kind::kIo, true));
}

inline std::string WriteFaultName(const ::testing::TestParamInfo<std::tuple<Kind, bool>>& info) {
  return std::string(std::get<0>(info.param) == Kind::kAllocation ? "Allocation" : "Io") +
         (std::get<1>(info.param) ? "Persistent" : "Transient");
}

}  // namespace sqlite_faults
