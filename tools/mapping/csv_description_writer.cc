/*
 * Writes each description item handed to it as CSV rows in the same column layout
 * ReadCsvDescription expects. Every call first runs CheckWritable, then builds one Row of
 * preformatted cells at a time and writes it with WriteRow. The header is written once, by the
 * first OnResource or by OnEnd, so even an empty description yields a header line. The name of the
 * last resource is kept and written into the resource column of each later row, and symbols and
 * blocks are refused until a resource has come.
 */
#include "tools/mapping/csv_description_writer.h"

#include <stdexcept>
#include <string_view>

#include "tools/mapping/column_words.h"
#include "tools/mapping/item_name.h"
#include "tools/mapping/number_text.h"
#include "tools/mapping/writable_item.h"

namespace mapping {
namespace {

// A text cell: quoted when it is empty (an unquoted empty cell is null) or
// holds a comma, a quote or a line break.
std::string TextCell(std::string_view text) {
  // Example: abc stays abc, a"b becomes "a""b", and the empty text becomes "" so that the reader
  // sees an empty text rather than none.
  if (!text.empty() && text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string cell = "\"";
  for (const char c : text) {
    if (c == '"') cell += '"';
    cell += c;
  }
  return cell + '"';
}

// A missing text becomes an empty unquoted cell, which the reader reads back as none.
std::string TextOrNullCell(const OptionalText& text) { return text ? TextCell(*text) : std::string(); }

// A byte column: its word where the code has one, else the number.
std::string CodeCell(int code, std::string_view word) {
  // Example: code 25 is written as DB, while a code with no word, such as 200, is written as 200;
  // the reader takes both forms.
  return word.empty() ? std::to_string(code) : std::string(word);
}

std::string YesNo(bool value) { return value ? "yes" : "no"; }

}  // namespace

CsvDescriptionWriter::CsvDescriptionWriter(std::ostream& out) : out_(out) {}

// begun_ is set before the write so the header is never written twice, even through both
// OnResource and OnEnd.
void CsvDescriptionWriter::Begin() {
  if (begun_) return;
  Row header;
  for (std::size_t column = 0; column < kCsvColumnCount; ++column) header[column] = kCsvColumnNames[column];
  begun_ = true;
  WriteRow(header);
}

// Every row repeats the current resource's name, which the reader checks against the last resource
// row.
CsvDescriptionWriter::Row CsvDescriptionWriter::NewRow(std::string_view kind) const {
  Row row;
  row[kKindColumn] = kind;
  row[kResourceColumn] = TextCell(resource_name_);
  return row;
}

// Cells are already quoted, so they are written as they are; empty strings leave the column empty.
void CsvDescriptionWriter::WriteRow(const Row& row) {
  for (std::size_t column = 0; column < kCsvColumnCount; ++column) {
    if (column != 0) out_ << ',';
    out_ << row[column];
  }
  out_ << '\n';
}

// The check runs before Begin, so a refused first resource writes nothing, not even the header.
void CsvDescriptionWriter::OnResource(const ResourceDescription& resource, const InputPlace& /*place*/) {
  CheckWritable(resource);
  Begin();
  resource_name_ = resource.name;
  in_resource_ = true;
  Row row = NewRow("resource");
  row[kVextPathColumn] = TextOrNullCell(resource.vext_path);
  row[kDcomAddressColumn] = TextOrNullCell(resource.dcom_address);
  row[kInstanceNameColumn] = TextOrNullCell(resource.instance_name);
  row[kMonikerColumn] = TextOrNullCell(resource.moniker);
  row[kVersionColumn] = TextOrNullCell(resource.version);
  row[kDefaultColumn] = YesNo(resource.is_default);
  WriteRow(row);
  // Connection rows go right after their resource row, the only place the reader accepts them.
  for (const ConnectionDescription& connection : resource.connections) {
    Row connection_row = NewRow("connection");
    connection_row[kPathColumn] = TextCell(connection.name);
    connection_row[kDefaultColumn] = YesNo(connection.is_default);
    WriteRow(connection_row);
  }
}

// Codes and limits are always written out, defaults included, rather than left empty.
void CsvDescriptionWriter::OnSymbol(const SymbolDescription& symbol, const InputPlace& /*place*/) {
  CheckWritable(symbol, resource_name_);
  if (!in_resource_) throw std::invalid_argument("symbol " + QuotedName(symbol.name) + " comes before any resource");
  Row row = NewRow("symbol");
  row[kPathColumn] = TextCell(symbol.name);
  row[kDataTypeColumn] = CodeCell(symbol.data_type, DataTypeName(symbol.data_type));
  row[kAddressColumn] = TextOrNullCell(symbol.address);
  row[kBlockTypeColumn] = TextOrNullCell(symbol.block_type);
  row[kSourceColumn] = CodeCell(symbol.source, SourceWord(symbol.source));
  row[kConnectionColumn] = TextOrNullCell(symbol.connection);
  row[kVisibleColumn] = CodeCell(symbol.visible, VisibleWord(symbol.visible));
  row[kAccessColumn] = CodeCell(symbol.access, AccessWord(symbol.access));
  row[kEuHiColumn] = ShortestNumberText(symbol.eu_hi);
  row[kEuLoColumn] = ShortestNumberText(symbol.eu_lo);
  WriteRow(row);
}

// Parents are written before their children, depth first, matching the reader's rule that a
// member's parent is the last member given at its level.
void CsvDescriptionWriter::WriteMember(const MemberDescription& member, const std::string& parent_path) {
  const std::string path = parent_path + kCsvPathSeparator + member.name;
  Row row = NewRow("member");
  row[kPathColumn] = TextCell(path);
  row[kDataTypeColumn] = CodeCell(member.data_type, DataTypeName(member.data_type));
  row[kBlockTypeColumn] = TextOrNullCell(member.type_name);
  row[kConnectionColumn] = TextOrNullCell(member.connection);
  row[kOffsetColumn] = std::to_string(member.offset);
  row[kSizeColumn] = std::to_string(member.size);
  // The dimension text holds only digits, '-', '.' and ';', so it needs no quoting; no dimensions
  // leave the cell empty.
  std::string dimensions;
  for (const Dimension& dimension : member.dimensions) {
    if (!dimensions.empty()) dimensions += ';';
    dimensions += std::to_string(dimension.low) + ".." + std::to_string(dimension.high);
  }
  row[kDimensionsColumn] = dimensions;
  WriteRow(row);
  for (const MemberDescription& child : member.members) WriteMember(child, path);
}

// Offset and size are always written as numbers because the reader requires them on every member
// and block row.
void CsvDescriptionWriter::OnBlock(const BlockDescription& block, const InputPlace& /*place*/) {
  CheckWritable(block, resource_name_, kCsvPathSeparator);
  if (!in_resource_) {
    throw std::invalid_argument("block " + QuotedName(block.block_type) + " comes before any resource");
  }
  Row row = NewRow("block");
  row[kPathColumn] = TextCell(block.tag_name);
  row[kBlockTypeColumn] = TextCell(block.block_type);
  row[kSizeColumn] = std::to_string(block.size);
  WriteRow(row);
  for (const MemberDescription& member : block.members) WriteMember(member, block.tag_name);
}

// Begin here gives a header even when no resource came.
void CsvDescriptionWriter::OnEnd() {
  Begin();
  out_.flush();
}

}  // namespace mapping
