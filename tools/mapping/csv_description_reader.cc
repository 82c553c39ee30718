/*
 * Parses the CSV mapping file row by row and hands resources, symbols and blocks to a
 * DescriptionSink. CsvRowReader splits the bytes into cells; CsvDescriptionReader checks the
 * header, then dispatches each row on its kind column and validates every cell it uses. Rows must
 * come grouped: a resource row, its connection rows, then its symbols and blocks, with a block's
 * member rows right after it. A resource is held back until its first symbol or block, the next
 * resource row, or the end. A block is held until a row that is not one of its members, so the
 * sink always gets a complete block.
 */
#include "tools/mapping/csv_description_reader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "tfplatform/text/utf8.h"
#include "tfserver/constants.h"
#include "tools/mapping/column_words.h"
#include "tools/mapping/csv_columns.h"
#include "tools/mapping/csv_rows.h"
#include "tools/mapping/description_limits.h"
#include "tools/mapping/input_error.h"

namespace mapping {
namespace {

// Longer than any text a tag file's column holds; keeps a row's memory small.
constexpr std::size_t kMaxCellBytes = 65536;

// The expected header, joined by commas, used only in the message for a wrong header line.
std::string HeaderLine() {
  std::string header;
  for (const std::string_view name : kCsvColumnNames) {
    if (!header.empty()) header += ',';
    header += name;
  }
  return header;
}

// Takes the whole text as a decimal integer in Number's range: "12" gives 12, while "", "12x", "
// 12" and a value out of range give nullopt. from_chars takes no leading '+', so "+5" also fails.
template <typename Number>
std::optional<Number> WholeNumber(std::string_view text) {
  Number value = 0;
  const char* end = text.data() + text.size();
  const auto [last, error] = std::from_chars(text.data(), end, value);
  // last != end rejects trailing text that from_chars would otherwise leave unparsed.
  if (text.empty() || error != std::errc() || last != end) return std::nullopt;
  return value;
}

class CsvDescriptionReader {
 public:
  // file_ keeps a reference to `file`, so the reader must not outlive the caller's string;
  // ReadCsvDescription builds it only for one call.
  CsvDescriptionReader(std::istream& input, const std::string& file, DescriptionSink& sink)
      : rows_(input, kCsvColumnCount, kMaxCellBytes), file_(file), sink_(sink) {}

  // After the last row, the open block and a resource not yet handed out are flushed before OnEnd.
  // With only a header line, the sink gets just OnEnd.
  void Read() {
    ReadHeader();
    while (NextRow()) TakeRow();
    EndBlock();
    HandOutResource();
    sink_.OnEnd();
  }

 private:
  // Both overloads throw and never return, which lets callers such as YesNo and Code end without a
  // return after them.
  [[noreturn]] void Fail(const std::string& reason) const { throw InputError({file_, Line()}, reason); }
  [[noreturn]] void Fail(std::size_t column, const std::string& reason) const {
    throw InputError({file_, Line() + ", column " + std::string(kCsvColumnNames[column])}, reason);
  }
  std::string Line() const { return "line " + std::to_string(row_.line); }
  InputPlace Place() const { return {file_, Line()}; }
  const CsvCell& Cell(std::size_t column) const { return row_.cells[column]; }

  // Syntax errors from the row reader become InputError at the row's starting line. Every cell is
  // checked for valid UTF-8 before any row is interpreted.
  bool NextRow() {
    try {
      if (!rows_.Next(row_)) return false;
    } catch (const CsvSyntaxError& error) {
      row_.line = error.line;
      // A cell index of npos (too many columns) falls through to the line-only message. Before the
      // header is accepted, column names are not used because the columns are not known yet.
      if (error.cell < kCsvColumnCount && header_read_) Fail(error.cell, error.reason);
      Fail(error.reason);
    }
    for (std::size_t column = 0; column < row_.cells.size(); ++column) {
      if (!tf::text::IsValidUtf8(row_.cells[column].text)) {
        if (!header_read_) Fail("not UTF-8");
        Fail(column, "not UTF-8");
      }
    }
    return true;
  }

