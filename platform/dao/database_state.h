// What a public Database, Workspace and the Engine hold.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dao/connection.h"
#include "tfplatform/dao/database.h"
#include "tfplatform/dao/engine.h"

namespace tf::dao {

struct Database::State {
  std::shared_ptr<Connection> connection;  // closed (not null) once the database is closed
  Workspace* workspace = nullptr;          // null once the workspace is gone
  std::string name;
  long records_affected = 0;

  Connection& Open() {
    connection->CheckOpen();
    return *connection;
  }
};

struct Workspace::State {
  bool open = true;
  std::vector<Database*> databases;  // open or not, while they exist
};

struct Engine::State {
  // Guards the lists below; objects themselves are used by one thread.
  std::mutex mutex;
  std::unique_ptr<Workspace> default_workspace;
  std::vector<Workspace*> workspaces;  // every workspace that exists
};

}  // namespace tf::dao
