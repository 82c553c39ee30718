/*
 * Puts faults into SQLite: a counting allocator and a VFS shim both ask Fails whether the current
 * allocation or file-system call is the armed one, and the shim wraps each file the layer's VFS
 * opens by placing that VFS's own file right after its header in one block. Install swaps both in
 * once, and Arm and Disarm set and read the shared plan around each run. RunFaultLoop first runs
 * the operation unarmed to count its calls, picks the calls to fail with Points, then after each
 * faulted run reads the file through a plain connection with IntegrityCheck and DatabaseState and
 * compares it with the states before and after.
 */
#include "tests/support/sqlite_faults.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <set>
#include <typeinfo>

namespace sqlite_faults {
namespace {

// --- the fault ------------------------------------------------------------

struct Plan {
  // Off until Arm; while off, no call is counted or failed.
  bool armed = false;
  Kind kind = Kind::kAllocation;
  // The 1-based number of the call to fail; RunFaultLoop's counting run arms with the largest
  // long, which no call reaches.
  long nth = 0;
  bool persistent = false;
  Tally tally;
};
// Shared by the allocator, the shim, Arm and Disarm: one plan for the whole process.
Plan plan;

// Counts a call of `kind`; true when it is to fail.
bool Fails(Kind kind) {
  if (!plan.armed || plan.kind != kind) return false;
  // Only calls of the armed kind advance the count.
  const long call = ++plan.tally.calls;
  // Example: nth 3 fails call 3 alone; with persistent, calls 3, 4, 5 and every later one fail.
  if (call == plan.nth || (plan.persistent && call > plan.nth)) {
    plan.tally.met = true;
    return true;
  }
  return false;
}

// --- allocations ------------------------------------------------------------

// SQLite's own allocator, which the counting one passes every call to: memory
// taken before the switch is given back to the allocator it came from.
sqlite3_mem_methods base_memory;

// Only malloc and realloc can fail; free and the other entries are neither counted nor failed, so
// a block is always returned to the allocator that gave it.
void* CountedMalloc(int size) { return Fails(Kind::kAllocation) ? nullptr : base_memory.xMalloc(size); }
void* CountedRealloc(void* block, int size) {
  return Fails(Kind::kAllocation) ? nullptr : base_memory.xRealloc(block, size);
}
void CountedFree(void* block) { base_memory.xFree(block); }
int CountedSize(void* block) { return base_memory.xSize(block); }
int CountedRoundup(int size) { return base_memory.xRoundup(size); }
int CountedInit(void* data) { return base_memory.xInit(data); }
void CountedShutdown(void* data) { base_memory.xShutdown(data); }

// --- file-system calls -----------------------------------------------------------

sqlite3_vfs* layer_vfs = nullptr;

// A file of the shim: SQLite holds `file`; the layer VFS's own file follows in
// the same block (szOsFile counts both).
struct FaultFile {
  // Must stay the first member: SQLite knows the file only by this member's address, which Inner
  // and Open cast back to the whole FaultFile.
  sqlite3_file file;
  // A per-file copy of the methods table, built in Open from the inner file's own, so it lives
  // exactly as long as the file.
  sqlite3_io_methods methods;
};
static_assert(sizeof(FaultFile) % alignof(std::max_align_t) == 0, "the inner file must stay aligned");

sqlite3_file* Inner(sqlite3_file* file) {
  // The inner file starts one FaultFile past the outer one, in the extra szOsFile bytes MakeShim
  // asks for.
  return reinterpret_cast<sqlite3_file*>(reinterpret_cast<FaultFile*>(file) + 1);
}

// An entry of the io-methods table that calls the inner file's own, failing
// with `Error` when the fault says so (Error 0: never fails).
template <auto kMethod, int kError>
struct Forward;
// The specialization takes the result and argument types from the member pointer's own type, so
// one template serves every io-method signature.
template <typename Result, typename... Args, Result (*sqlite3_io_methods::*kMethod)(sqlite3_file*, Args...), int kError>
struct Forward<kMethod, kError> {
  static Result Call(sqlite3_file* file, Args... args) {
    // With kError 0 the call is not even counted, so only methods that can fail advance the I/O
    // count.
    if constexpr (kError != 0) {
      if (Fails(Kind::kIo)) return kError;
    }
    sqlite3_file* inner = Inner(file);
    return (inner->pMethods->*kMethod)(inner, args...);
  }
};

template <auto kMethod, int kError = 0>
void Route(sqlite3_io_methods& table, const sqlite3_io_methods& base) {
  // Entries the inner file's table leaves null stay null, so SQLite sees the same set of methods
  // it would see without the shim.
  if (base.*kMethod != nullptr) table.*kMethod = &Forward<kMethod, kError>::Call;
}

// Never counted or failed, so the inner file is released on every close.
int Close(sqlite3_file* file) {
  sqlite3_file* inner = Inner(file);
  return inner->pMethods->xClose(inner);
}

int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
  // A persistent fault reports a full disk; a one-off fault reports a plain write error.
  if (Fails(Kind::kIo)) return plan.persistent ? SQLITE_FULL : SQLITE_IOERR_WRITE;
  sqlite3_file* inner = Inner(file);
  return inner->pMethods->xWrite(inner, data, amount, offset);
}

// Other controls are not counted: the && stops before Fails, so they leave the I/O count alone.
int FileControl(sqlite3_file* file, int op, void* arg) {
  // Only the controls whose failure SQLite takes as a storage failure.
  if ((op == SQLITE_FCNTL_SIZE_HINT || op == SQLITE_FCNTL_SYNC) && Fails(Kind::kIo)) return SQLITE_IOERR;
  sqlite3_file* inner = Inner(file);
  return inner->pMethods->xFileControl(inner, op, arg);
}

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* out_flags) {
  auto* faulty = reinterpret_cast<FaultFile*>(file);
  // Cleared before anything can fail, so after a failed open SQLite finds no methods and does not
  // call the shim's xClose.
  faulty->file.pMethods = nullptr;
  // The open itself counts as an I/O call, made before the inner file is touched.
  if (Fails(Kind::kIo)) return SQLITE_CANTOPEN;
  sqlite3_file* inner = Inner(file);
  // Cleared so that the check below can tell whether the layer's xOpen set methods before failing.
  inner->pMethods = nullptr;
  const int rc = layer_vfs->xOpen(layer_vfs, name, inner, flags, out_flags);
  if (rc != SQLITE_OK) {
    // A file that failed to open is closed only if it set its methods.
    if (inner->pMethods != nullptr) inner->pMethods->xClose(inner);
    return rc;
  }
  sqlite3_io_methods& methods = faulty->methods;
  const sqlite3_io_methods& base = *inner->pMethods;
  // Zeroed so that every entry not routed below, including those of versions the inner file lacks,
  // stays null.
  methods = sqlite3_io_methods{};
  // Keeps the inner file's version, so SQLite asks only for methods that version defines.
  methods.iVersion = base.iVersion;
  methods.xClose = Close;
  Route<&sqlite3_io_methods::xRead, SQLITE_IOERR_READ>(methods, base);
  methods.xWrite = Write;
  Route<&sqlite3_io_methods::xTruncate, SQLITE_IOERR_TRUNCATE>(methods, base);
  Route<&sqlite3_io_methods::xSync, SQLITE_IOERR_FSYNC>(methods, base);
  Route<&sqlite3_io_methods::xFileSize, SQLITE_IOERR_FSTAT>(methods, base);
  Route<&sqlite3_io_methods::xLock, SQLITE_IOERR_LOCK>(methods, base);
  Route<&sqlite3_io_methods::xUnlock>(methods, base);
  Route<&sqlite3_io_methods::xCheckReservedLock>(methods, base);
  methods.xFileControl = FileControl;
  Route<&sqlite3_io_methods::xSectorSize>(methods, base);
  Route<&sqlite3_io_methods::xDeviceCharacteristics>(methods, base);
  if (base.iVersion >= 2) {
    Route<&sqlite3_io_methods::xShmMap, SQLITE_IOERR_SHMMAP>(methods, base);
    Route<&sqlite3_io_methods::xShmLock>(methods, base);
    Route<&sqlite3_io_methods::xShmBarrier>(methods, base);
    Route<&sqlite3_io_methods::xShmUnmap>(methods, base);
  }
  if (base.iVersion >= 3) {
    Route<&sqlite3_io_methods::xFetch>(methods, base);
    Route<&sqlite3_io_methods::xUnfetch>(methods, base);
  }
  // Set last: only a fully opened file exposes methods, and so only such a file later gets xClose.
  faulty->file.pMethods = &methods;
  return SQLITE_OK;
}