  // The header must have exactly the listed names in order, each unquoted; a quoted "kind" or an
  // extra column fails.
  void ReadHeader() {
    if (!NextRow()) {
      row_.line = 1;
      Fail("the header line is missing");
    }
    bool same = row_.cells.size() == kCsvColumnCount;
    for (std::size_t column = 0; same && column < kCsvColumnCount; ++column) {
      same = !Cell(column).quoted && Cell(column).text == kCsvColumnNames[column];
    }
    if (!same) Fail("expected the header " + HeaderLine());
    header_read_ = true;
  }

  // Every data row must have exactly all the columns, even when most are empty.
  void TakeRow() {
    if (row_.cells.size() != kCsvColumnCount) {
      Fail("truncated row: " + std::to_string(row_.cells.size()) + " of " + std::to_string(kCsvColumnCount) +
           " columns");
    }
    const CsvCell& kind = Cell(kKindColumn);
    // A quoted kind cell is refused even when its text names a known kind.
    if (kind.quoted) Fail(kKindColumn, "unknown kind \"\"");
    if (kind.text == "resource") {
      TakeResource();
    } else if (kind.text == "connection") {
      TakeConnection();
    } else if (kind.text == "symbol") {
      TakeSymbol();
    } else if (kind.text == "block") {
      TakeBlock();
    } else if (kind.text == "member") {
      TakeMember();
    } else if (kind.text.empty()) {
      Fail(kKindColumn, "missing: resource, connection, symbol, block or member");
    } else {
      Fail(kKindColumn, "unknown kind '" + kind.text + "'");
    }
  }

  // The columns of a row of `kind` besides kind and resource; every other
  // must be empty.
  void CheckColumns(std::string_view kind, std::initializer_list<CsvColumn> used) const {
    // The kind and resource columns are skipped here; each Take method reads the resource column
    // itself. Only a none cell (empty and unquoted) counts as empty, so "" in an unused column
    // fails.
    for (std::size_t column = kPathColumn; column < kCsvColumnCount; ++column) {
      if (Cell(column).IsNone()) continue;
      bool is_used = false;
      for (const CsvColumn allowed : used) is_used = is_used || allowed == column;
      if (!is_used) Fail(column, "must be empty in a " + std::string(kind) + " row");
    }
  }

  // For required text: a none cell is "missing", while a quoted "" is "must not be empty".
  std::string Name(std::size_t column) const {
    const CsvCell& cell = Cell(column);
    if (cell.IsNone()) Fail(column, "missing");
    if (cell.text.empty()) Fail(column, "must not be empty");
    return cell.text;
  }

  // A none cell gives nullopt; a quoted "" gives an empty text, so the two stay distinct.
  OptionalText Text(std::size_t column) const {
    const CsvCell& cell = Cell(column);
    if (cell.IsNone()) return std::nullopt;
    return cell.text;
  }

  // An empty cell means no; only the exact lowercase words are taken.
  bool YesNo(std::size_t column) const {
    const CsvCell& cell = Cell(column);
    if (cell.IsNone()) return false;
    if (cell.text == "yes") return true;
    if (cell.text == "no") return false;
    Fail(column, "expected yes or no, not '" + cell.text + "'");
  }

  // A byte column: a word of `words` or a number from 0 to 255.
  int Code(std::size_t column, std::string_view what, std::span<const ColumnWord> words,
           std::optional<int> (*code_of)(std::string_view), std::optional<int> missing) const {
    // A number is tried before a word, so "7" gives 7 even if no word stands for it. Example: "rw"
    // gives ACCESS_BOTH, "300" fails as out of byte range, and "x" fails with the list of words.
    // An empty cell gives `missing`, or fails when `missing` is nullopt.
    const CsvCell& cell = Cell(column);
    if (cell.IsNone()) {
      if (!missing) Fail(column, "missing");
      return *missing;
    }
    if (const std::optional<long long> number = WholeNumber<long long>(cell.text)) {
      if (!IsByteCode(*number)) Fail(column, "expected a number from 0 to 255, not " + cell.text);
      return static_cast<int>(*number);
    }
    if (const std::optional<int> code = code_of(cell.text)) return *code;
    Fail(column, "unknown " + std::string(what) + " '" + cell.text + "' (" + WordList(words) + " or 0 to 255)");
  }

