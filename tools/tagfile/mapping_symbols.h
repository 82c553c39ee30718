// The symbols of one resource in a mapping run, written through its symbol
// table (ITFSymbolTable3): each one added, changed or only stamped with the
// run's time, so that the run's sweep keeps exactly the symbols it wrote.
#pragma once

#include <string>

#include "tfplatform/com/com_ptr.h"
#include "tfserver/tfserver.h"
#include "tools/mapping/description.h"
#include "tools/tagfile/mapping_summary.h"
#include "tools/tagfile/symbol_objects.h"

namespace tagfile {

class SymbolMapper {
 public:
  // `had_symbols`: whether the resource held symbols before the run; when it
  // held none, a symbol is added without asking for it first.
  SymbolMapper(tf::ComPtr<ITFSymbolTable3> table, std::string resource, bool had_symbols, DATE run_stamp,
               ITFEngineer2* server);

  // Throws an InputError for a symbol the input names twice, a ToolError for
  // a call that fails.
  void Write(const mapping::SymbolDescription& symbol, const mapping::InputPlace& place, ItemCounts& counts);
  // Deletes the mapped symbols that the run did not write (their time stamp
  // is another than the run's).
  void Sweep();
  // How many symbols that were mapped before the run the run wrote again.
  long MappedRewritten() const { return mapped_rewritten_; }

 private:
  void Add(const mapping::SymbolDescription& symbol, const mapping::InputPlace& place);
  void Change(const mapping::SymbolDescription& symbol, const SymbolProperties& stored,
              const mapping::InputPlace& place);

  tf::ComPtr<ITFSymbolTable3> table_;
  std::string resource_;
  bool had_symbols_;
  DATE run_stamp_;
  ITFEngineer2* server_;
  long mapped_rewritten_ = 0;
};

}  // namespace tagfile
