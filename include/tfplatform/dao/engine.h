// The engine, its workspaces, and the file operations on databases.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "tfplatform/dao/schema.h"
#include "tfplatform/exports.h"

TFPLATFORM_EXPORTS_BEGIN

namespace tf::dao {

class Database;
class Workspace;

// The process-wide engine. Every call raises DaoError on failure.
class Engine {
 public:
  static Engine& Instance();

  // The default workspace, opened on first use.
  Workspace& DefaultWorkspace();
  // A new workspace object, open.
  std::unique_ptr<Workspace> OpenWorkspace();

  // Closes every workspace still open, with the databases and record sets in
  // them; objects stay valid and report themselves closed. The engine starts
  // afresh on the next use.
  void Shutdown();

  // Writes a compacted copy of `source` to `destination`, which must not
  // exist (3204 when it does). `locale` is accepted as the engine's locale
  // text. Runs outside any transaction.
  void CompactDatabase(std::string_view source, std::string_view destination, std::string_view locale = dbLangGeneral,
                       int options = 0);

  // Declares an index the system's filters need (see ExtraIndex).
  void DeclareExtraIndex(ExtraIndex index);

  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

 private:
  Engine();
  ~Engine();
  struct State;
  std::unique_ptr<State> state_;
  friend class Workspace;
  friend class Database;
};

class Workspace {
 public:
  ~Workspace();  // closes
  bool IsOpen() const;
  // Closes every database opened in this workspace.
  void Close();

  // `path` is a file system path as SQLite will be given it (already resolved).
  // `connect` is accepted and ignored. A file that is not a database raises
  // 3049; a missing file 3024; a locked one 3260.
  std::unique_ptr<Database> OpenDatabase(std::string_view path, bool exclusive = false, bool read_only = false,
                                         std::string_view connect = {});
  // Creates a new, empty database file; 3204 when the file exists.
  std::unique_ptr<Database> CreateDatabase(std::string_view path, std::string_view locale = dbLangGeneral,
                                           int options = 0);

 private:
  Workspace();
  struct State;
  std::unique_ptr<State> state_;
  friend class Engine;
  friend class Database;
};

}  // namespace tf::dao

TFPLATFORM_EXPORTS_END