  // The pre-check reports an unknown name with a shorter message than Code. The data type has no
  // default, so an empty cell fails as missing.
  int DataType() const {
    const CsvCell& cell = Cell(kDataTypeColumn);
    if (!cell.IsNone() && !WholeNumber<long long>(cell.text) && !DataTypeCode(cell.text)) {
      Fail(kDataTypeColumn, "unknown data type '" + cell.text + "'");
    }
    return Code(kDataTypeColumn, "data type", DataTypeWords(), &DataTypeCode, std::nullopt);
  }

  // An empty cell gives 0.0. "inf" and "nan" parse but are refused by isfinite; "1e3" gives 1000.
  double Limit(std::size_t column) const {
    const CsvCell& cell = Cell(column);
    if (cell.IsNone()) return 0.0;
    double value = 0.0;
    const char* end = cell.text.data() + cell.text.size();
    const auto [last, error] = std::from_chars(cell.text.data(), end, value);
    if (error != std::errc() || last != end || !std::isfinite(value)) {
      Fail(column, "expected a finite number, not '" + cell.text + "'");
    }
    return value;
  }

  // Required: an empty cell fails, and the value must fit a 32-bit signed integer.
  int Whole(std::size_t column) const {
    const CsvCell& cell = Cell(column);
    if (cell.IsNone()) Fail(column, "missing");
    const std::optional<std::int32_t> number = WholeNumber<std::int32_t>(cell.text);
    if (!number) Fail(column, "expected a whole number from -2147483648 to 2147483647, not '" + cell.text + "'");
    return *number;
  }

  // Example: "0..9;1..4" gives {0, 9} then {1, 4}, and "-3..-1" splits on the first "..". A
  // trailing ';' leaves an empty pair, which fails, and "5..2" fails because low exceeds high. An
  // empty cell gives no dimensions.
  std::vector<Dimension> Dimensions() const {
    const CsvCell& cell = Cell(kDimensionsColumn);
    std::vector<Dimension> dimensions;
    if (cell.IsNone()) return dimensions;
    std::string_view rest = cell.text;
    for (;;) {
      const std::size_t semicolon = rest.find(';');
      const std::string_view pair = rest.substr(0, semicolon);
      const std::size_t dots = pair.find("..");
      const std::optional<int> low =
          dots == std::string_view::npos ? std::nullopt : WholeNumber<int>(pair.substr(0, dots));
      const std::optional<int> high =
          dots == std::string_view::npos ? std::nullopt : WholeNumber<int>(pair.substr(dots + 2));
      if (!low || !high || !IsBound(*low) || !IsBound(*high) || *low > *high) {
        Fail(kDimensionsColumn,
             "expected low..high pairs joined by ';' (0..9;1..4), each bound from -32768 to "
             "32767 and low at most high, not '" +
                 cell.text + "'");
      }
      // Checked before the push, so exactly kMaxDimensions pairs are taken and one more fails.
      if (dimensions.size() == static_cast<std::size_t>(kMaxDimensions)) {
        Fail(kDimensionsColumn, "more than 255 dimensions");
      }
      dimensions.push_back({*low, *high});
      if (semicolon == std::string_view::npos) return dimensions;
      rest.remove_prefix(semicolon + 1);
    }
  }

  // Checks that the row belongs to the current resource.
  void CheckResource() const {
    // A row may only name the resource whose row came last. The two messages tell apart a resource
    // whose group already ended from one that never had a row.
    const std::string name = Name(kResourceColumn);
    if (resource_ && name == resource_->name) return;
    if (ended_.contains(name)) {
      Fail(kResourceColumn, "the rows of resource '" + name + "' must come together, but they ended before");
    }
    Fail(kResourceColumn, "no resource row for '" + name + "' before this row");
  }

