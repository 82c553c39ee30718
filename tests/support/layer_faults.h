// The fault injection of sqlite_faults.h put over the VFS that the engine
// access layer opens its databases with: for the suites whose writes go
// through the layer or the module.
#pragma once

#include <sqlite3.h>

#include <memory>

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

}  // namespace sqlite_faults