// The rest of the VFS is the layer's own.
template <auto kMethod>
struct ToLayer;
template <typename Result, typename... Args, Result (*sqlite3_vfs::*kMethod)(sqlite3_vfs*, Args...)>
struct ToLayer<kMethod> {
  // The shim's own pointer is dropped; each layer method receives the layer's VFS struct, as it
  // would without the shim.
  static Result Call(sqlite3_vfs*, Args... args) { return (layer_vfs->*kMethod)(layer_vfs, args...); }
};
template <auto kMethod>
void RouteVfs(sqlite3_vfs& vfs) {
  if (layer_vfs->*kMethod != nullptr) vfs.*kMethod = &ToLayer<kMethod>::Call;
}

sqlite3_vfs MakeShim() {
  sqlite3_vfs vfs{};
  vfs.iVersion = layer_vfs->iVersion;
  // Each file the shim opens needs room for its FaultFile header plus the layer's own file, which
  // Inner finds right after the header.
  vfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + layer_vfs->szOsFile;
  vfs.mxPathname = layer_vfs->mxPathname;
  // The very same name pointer, so a lookup by the layer's VFS name finds the shim once Install
  // has swapped it in.
  vfs.zName = layer_vfs->zName;
  vfs.xOpen = Open;
  RouteVfs<&sqlite3_vfs::xDelete>(vfs);
  RouteVfs<&sqlite3_vfs::xAccess>(vfs);
  RouteVfs<&sqlite3_vfs::xFullPathname>(vfs);
  RouteVfs<&sqlite3_vfs::xDlOpen>(vfs);
  RouteVfs<&sqlite3_vfs::xDlError>(vfs);
  RouteVfs<&sqlite3_vfs::xDlSym>(vfs);
  RouteVfs<&sqlite3_vfs::xDlClose>(vfs);
  RouteVfs<&sqlite3_vfs::xRandomness>(vfs);
  RouteVfs<&sqlite3_vfs::xSleep>(vfs);
  RouteVfs<&sqlite3_vfs::xCurrentTime>(vfs);
  RouteVfs<&sqlite3_vfs::xGetLastError>(vfs);
  if (vfs.iVersion >= 2) RouteVfs<&sqlite3_vfs::xCurrentTimeInt64>(vfs);
  if (vfs.iVersion >= 3) {
    RouteVfs<&sqlite3_vfs::xSetSystemCall>(vfs);
    RouteVfs<&sqlite3_vfs::xGetSystemCall>(vfs);
    RouteVfs<&sqlite3_vfs::xNextSystemCall>(vfs);
  }
  return vfs;
}