  // Hands the resource out at most once; resource_out_ blocks a second hand-out and, in
  // TakeConnection, blocks later connection rows.
  void HandOutResource() {
    if (!resource_ || resource_out_) return;
    resource_out_ = true;
    sink_.OnResource(*resource_, resource_place_);
  }

  // The block is moved out, and open_members_ (pointers into it) is cleared before the sink sees
  // it, so no pointer into the handed-out block is kept, even if the sink throws.
  void EndBlock() {
    if (!block_) return;
    const BlockDescription block = std::move(*block_);
    block_.reset();
    open_members_.clear();
    sink_.OnBlock(block, block_place_);
  }

  // Every cell is read and checked before anything is flushed, so a bad resource row fails without
  // handing out the previous block or resource.
  void TakeResource() {
    CheckColumns("resource", {kVextPathColumn, kDcomAddressColumn, kInstanceNameColumn, kMonikerColumn, kVersionColumn,
                              kDefaultColumn});
    ResourceDescription resource;
    resource.name = Name(kResourceColumn);
    resource.vext_path = Text(kVextPathColumn);
    resource.dcom_address = Text(kDcomAddressColumn);
    resource.instance_name = Text(kInstanceNameColumn);
    resource.moniker = Text(kMonikerColumn);
    resource.version = Text(kVersionColumn);
    resource.is_default = YesNo(kDefaultColumn);
    // Duplicate names are caught both among ended resources and against the current one.
    if (ended_.contains(resource.name) || (resource_ && resource_->name == resource.name)) {
      Fail(kResourceColumn, "resource '" + resource.name + "' was given before");
    }
    // A resource with no symbols or blocks is handed out here when the next resource row arrives.
    EndBlock();
    HandOutResource();
    if (resource_) ended_.insert(resource_->name);
    resource_ = std::move(resource);
    resource_out_ = false;
    resource_place_ = Place();
  }

  // A connection is added to the held resource. Once a symbol or block has handed the resource
  // out, a later connection could no longer reach the sink, so it is refused.
  void TakeConnection() {
    CheckColumns("connection", {kPathColumn, kDefaultColumn});
    CheckResource();
    if (resource_out_) Fail("a connection row must follow its resource row or another connection row");
    resource_->connections.push_back({Name(kPathColumn), YesNo(kDefaultColumn)});
  }

  // Defaults for empty cells: source SOURCE_MAPPED, visible ITEM_VISIBLE, access ACCESS_BOTH,
  // limits 0.
  void TakeSymbol() {
    CheckColumns("symbol", {kPathColumn, kDataTypeColumn, kAddressColumn, kBlockTypeColumn, kSourceColumn,
                            kConnectionColumn, kVisibleColumn, kAccessColumn, kEuHiColumn, kEuLoColumn});
    CheckResource();
    SymbolDescription symbol;
    symbol.name = Name(kPathColumn);
    symbol.data_type = DataType();
    symbol.address = Text(kAddressColumn);
    symbol.block_type = Text(kBlockTypeColumn);
    symbol.source = Code(kSourceColumn, "source", SourceWords(), &SourceCode, SOURCE_MAPPED);
    symbol.connection = Text(kConnectionColumn);
    symbol.visible = Code(kVisibleColumn, "visible", VisibleWords(), &VisibleCode, ITEM_VISIBLE);
    symbol.access = Code(kAccessColumn, "access", AccessWords(), &AccessCode, ACCESS_BOTH);
    symbol.eu_hi = Limit(kEuHiColumn);
    symbol.eu_lo = Limit(kEuLoColumn);
    // A symbol row closes any open block, so a member row after it finds no block and fails.
    EndBlock();
    HandOutResource();
    sink_.OnSymbol(symbol, Place());
  }

  // The block type and size are required; the block is held until its members are read.
  void TakeBlock() {
    CheckColumns("block", {kPathColumn, kBlockTypeColumn, kSizeColumn});
    CheckResource();
    BlockDescription block;
    block.tag_name = Name(kPathColumn);
    block.block_type = Name(kBlockTypeColumn);
    block.size = Whole(kSizeColumn);
    EndBlock();
    HandOutResource();
    block_ = std::move(block);
    block_place_ = Place();
  }

