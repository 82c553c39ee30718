// Writes a description as the CSV mapping file, one row per item as the calls
// come (a block's row followed by its members' rows, depth first). The
// output of a whole description (through OnEnd) read by ReadCsvDescription
// gives the same items in the same order; the same items give the same bytes.
// Lines end with LF. Each call throws std::invalid_argument, before it writes
// anything, for an item the reader would not take back (a text that is no
// UTF-8, a member name holding '\', a number that is not finite, ...).
#pragma once

#include <array>
#include <ostream>
#include <string>

#include "tools/mapping/csv_columns.h"
#include "tools/mapping/description.h"

namespace mapping {

class CsvDescriptionWriter : public DescriptionSink {
 public:
  explicit CsvDescriptionWriter(std::ostream& out);

  void OnResource(const ResourceDescription& resource, const InputPlace& place) override;
  void OnSymbol(const SymbolDescription& symbol, const InputPlace& place) override;
  void OnBlock(const BlockDescription& block, const InputPlace& place) override;
  void OnEnd() override;

 private:
  // The cells of one row as they are written: empty for null, quoted where
  // needed.
  using Row = std::array<std::string, kCsvColumnCount>;

  void Begin();
  Row NewRow(std::string_view kind) const;
  void WriteRow(const Row& row);
  void WriteMember(const MemberDescription& member, const std::string& parent_path);

  std::ostream& out_;
  bool begun_ = false;
  bool in_resource_ = false;
  std::string resource_name_;
};

}  // namespace mapping