// --- the loop --------------------------------------------------------------------

// Which N to try for an operation that made `total` calls without faults:
// all of them when they are few, else the first ones (opening, the first
// writes), the last ones (the commit) and an even spread between.
std::vector<long> Points(long total) {
  // Example: total 200 tries 1 to 25, forty points from 28 (25 + 160/41) to 181 (25 + 6400/41),
  // then 186 to 200 and 201, 81 runs in all.
  constexpr long kAll = 80, kFirst = 25, kSpread = 40, kLast = 15;
  std::vector<long> points;
  // The variable's value is ignored; being set at all makes every call a point.
  if (total <= kAll || ::getenv("TFS_FAULTS_EXHAUSTIVE") != nullptr) {
    for (long n = 1; n <= total; ++n) points.push_back(n);
  } else {
    for (long n = 1; n <= kFirst; ++n) points.push_back(n);
    // Integer division spreads the points between the first 25 and the last 15; since total
    // exceeds 80 here, each step is at least one call, so the points rise strictly.
    for (long i = 1; i <= kSpread; ++i) points.push_back(kFirst + i * (total - kFirst - kLast) / (kSpread + 1));
    for (long n = total - kLast + 1; n <= total; ++n) points.push_back(n);
  }
  // Past the end: the loop stops at the first run the fault did not reach.
  points.push_back(total + 1);
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

const char* NameOf(Kind kind) { return kind == Kind::kAllocation ? "allocation" : "I/O call"; }

sqlite3* OpenPlain(const std::string& path, std::string& problem) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    // A null handle means SQLite could not even allocate the connection, so there is no message to
    // read from it.
    problem = "cannot open: " + std::string(db != nullptr ? sqlite3_errmsg(db) : "no memory");
    sqlite3_close(db);
    return nullptr;
  }
  // Waits up to 10 s for a lock instead of failing at once with SQLITE_BUSY.
  sqlite3_busy_timeout(db, 10000);
  return db;
}