  // Example: with block "DB1", the path "DB1\a\b" gives the names {"a", "b"} and depth 2, and "a"
  // must be the last depth-1 member given and a STRUCT. Paths like "DB1\" or "DB1\\a" give an
  // empty name and fail.
  void TakeMember() {
    CheckColumns("member", {kPathColumn, kDataTypeColumn, kBlockTypeColumn, kConnectionColumn, kOffsetColumn,
                            kSizeColumn, kDimensionsColumn});
    CheckResource();
    const std::string path = Name(kPathColumn);
    // Requiring the separator after the tag name keeps "DB10\x" from matching block "DB1".
    if (!block_ || !path.starts_with(block_->tag_name + kCsvPathSeparator)) {
      Fail(kPathColumn,
           "the block of member path '" + path + "' does not exist" +
               (block_ ? " (the current block is '" + block_->tag_name + "')" : " (no block row before it)"));
    }
    // The names below the block: the enclosing members, then the member's own.
    std::vector<std::string_view> names;
    std::string_view rest = std::string_view(path).substr(block_->tag_name.size() + 1);
    for (;;) {
      const std::size_t separator = rest.find(kCsvPathSeparator);
      names.push_back(rest.substr(0, separator));
      if (names.back().empty()) Fail(kPathColumn, "an empty name in member path '" + path + "'");
      if (separator == std::string_view::npos) break;
      rest.remove_prefix(separator + 1);
    }
    const std::size_t depth = names.size();
    if (depth > static_cast<std::size_t>(kMaxMemberDepth)) Fail(kPathColumn, "members nest deeper than 64 levels");
    // The enclosing members are the last members given at their levels.
    for (std::size_t level = 0; level + 1 < depth; ++level) {
      // The parent chain is checked by name against the last member given at each level, before
      // the member's own cells are read.
      if (level >= open_members_.size() || open_members_[level]->name != names[level]) {
        Fail(kPathColumn, "the member's parent is not the block or a STRUCT member given before it in the block");
      }
    }
    MemberDescription member;
    member.name = std::string(names.back());
    member.data_type = DataType();
    member.type_name = Text(kBlockTypeColumn);
    member.connection = Text(kConnectionColumn);
    member.offset = Whole(kOffsetColumn);
    member.size = Whole(kSizeColumn);
    member.dimensions = Dimensions();
    // Drops pointers below the new member's parent. Emplacing into a sibling vector may reallocate
    // it, which moves only the previous members at this level, and their pointers are gone after
    // this resize; ancestors live in other vectors, so their pointers stay valid.
    open_members_.resize(depth - 1);
    // For depth 1 the parent is the block itself, which needs no STRUCT check.
    if (depth > 1 && open_members_.back()->data_type != TYPE_STRUCT) {
      Fail(kPathColumn, "members are allowed only in a STRUCT member");
    }
    std::vector<MemberDescription>& siblings = depth == 1 ? block_->members : open_members_.back()->members;
    // The new member becomes the open member at its level, so a following deeper member may go
    // into it.
    open_members_.push_back(&siblings.emplace_back(std::move(member)));
  }

  CsvRowReader rows_;
  const std::string& file_;
  DescriptionSink& sink_;
  CsvRow row_;
  // Until the header is accepted, errors name only the line.
  bool header_read_ = false;
  // The current resource, until its first symbol or block hands it out.
  std::optional<ResourceDescription> resource_;
  // Set once the current resource has gone to the sink; reset for each new resource row.
  bool resource_out_ = false;
  InputPlace resource_place_;
  // Names of the resources whose rows have ended.
  std::set<std::string> ended_;
  // The current block while its member rows come, with the last member given
  // at each level (the only ones a following member may go into).
  std::optional<BlockDescription> block_;
  InputPlace block_place_;
  std::vector<MemberDescription*> open_members_;
};

}  // namespace

// Parses the whole stream in one call; every input fault is thrown as InputError.
void ReadCsvDescription(std::istream& input, const std::string& file, DescriptionSink& sink) {
  CsvDescriptionReader(input, file, sink).Read();
}

}  // namespace mapping
