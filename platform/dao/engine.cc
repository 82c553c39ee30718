// The process-wide engine, its workspaces, and compaction.
#include "tfplatform/dao/engine.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/dao/connection.h"
#include "platform/dao/database_state.h"
#include "platform/dao/internal_schema.h"

namespace tf::dao {

Engine& Engine::Instance() {
  // Never destroyed: databases that outlive static destruction must still
  // find their engine.
  static Engine* engine = new Engine();
  return *engine;
}

Engine::Engine() : state_(std::make_unique<State>()) {}
Engine::~Engine() = default;

Workspace& Engine::DefaultWorkspace() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (!state_->default_workspace) {
    state_->default_workspace.reset(new Workspace());
    state_->workspaces.push_back(state_->default_workspace.get());
  }
  // After a shutdown the same object serves again, opened anew.
  state_->default_workspace->state_->open = true;
  return *state_->default_workspace;
}

std::unique_ptr<Workspace> Engine::OpenWorkspace() {
  std::unique_ptr<Workspace> workspace(new Workspace());
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->workspaces.push_back(workspace.get());
  return workspace;
}

void Engine::Shutdown() {
  std::vector<Workspace*> workspaces;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    workspaces = state_->workspaces;
  }
  for (Workspace* workspace : workspaces) workspace->Close();
}

void Engine::DeclareExtraIndex(ExtraIndex index) { RegisterExtraIndex(std::move(index)); }

void Engine::CompactDatabase(std::string_view source, std::string_view destination, std::string_view locale,
                             int options) {
  (void)locale;
  (void)options;
  std::string from(source);
  std::string to(destination);
  struct stat st;
  if (to.empty() || to.find('\0') != std::string::npos) {
    ThrowDaoError(ErrorNumber::kInvalidPath, "'" + to + "' is not a valid path.");
  }
  if (::lstat(to.c_str(), &st) == 0)
    ThrowDaoError(ErrorNumber::kDatabaseExists, "Database '" + to + "' already exists.");

  // Compaction runs outside any transaction: what this process's open
  // connections to the source have pending is committed first.
  std::vector<Workspace*> workspaces;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    workspaces = state_->workspaces;
  }
  struct stat source_file;
  if (::stat(from.c_str(), &source_file) == 0) {
    std::vector<std::shared_ptr<Connection>> sources;
    for (Workspace* workspace : workspaces) {
      for (Database* database : workspace->state_->databases) {
        std::shared_ptr<Connection> connection = Connection::Of(*database);
        struct stat open;
        // The same file, whatever path named it.
        if (connection && connection->IsOpen() && ::stat(connection->Path().c_str(), &open) == 0 &&
            open.st_dev == source_file.st_dev && open.st_ino == source_file.st_ino) {
          // A batch is committed whole or not at all, never by a compaction
          // halfway through it.
          if (connection->BatchOpen()) {
            ThrowDaoError(ErrorNumber::kGeneric,
                          "Database '" + from + "' cannot be compacted while a batch is open on it.");
          }
          sources.push_back(std::move(connection));
        }
      }
    }
    for (const std::shared_ptr<Connection>& connection : sources) connection->CommitPending();
  }

  std::shared_ptr<Connection> reader = Connection::Open(from, Connection::OpenMode::kReadOnly);
  // The target is a bound value: no text of a path can change the statement.
  Statement vacuum = reader->Prepare("VACUUM INTO ?1");
  vacuum.BindText(1, SqliteFileName(to));
  vacuum.Run();
}

// --- workspaces ---------------------------------------------------------------------

Workspace::Workspace() : state_(std::make_unique<State>()) {}

Workspace::~Workspace() {
  Close();
  for (Database* database : state_->databases) database->state_->workspace = nullptr;
  Engine& engine = Engine::Instance();
  std::lock_guard<std::mutex> lock(engine.state_->mutex);
  auto& list = engine.state_->workspaces;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool Workspace::IsOpen() const { return state_->open; }

void Workspace::Close() {
  state_->open = false;
  for (Database* database : state_->databases) database->Close();
}

namespace {
void CheckWorkspace(const Workspace& workspace) {
  if (!workspace.IsOpen())
    ThrowDaoError(ErrorNumber::kGeneric, "Object invalid or no longer set: the workspace is closed.");
}
}  // namespace

std::unique_ptr<Database> Workspace::OpenDatabase(std::string_view path, bool exclusive, bool read_only,
                                                  std::string_view connect) {
  (void)connect;  // the connect text names no option that applies here
  CheckWorkspace(*this);
  auto state = std::make_unique<Database::State>();
  state->name = std::string(path);
  state->connection = Connection::Open(
      state->name, read_only ? Connection::OpenMode::kReadOnly : Connection::OpenMode::kReadWrite, exclusive);
  state->workspace = this;
  std::unique_ptr<Database> database(new Database(std::move(state)));
  state_->databases.push_back(database.get());
  return database;
}

std::unique_ptr<Database> Workspace::CreateDatabase(std::string_view path, std::string_view locale, int options) {
  (void)locale;   // texts are UTF-8 and compare by NOCASE whatever the locale says
  (void)options;  // version and encryption options do not apply
  CheckWorkspace(*this);
  auto state = std::make_unique<Database::State>();
  state->name = std::string(path);
  state->connection = Connection::Open(state->name, Connection::OpenMode::kCreate);
  state->workspace = this;
  std::unique_ptr<Database> database(new Database(std::move(state)));
  state_->databases.push_back(database.get());
  return database;
}

}  // namespace tf::dao