// Every row of `sql`'s answer, each value with its storage class.
bool AppendRows(sqlite3* db, const std::string& sql, std::string& out) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    out += "! " + sql + ": " + sqlite3_errmsg(db) + "\n";
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
      const unsigned char* text = sqlite3_column_text(stmt, i);
      // Each value is written as its storage class number, a colon and its text, then "|": the
      // integer 0 gives "1:0|" and the text ok gives "3:ok|", which IntegrityCheck compares
      // against.
      out += std::to_string(sqlite3_column_type(stmt, i));
      out += ':';
      if (text != nullptr) out += reinterpret_cast<const char*>(text);
      out += '|';
    }
    out += '\n';
  }
  // A failed step adds a "! " line after the rows read so far and answers false.
  if (rc != SQLITE_DONE) out += "! " + sql + ": " + sqlite3_errmsg(db) + "\n";
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE;
}

std::string Quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    // Doubles each double quote so that a name holding quotes still reads as one identifier: a"b
    // becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string Literal(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    // The same for string literals: O'Neil 2 becomes 'O''Neil 2'.
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

// The lines of `state` that `reference` lacks ("+") and those of
// `reference` that `state` lacks ("-"), for a failure's message.
std::string Difference(const std::string& state, const std::string& reference) {
  auto lines = [](const std::string& text) {
    std::multiset<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = text.find('\n', start);
      out.insert(text.substr(start, end - start));
      // A last line without "\n" runs to the end of the text.
      start = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
  };
  const std::multiset<std::string> a = lines(state), b = lines(reference);
  std::vector<std::string> added, lost;
  // Multisets keep repeated lines, so a row that is there twice in one state and once in the other
  // shows up once: state a,a,b against a,c gives + a, + b and - c.
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(added));
  std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(lost));
  std::string out;
  for (const std::string& line : added) out += "+ " + line + "\n";
  for (const std::string& line : lost) out += "- " + line + "\n";
  return out;
}

}  // namespace

