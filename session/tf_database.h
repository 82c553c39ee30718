// CTFDataBase: the database a server object holds, an open-counting wrapper
// around one engine database.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tfplatform/dao/database.h"
#include "tfplatform/dao/engine.h"

namespace tfs {

// The class library's user error: what CTFDataBase raises when its open count
// forbids the call. Trace lines name it a CException.
class CUserException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Closed: open count 0, name empty, no engine database. Open: open count 1 or
// more. Open and Create lead from closed to open; further Opens under the
// same name raise the count; Close lowers it and closes at 1; ForceClose
// closes at any count.
//
// Paths are taken as the caller was given them and resolved only here, when
// the file is touched (tfplatform/com/file_path.h): an existing file by each
// component exactly or else by its one case-insensitive match, a new file in
// its resolved folder under the name as given. The name kept is the path
// upper-cased, as the system compares paths without regard to case.
//
// Every operation raises tf::dao::DaoError as the engine does, std::bad_alloc
// when memory runs out, CUserException as said.
class CTFDataBase {
 public:
  // Bound to `workspace`, which must outlive this object; with none the
  // engine's default workspace serves.
  explicit CTFDataBase(tf::dao::Workspace* workspace = nullptr) noexcept : workspace_(workspace) {}
  // Closes the engine database if it is still open.
  ~CTFDataBase();
  CTFDataBase(const CTFDataBase&) = delete;
  CTFDataBase& operator=(const CTFDataBase&) = delete;

  // Open count not 0: CUserException. Else creates the database file through
  // the engine (3204 when a file is there, also one whose name differs in
  // case only); name = path upper-cased, open count 1.
  void Create(const std::string& path, std::string_view locale, int options);
  // Open count not 0 and the path, upper-cased, differs from the name:
  // CUserException. Open count 0: opens the database through the engine and
  // sets the name. Then the open count goes up by one.
  void Open(const std::string& path, bool exclusive, bool read_only, std::string_view connect);
  // Open count exactly 1: ForceClose; above 1: one less. A closed database
  // stays closed (the count never goes below 0).
  void Close();
  // Closes the engine database if it is open (committing what an operation
  // left pending); open count 0, name empty.
  void ForceClose() noexcept;

  // The engine database, or null when closed (also after the engine was shut
  // down underneath).
  tf::dao::Database* Engine() const noexcept;
  const std::string& Name() const noexcept { return name_; }
  int OpenCount() const noexcept { return open_count_; }

 private:
  tf::dao::Workspace& Workspace() const;

  tf::dao::Workspace* workspace_;
  std::unique_ptr<tf::dao::Database> database_;
  std::string name_;
  int open_count_ = 0;
};

}  // namespace tfs
