// get_symbol_L_vs_S and update_symbol_L_vs_S: GetSymbol and UpdateSymbol of
// symbols spread over every resource's Tag List must cost the same however
// large the tag file (each finds its row by the key).
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/name_space_data.h"
#include "bench/raw_sqlite.h"
#include "bench/resource_figures.h"
#include "store/table_names.h"
#include "tfplatform/com/unique_bstr.h"
#include "tfplatform/com/unique_variant.h"
#include "tfserver/tfserver.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

// Symbols asked about per side, spread evenly over the resources and over
// each Tag List; reads per repetition, and the writes a repetition's time is
// counted for (two per symbol).
constexpr long kSpread = 1000;
constexpr int kReads = 20'000;
constexpr int kWrites = 2'000;

struct Target {
  std::size_t table;  // index into Side::tables
  tf::Bstr name;
  LONG access;  // the symbol's own, written back after the update that changes it
};

std::string Text(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

// One side: a server object holding the data set's tag file open, the symbol
// table of every resource and the symbols to ask about.
struct Side {
  std::unique_ptr<OpenServer> server;
  std::vector<tf::ComPtr<ITFSymbolTable2>> tables;
  std::vector<Target> targets;

  explicit Side(const fs::path& file) {
    std::vector<std::string> resources;
    {
      RawDatabase raw(file.string());
      RawStatement list(raw.get(), "SELECT \"Resource ID\" FROM \"Resource\" ORDER BY rowid");
      while (list.Step()) resources.push_back(Text(list.get(), 0));
      if (resources.empty()) throw std::runtime_error(file.string() + " holds no resource");
      const long per_resource = std::max(1L, kSpread / static_cast<long>(resources.size()));
      for (std::size_t r = 0; r < resources.size(); ++r) {
        const std::string table = Quoted(tfs::store::TableName(tfs::store::ResourceTable::kTagList, resources[r]));
        const std::int64_t rows = raw.QueryInteger("SELECT COUNT(*) FROM " + table);
        RawStatement pick(raw.get(),
                          "SELECT \"Symbol Name\", \"Access\" FROM " + table + " ORDER BY rowid LIMIT 1 OFFSET ?");
        for (long k = 0; k < per_resource && rows > 0; ++k) {
          pick.Bind(1, std::int64_t{rows * k / per_resource});
          if (pick.Step() && sqlite3_column_int(pick.get(), 1) != 0) {
            targets.push_back({r, tf::Bstr::FromUtf8(Text(pick.get(), 0)), sqlite3_column_int(pick.get(), 1)});
          }
          pick.Reset();
        }
      }
    }
    if (targets.empty()) throw std::runtime_error(file.string() + " holds no symbol to ask about");
    server = std::make_unique<OpenServer>(file);
    tf::ComPtr<IDispatch> dispatch;
    Check(server->Engineer()->get_Resources(dispatch.Put()), "get_Resources");
    tf::ComPtr<ITFResources2> collection;
    Check(dispatch.As(collection), "QueryInterface(ITFResources2)");
    for (const std::string& name : resources) {
      tf::Variant key = tf::Variant::FromUtf8(name);
      tf::ComPtr<ITFResource2> resource;
      Check(collection->get_Item(*key, resource.Put()), "ITFResources2::get_Item(name)");
      tf::ComPtr<ITFSymbolTable2> table;
      Check(resource->get_SymbolTable(table.Put()), "ITFResource2::get_SymbolTable");
      tables.push_back(std::move(table));
    }
  }
  ~Side() {
    tables.clear();
    server.reset();
  }
  Side(const Side&) = delete;
  Side& operator=(const Side&) = delete;

  double Reads() const {
    Stopwatch watch;
    for (int i = 0; i < kReads; ++i) {
      const Target& target = targets[static_cast<std::size_t>(i) % targets.size()];
      tf::Bstr address;
      tf::Bstr block_type;
      tf::Bstr connection;
      LONG data_type = 0;
      LONG source = 0;
      LONG visible = 0;
      LONG access = 0;
      DATE time_stamp = 0;
      Check(tables[target.table]->GetSymbol(target.name.Get(), address.Put(), &data_type, block_type.Put(), &time_stamp,
                                            &source, connection.Put(), &visible, &access),
            "ITFSymbolTable2::GetSymbol");
    }
    return watch.Seconds();
  }

  // Each symbol's access is changed, then written back, so the data set is
  // as it was after every repetition; every call is an operation of its own
  // (one commit). The time is scaled to kWrites calls, as the sides may ask
  // about a few symbols more or less.
  double Writes() const {
    Stopwatch watch;
    for (int pass = 0; pass < 2; ++pass) {
      for (const Target& target : targets) {
        const LONG other = target.access == ACCESS_BOTH ? ACCESS_READABLE : ACCESS_BOTH;
        Check(tables[target.table]->UpdateSymbol(target.name.Get(), nullptr, TYPE_NOCHANGE, nullptr, nullptr,
                                                 SOURCE_NOCHANGE, nullptr, ITEM_NOCHANGE,
                                                 pass == 0 ? other : target.access),
              "ITFSymbolTable2::UpdateSymbol");
      }
    }
    return watch.Seconds() * kWrites / (2.0 * static_cast<double>(targets.size()));
  }
};

std::vector<Sample> Measure(const RunSettings& settings, double (Side::*work)() const) {
  PrepareServerThread(settings);
  const Side large(NameSpaceTagFile(settings, settings.name_space_large));
  const Side small(NameSpaceTagFile(settings, settings.name_space_small));
  std::vector<Sample> samples;
  for (int r = 0; r < settings.repeat; ++r) {
    samples.push_back(Alternate(
        r, [&] { return (large.*work)(); }, [&] { return (small.*work)(); }));
  }
  return samples;
}

}  // namespace

Figure GetSymbolFigure() {
  return Figure{"get_symbol_L_vs_S", 2.0, "large", "small",
                [](const RunSettings& settings) { return Measure(settings, &Side::Reads); }};
}

Figure UpdateSymbolFigure() {
  return Figure{"update_symbol_L_vs_S", 2.0, "large", "small",
                [](const RunSettings& settings) { return Measure(settings, &Side::Writes); }};
}

}  // namespace bench