void Install(const std::function<sqlite3_vfs*()>& open_layer_database) {
  // Only the first call acts; later calls return at once.
  static bool installed = false;
  if (installed) return;
  installed = true;
  // SQLITE_CONFIG_MALLOC is refused while SQLite is initialized, hence the shutdown first; a
  // failed ASSERT here returns from Install.
  ASSERT_EQ(sqlite3_shutdown(), SQLITE_OK);
  ASSERT_EQ(sqlite3_config(SQLITE_CONFIG_GETMALLOC, &base_memory), SQLITE_OK);
  // Starts from the base methods so pAppData stays as it was, then replaces every function pointer
  // with a counting or passing one.
  sqlite3_mem_methods counted = base_memory;
  counted.xMalloc = CountedMalloc;
  counted.xRealloc = CountedRealloc;
  counted.xFree = CountedFree;
  counted.xSize = CountedSize;
  counted.xRoundup = CountedRoundup;
  counted.xInit = CountedInit;
  counted.xShutdown = CountedShutdown;
  ASSERT_EQ(sqlite3_config(SQLITE_CONFIG_MALLOC, &counted), SQLITE_OK);
  ASSERT_EQ(sqlite3_initialize(), SQLITE_OK);

  layer_vfs = open_layer_database();
  ASSERT_NE(layer_vfs, nullptr);
  // In the layer VFS's place, under its name: every open of the layer finds
  // the shim.
  static sqlite3_vfs shim = MakeShim();
  // Unregistered first, then the shim registered under the same name but not as default; the find
  // checks that a lookup by that name now answers the shim.
  ASSERT_EQ(sqlite3_vfs_unregister(layer_vfs), SQLITE_OK);
  ASSERT_EQ(sqlite3_vfs_register(&shim, 0), SQLITE_OK);
  ASSERT_EQ(sqlite3_vfs_find(shim.zName), &shim);
}

void Arm(Kind kind, long nth, bool persistent) {
  // Resetting the whole plan also zeroes the tally, so each run counts its calls from 1.
  plan = Plan{};
  plan.armed = true;
  plan.kind = kind;
  plan.nth = nth;
  plan.persistent = persistent;
}

Tally Disarm() {
  // Read before the reset, which clears it.
  const Tally tally = plan.tally;
  plan = Plan{};
  return tally;
}

