// add_symbol_vs_row_commit: adding symbols through the symbol table, each
// AddSymbol an operation of its own (one commit), against plain SQLite
// inserting the same rows into the same Tag List table (as the server made
// it, with its indexes), one commit per row.
#include <array>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/engineering_data.h"
#include "bench/name_space_data.h"
#include "bench/raw_sqlite.h"
#include "bench/resource_figures.h"
#include "store/table_names.h"
#include "store/tag_list_record_set.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfserver/tfserver.h"

namespace bench {
namespace {

// One symbol's columns, as both sides write them.
struct SymbolRow {
  // Row i is named "Sym" followed by i padded to six digits, e.g. "Sym000042" for row 42.
  std::string name;
  // Row i gets the address "MW" followed by 2*i, e.g. "MW84" for row 42, so no two rows share an
  // address.
  std::string address;
  LONG data_type = 0;
};

// Row i takes kTypes[i % 8], so the rows cycle through eight data types; row 10, for example, gets
// TYPE_WORD.
constexpr std::array<LONG, 8> kTypes = {TYPE_BOOL,  TYPE_BYTE, TYPE_WORD, TYPE_INT,
                                        TYPE_DWORD, TYPE_DINT, TYPE_REAL, TYPE_STRING};
// Both sides write this same time stamp, so their rows carry equal contents.
constexpr DATE kTimeStamp = 46372.5;
constexpr const char* kConnection = "PN1";

// Builds the rows once; a count of zero gives an empty vector, and both sides then time an empty
// loop.
std::vector<SymbolRow> Rows(long count) {
  std::vector<SymbolRow> rows;
  rows.reserve(static_cast<std::size_t>(count));
  for (long i = 0; i < count; ++i) {
    char name[32];
    char address[32];
    std::snprintf(name, sizeof name, "Sym%06ld", i);
    std::snprintf(address, sizeof address, "MW%ld", 2 * i);
    rows.push_back({name, address, kTypes[static_cast<std::size_t>(i) % kTypes.size()]});
  }
  return rows;
}

// The tag file and server are new on every call, so no repetition sees another's symbols. The
// names and addresses are converted to BSTRs before the stopwatch starts, so only the AddSymbol
// calls are timed.
double EngineSide(const RunSettings& settings, const std::vector<SymbolRow>& rows) {
  const std::filesystem::path file = FreshEmptyTagFile(settings, "add-symbol-engine");
  OpenServer server(file);
  tf::ComPtr<ITFSymbolTable2> symbols;
  Check(ResourceNamed(server.Engineer(), kEmptyResource)->get_SymbolTable(symbols.Put()), "get_SymbolTable");
  std::vector<tf::Bstr> names;
  std::vector<tf::Bstr> addresses;
  for (const SymbolRow& row : rows) {
    names.push_back(tf::Bstr::FromUtf8(row.name));
    addresses.push_back(tf::Bstr::FromUtf8(row.address));
  }
  const tf::Bstr connection = tf::Bstr::FromUtf8(kConnection);
  // The clock starts only after opening the file, looking up the resource and converting the
  // strings.
  Stopwatch watch;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Check(symbols->AddSymbol(names[i].Get(), addresses[i].Get(), rows[i].data_type, nullptr, kTimeStamp, SOURCE_MAPPED,
                             connection.Get(), ITEM_VISIBLE, ACCESS_BOTH),
          "ITFSymbolTable2::AddSymbol");
  }
  // The time is read before the server and the BSTR vectors are destroyed, so closing the tag file
  // is not counted.
  return watch.Seconds();
}

// Writes into a fresh empty tag file of its own, into the same Tag List table the engine side
// fills. The statement covers every column of the layout, so the layout's column order is checked
// first.
double FloorSide(const RunSettings& settings, const std::vector<SymbolRow>& rows) {
  const std::filesystem::path file = FreshEmptyTagFile(settings, "add-symbol-floor");
  const std::string table = tfs::store::TableName(tfs::store::ResourceTable::kTagList, kEmptyResource);
  const tf::dao::TableDefInfo layout = tfs::CTagListRecordSet::Layout(table);
  static const char* const kExpected[] = {"Symbol Name", "Data Type", "Block Type", "Address", "Source", "Time Stamp",
                                          "Connection",  "Access",    "Visible",    "EUHi",    "EULo",   "Updated"};
  // The binds below are positional. If a column were added, removed or reordered, values would
  // land in the wrong columns, so the function throws instead of timing a different insert.
  if (layout.fields.size() != std::size(kExpected)) throw std::runtime_error("the Tag List layout changed");
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    if (layout.fields[i].name != kExpected[i]) throw std::runtime_error("the Tag List layout changed");
  }
  RawDatabase raw(file.string());
  // The statement is prepared once, outside the clock; each row only rebinds it and runs it.
  RawStatement insert(raw.get(), InsertEveryColumnSql(layout));
  Stopwatch watch;
  // Each statement outside a transaction commits on its own.
  for (const SymbolRow& row : rows) {
    // Parameter numbers follow kExpected: 1 is Symbol Name and 12 is Updated.
    insert.Bind(1, std::string_view(row.name));
    insert.Bind(2, std::int64_t{row.data_type});
    // Block Type is bound as NULL.
    insert.BindNull(3);
    insert.Bind(4, std::string_view(row.address));
    insert.Bind(5, std::int64_t{SOURCE_MAPPED});
    insert.Bind(6, double{kTimeStamp});
    insert.Bind(7, std::string_view(kConnection));
    insert.Bind(8, std::int64_t{ACCESS_BOTH});
    insert.Bind(9, std::int64_t{ITEM_VISIBLE});
    // EUHi, EULo and Updated are written as zeros.
    insert.Bind(10, 0.0);
    insert.Bind(11, 0.0);
    insert.Bind(12, std::int64_t{0});
    insert.Run();
  }
  return watch.Seconds();
}

// The rows are built once and shared by both sides and every repetition. Each side call starts
// from a fresh file, so the repetitions are independent.
std::vector<Sample> Measure(const RunSettings& settings) {
  const std::vector<SymbolRow> rows = Rows(WriteCalls(settings));
  std::vector<Sample> samples;
  for (int r = 0; r < settings.repeat; ++r) {
    samples.push_back(Alternate(
        r, [&] { return EngineSide(settings, rows); }, [&] { return FloorSide(settings, rows); }));
  }
  return samples;
}

}  // namespace

// The labels "engine" and "floor" name the two sides in the same order that Measure passes them to
// Alternate.
Figure AddSymbolFigure() { return Figure{"add_symbol_vs_row_commit", 1.5, "engine", "floor", Measure}; }

}  // namespace bench
