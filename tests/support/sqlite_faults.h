// Fault injection for SQLite, in the manner of SQLite's own malloc and I/O
// error tests: the Nth allocation, or the Nth call into the file system,
// fails; an operation runs under the fault, and the loop checks what it
// answered and what it left on the disk.
//
// Allocations are SQLite's own (through SQLITE_CONFIG_MALLOC); the code of
// the layer and the module allocates through operator new, which no fault
// reaches. File-system calls are those of files opened through the engine
// access layer's VFS: a shim registered under that VFS's name wraps it, so
// every database the layer opens goes through the shim and any other
// connection (the checks here, SQLite's default VFS) does not.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct sqlite3_vfs;

namespace sqlite_faults {

enum class Kind { kAllocation, kIo };

// Puts the counting allocator and the VFS shim in place, once per process.
// The allocator can only be set while SQLite is shut down: call this before
// the process opens any SQLite connection (it shuts SQLite down and starts
// it again), e.g. in a test suite's SetUpTestSuite, in an executable of its
// own.
// `openLayerDatabase` opens and closes a database through the layer and
// answers the VFS its connection used (found with
// SQLITE_FCNTL_VFS_POINTER), so the shim needs no name of the layer's.
void Install(const std::function<sqlite3_vfs*()>& open_layer_database);

// From now on the `nth` call of `kind` (counted from 1) fails; with
// `persistent`, every call after it fails too (a disk that stays full).
// I/O faults: xRead fails with SQLITE_IOERR_READ, xWrite with SQLITE_FULL
// (persistent) or SQLITE_IOERR_WRITE, xTruncate, xSync, xFileSize, xLock,
// xShmMap, and xFileControl's size hint and sync with their SQLITE_IOERR_*
// codes, xOpen with SQLITE_CANTOPEN.
void Arm(Kind kind, long nth, bool persistent);
struct Tally {
  long calls = 0;    // calls of the armed kind since Arm
  bool met = false;  // whether a call failed
};
// Turns the fault off.
Tally Disarm();

// One operation of a fault loop.
struct Operation {
  // Puts the file in the state before the operation and opens what the
  // operation needs. Runs without faults.
  std::function<void()> reset;
  // The operation, under the fault: true when it answered success, false
  // when it answered a failure status or raised the layer's error (it
  // catches those itself; anything else it raises is a fault of the code).
  std::function<bool()> run;
  // Closes what reset opened. Runs without faults.
  std::function<void()> finish;
  // The database file the operation works on.
  std::string file;
};

// Runs `operation` once without faults (it must succeed), then for N = 1,
// 2, ... with the Nth call of `kind` failing, until an operation completes
// without meeting its fault. After each run: the operation answered (no
// other exception), the file passes `PRAGMA integrity_check`, and it holds
// the state before the operation or the one after it (every table's rows,
// the schema), the latter whenever the operation answered success.
//
// Runs of N are spread over the calls the fault-free run made (all of them
// when they are few) so that the loop stays short; with the environment
// variable TFS_FAULTS_EXHAUSTIVE set, every N is tried.
void RunFaultLoop(const Operation& operation, Kind kind, bool persistent);

// Every table's rows and the schema of the database at `path`, read through
// a connection of its own, as one text.
std::string DatabaseState(const std::string& path);
// The answer of `PRAGMA integrity_check` ("ok" when the file is whole), or
// why the file could not be opened.
std::string IntegrityCheck(const std::string& path);

}  // namespace sqlite_faults