std::string DatabaseState(const std::string& path) {
  std::string out;
  sqlite3* db = OpenPlain(path, out);
  if (db == nullptr) return out;
  // The layer's row counts are left out: a table may be counted or not (it
  // then gets its counting on a later open), and IntegrityCheck checks the
  // counts that exist.
  AppendRows(db,
             "SELECT type, name, tbl_name, sql FROM sqlite_schema "
             "WHERE NOT (type = 'trigger' AND name LIKE '\\_\\_tf\\_count\\_%' ESCAPE '\\') ORDER BY type, name",
             out);
  std::string tables;
  // __tf_counts is left out for the same reason as the count triggers above.
  AppendRows(db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name <> '__tf_counts' ORDER BY name", tables);
  // One name a line, as "3:<name>|".
  std::size_t start = 0;
  while (start < tables.size()) {
    const std::size_t end = tables.find('\n', start);
    // Example: the row "3:Bounds P|" with its newline at 11 gives substr(2, 11 - 0 - 3), that is
    // Bounds P.
    const std::string name = tables.substr(start + 2, end - start - 3);
    out += "== " + name + "\n";
    // Rows in rowid order, so two files with the same rows give the same text.
    AppendRows(db, "SELECT * FROM " + Quoted(name) + " ORDER BY rowid", out);
    start = end + 1;
  }
  sqlite3_close(db);
  return out;
}

std::string IntegrityCheck(const std::string& path) {
  std::string out;
  sqlite3* db = OpenPlain(path, out);
  if (db == nullptr) return out;
  AppendRows(db, "PRAGMA integrity_check", out);
  // Each count of a table that has both count triggers is its number of rows.
  std::string counted, counts;
  // Asked first, since the query over __tf_counts below would fail on a file without that table.
  AppendRows(db, "SELECT 1 FROM sqlite_schema WHERE name = '__tf_counts'", counts);
  if (!counts.empty()) {
    // Only tables that have both the insert and the delete trigger are checked.
    AppendRows(db,
               "SELECT c.tbl FROM __tf_counts AS c WHERE "
               "EXISTS (SELECT 1 FROM sqlite_schema WHERE type = 'trigger' AND name = '__tf_count_ins:' || c.tbl) AND "
               "EXISTS (SELECT 1 FROM sqlite_schema WHERE type = 'trigger' AND name = '__tf_count_del:' || c.tbl)",
               counted);
  }
  std::size_t start = 0;
  while (start < counted.size()) {
    const std::size_t end = counted.find('\n', start);
    const std::string name = counted.substr(start + 2, end - start - 3);
    std::string answer;
    AppendRows(db,
               "SELECT (SELECT count(*) FROM " + Quoted(name) + ") - n FROM __tf_counts WHERE tbl = " + Literal(name),
               answer);
    // The difference must be the integer 0, written "1:0|"; anything else, an error line included,
    // is reported under the table's name.
    if (answer != "1:0|\n") out += "count of " + name + " is off: " + answer;
    start = end + 1;
  }
  sqlite3_close(db);
  // Reduced to "ok" only when integrity_check answered its single ok row and no count was off.
  return out == "3:ok|\n" ? "ok" : out;
}

void RunFaultLoop(const Operation& operation, Kind kind, bool persistent) {
  SCOPED_TRACE(std::string(persistent ? "persistent " : "transient ") + NameOf(kind) + " faults");
  // A reset and a finish with no run between them capture the state the operation starts from.
  operation.reset();
  operation.finish();
  const std::string before = DatabaseState(operation.file);

  operation.reset();
  // Armed with an nth no call reaches, so this run only counts the calls of `kind`.
  Arm(kind, std::numeric_limits<long>::max(), false);
  const bool succeeded = operation.run();
  const long total = Disarm().calls;
  operation.finish();
  ASSERT_TRUE(succeeded) << "the operation fails without a fault";
  const std::string after = DatabaseState(operation.file);
  // Without a change, the checks below could not tell the state before from the state after.
  ASSERT_NE(before, after) << "the operation changes nothing";

  std::vector<long> points = Points(total);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const long nth = points[i];
    SCOPED_TRACE("call " + std::to_string(nth) + " of " + std::to_string(total) + " fails");
    operation.reset();
    Arm(kind, nth, persistent);
    bool answered = false;
    bool success = false;
    try {
      success = operation.run();
      answered = true;
    } catch (const std::exception& error) {
      ADD_FAILURE() << "raised " << typeid(error).name() << ": " << error.what();
    } catch (...) {
      ADD_FAILURE() << "raised something that is no exception";
    }
    const Tally tally = Disarm();
    // Disarmed before finish and the checks, so neither the closing nor the plain connections are
    // counted or failed; finish also runs when the operation raised.
    operation.finish();
    // A raised exception ends the loop once its failure is recorded; the file has already been
    // closed.
    if (!answered) return;
    const std::string check = IntegrityCheck(operation.file);
    ASSERT_EQ(check, "ok");
    const std::string state = DatabaseState(operation.file);
    if (success) {
      ASSERT_TRUE(state == after) << "the operation answered success" << (tally.met ? " after its fault" : "")
                                  << " but left, against the state after it:\n"
                                  << Difference(state, after);
    } else {
      // A failed answer must come from the armed fault, not from anything else.
      ASSERT_TRUE(tally.met) << "the operation failed without meeting its fault";
      // A failed operation may have left the file unchanged or fully changed, but nothing in
      // between.
      ASSERT_TRUE(state == before || state == after) << "neither the state before nor the one after; against before:\n"
                                                     << Difference(state, before) << "against after:\n"
                                                     << Difference(state, after);
    }
    // A run that never reached its fault made fewer calls than N, so larger N would fail nothing
    // either.
    if (!tally.met) return;
    // The fault-free run's count is no promise: a run that still meets its
    // fault at the end goes on one call further.
    if (i + 1 == points.size()) points.push_back(nth + 1);
    // With total 10, the loop gives up at nth 121, so an operation that keeps making calls cannot
    // run for ever.
    if (nth > 2 * total + 100) {
      ADD_FAILURE() << "the operation keeps meeting its fault";
      return;
    }
  }
}

}  // namespace sqlite_faults
