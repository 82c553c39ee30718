/*
 * Streams a tag file's contents as JSON with plain SQLite, inside one read transaction so every
 * query sees the same rows. DumpTagFileAsJson lists the resources, then writes each one's Resource
 * fields and connections, after which WriteSymbols and WriteBlocks add the symbols and blocks
 * arrays. These share a group_open flag saying an array is still unclosed, so the next writer or
 * the caller emits its bracket. WriteTree renders one block's member tree from the Structure rows,
 * merging in the Bounds rows by ID. All text passes through Out, which writes it in chunks of
 * about 1 MiB.
 */
#include "bench/export_floor.h"

#include <sqlite3.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/raw_sqlite.h"
#include "tools/mapping/column_words.h"
#include "tools/mapping/number_text.h"

namespace bench {
namespace {

constexpr int kStruct = 32;  // TYPE_STRUCT: its members are always shown

// Text appended to a buffer that goes to the file in large writes.
class Out {
 public:
  // The reserve leaves headroom past kChunk because the char and Integer appends never flush, so
  // the buffer can run past a chunk until the next text append.
  explicit Out(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {
    if (file_ == nullptr) throw std::runtime_error("cannot write " + path);
    buffer_.reserve(kChunk + 4096);
  }
  // Closes a file that Close never reached, e.g. after an exception; whatever is still buffered is
  // not written.
  ~Out() {
    if (file_ != nullptr) std::fclose(file_);
  }
  Out(const Out&) = delete;
  Out& operator=(const Out&) = delete;

  Out& operator<<(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= kChunk) Flush();
    return *this;
  }
  Out& operator<<(char c) {
    buffer_.push_back(c);
    return *this;
  }
  Out& Integer(std::int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    buffer_.append(digits, end);
    return *this;
  }
  // A JSON string with the writer's escaping: the quote, the backslash and
  // the control characters; runs without them are copied whole.
  Out& Text(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    buffer_.push_back('"');
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c >= 0x20 && c != '"' && c != '\\') continue;
      buffer_.append(text.data() + run, i - run);
      run = i + 1;
      switch (c) {
        case '"':
          buffer_.append("\\\"");
          break;
        case '\\':
          buffer_.append("\\\\");
          break;
        case '\n':
          buffer_.append("\\n");
          break;
        case '\r':
          buffer_.append("\\r");
          break;
        case '\t':
          buffer_.append("\\t");
          break;
        default:
          buffer_.append("\\u00");
          buffer_.push_back(kHex[c >> 4]);
          buffer_.push_back(kHex[c & 0xF]);
      }
    }
    buffer_.append(text.data() + run, text.size() - run);
    buffer_.push_back('"');
    if (buffer_.size() >= kChunk) Flush();
    return *this;
  }
  // A column of the current row as a JSON string or null.
  Out& Column(sqlite3_stmt* row, int column) {
    // Non-null columns are read through sqlite3_column_text, which renders numbers as text, so an
    // integer column is written as a JSON string.
    if (sqlite3_column_type(row, column) == SQLITE_NULL) return *this << std::string_view("null");
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return Text(std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(row, column))));
  }
  // A byte column as its word, or its number where it has none.
  Out& Code(int code, std::string_view word) { return word.empty() ? Integer(code) : Text(word); }

  void Close() {
    Flush();
    // file_ is cleared before the throw so the destructor does not close it a second time.
    const bool failed = std::fclose(file_) != 0;
    file_ = nullptr;
    if (failed) throw std::runtime_error("cannot write the floor's output");
  }

 private:
  static constexpr std::size_t kChunk = 1 << 20;
  void Flush() {
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
      throw std::runtime_error("cannot write the floor's output");
    }
    buffer_.clear();
  }
  std::FILE* file_;
  std::string buffer_;
};

std::string_view TextOf(sqlite3_stmt* row, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
  // A NULL column gives a null pointer, which becomes an empty view.
  return text == nullptr ? std::string_view() : std::string_view(text, sqlite3_column_bytes(row, column));
}

int IntOf(sqlite3_stmt* row, int column) { return sqlite3_column_int(row, column); }

// E.g. kind "Tag List" and resource R name the table "Tag List R", passed through Quoted.
std::string Table(std::string_view kind, const std::string& resource) {
  return Quoted(std::string(kind) + " " + resource);
}

void WriteSymbols(sqlite3* db, const std::string& resource, Out& out, bool& group_open) {
  RawStatement rows(db,
                    "SELECT \"Symbol Name\", \"Data Type\", \"Block Type\", Address, Source, Connection, Visible, "
                    "Access, EUHi, EULo FROM " +
                        Table("Tag List", resource) + " ORDER BY \"Symbol Name\"");
  sqlite3_stmt* row = rows.get();
  bool first = true;
  while (rows.Step()) {
    // The symbols key and array open only on the first row, so a resource without tag rows writes
    // no symbols entry. The array is left open, and group_open tells the next writer to close it.
    if (first) out << ",\n      \"symbols\": [";
    out << (first ? "\n        {\"name\": " : ",\n        {\"name\": ");
    first = false;
    // Columns are written in a different order from the SELECT: address (column 3) comes before
    // block type (column 2).
    out.Column(row, 0) << ", \"dataType\": ";
    out.Code(IntOf(row, 1), mapping::DataTypeName(IntOf(row, 1))) << ", \"address\": ";
    out.Column(row, 3) << ", \"blockType\": ";
    out.Column(row, 2) << ", \"source\": ";
    out.Code(IntOf(row, 4), mapping::SourceWord(IntOf(row, 4))) << ", \"connection\": ";
    out.Column(row, 5) << ", \"visible\": ";
    out.Code(IntOf(row, 6), mapping::VisibleWord(IntOf(row, 6))) << ", \"access\": ";
    out.Code(IntOf(row, 7), mapping::AccessWord(IntOf(row, 7)))
        << ", \"euHi\": " << mapping::ShortestNumberText(sqlite3_column_double(row, 8))
        << ", \"euLo\": " << mapping::ShortestNumberText(sqlite3_column_double(row, 9)) << '}';
  }
  group_open = !first;
}

// A member written so far: its Level and whether its members have begun.
struct Open {
  std::int64_t level;
  int data_type;
  bool has_members;
};

// A member with children closes its members array and its object. A struct with no children still
// gets an empty members array. Any other member just ends its object.
void Close(Out& out, const Open& member) {
  if (member.has_members) {
    out << "]}";
  } else if (member.data_type == kStruct) {
    out << ", \"members\": []}";
  } else {
    out << '}';
  }
}

// The members after the top-level row `top`, streamed as they are read, with
// the Bounds rows read beside them.
void WriteTree(RawStatement& structure, RawStatement& bounds, std::int64_t top, Out& out) {
  sqlite3_stmt* row = structure.get();
  sqlite3_stmt* bound = bounds.get();
  // Both statements are prepared once per resource and rebound here for each block. Both select
  // rows from `top` upward in ID order, so the first structure row is the top-level row itself.
  structure.Reset();
  structure.Bind(1, top);
  bounds.Reset();
  bounds.Bind(1, top);
  if (!structure.Step()) throw std::runtime_error("a top-level row vanished");
  out << ", \"size\": ";
  out.Integer(sqlite3_column_int(row, 6)) << ", \"members\": [";
  bool bound_ready = bounds.Step();
  std::vector<Open> open;
  bool first = true;
  while (structure.Step()) {
    const std::int64_t level = sqlite3_column_int64(row, 1);
    // A row of Level 1 or lower starts the next top-level entry, so this block's members end
    // there.
    if (level <= 1) break;
    // open holds the chain of ancestors, and entries at this level or deeper are finished here.
    // E.g. levels 2, 3, 3, 2: the first 3 opens the members of the 2; the second 3 closes the
    // first 3 and adds a comma; the last 2 closes the 3 and the first 2, then adds its own comma.
    while (!open.empty() && open.back().level >= level) {
      Close(out, open.back());
      open.pop_back();
    }
    if (!open.empty()) {
      out << (open.back().has_members ? "," : ", \"members\": [");
      open.back().has_members = true;
    } else if (!first) {
      out << ',';
    }
    first = false;
    // Indentation grows by two spaces per depth: a direct member gets 10 spaces, its child 12.
    out << '\n'
        << std::string_view("                                                                    ",
                            8 + 2 * (open.size() + 1))
        << "{\"name\": ";
    const int data_type = IntOf(row, 3);
    out.Column(row, 2) << ", \"dataType\": ";
    out.Code(data_type, mapping::DataTypeName(data_type)) << ", \"offset\": ";
    out.Integer(sqlite3_column_int(row, 5)) << ", \"size\": ";
    out.Integer(sqlite3_column_int(row, 6)) << ", \"typeName\": ";
    out.Column(row, 4) << ", \"connection\": ";
    out.Column(row, 7) << ", \"dimensions\": [";
    const std::int64_t id = sqlite3_column_int64(row, 0);
    while (bound_ready && sqlite3_column_int64(bound, 0) < id) bound_ready = bounds.Step();
    bool first_dimension = true;
    // Each bound row of this ID gives a [low, high] pair in Dimension order, e.g. rows (7, 0, 9)
    // and (7, 1, 3) for member 7 write [[0, 9], [1, 3]].
    while (bound_ready && sqlite3_column_int64(bound, 0) == id) {
      out << (first_dimension ? "[" : ", [");
      out.Integer(sqlite3_column_int(bound, 1)) << ", ";
      out.Integer(sqlite3_column_int(bound, 2)) << ']';
      first_dimension = false;
      bound_ready = bounds.Step();
    }
    out << ']';
    open.push_back({level, data_type, false});
  }
  while (!open.empty()) {
    Close(out, open.back());
    open.pop_back();
  }
  // Closes the top row's members array and the block object that WriteBlocks opened.
  out << "]}";
}

void WriteBlocks(sqlite3* db, const std::string& resource, Out& out, bool& group_open) {
  // The Level 1 rows by Block Type: the one whose Symbol Name is the tag
  // name, else the first.
  std::map<std::string, std::vector<std::pair<std::int64_t, std::string>>, std::less<>> tops;
  {
    // Candidates of each block type stay in ID order. The transparent std::less<> lets a
    // string_view block type be looked up without building a string.
    RawStatement rows(db, "SELECT ID, \"Block Type\", \"Symbol Name\" FROM " + Table("Structure", resource) +
                              " WHERE Level = 1 ORDER BY ID");
    while (rows.Step()) {
      tops[std::string(TextOf(rows.get(), 1))].emplace_back(sqlite3_column_int64(rows.get(), 0),
                                                            std::string(TextOf(rows.get(), 2)));
    }
  }
  RawStatement structure(db,
                         "SELECT ID, Level, \"Symbol Name\", \"Data Type\", \"Block Type\", Offset, Size, "
                         "Connection FROM " +
                             Table("Structure", resource) + " WHERE ID >= ?1 ORDER BY ID");
  RawStatement bounds(db, "SELECT ID, \"Low Bound\", \"High Bound\" FROM " + Table("Bounds", resource) +
                              " WHERE ID >= ?1 ORDER BY ID, Dimension");
  RawStatement blocks(
      db, "SELECT \"Block Type\", \"Symbol Name\" FROM " + Table("Block", resource) + " ORDER BY \"Block Type\"");
  sqlite3_stmt* row = blocks.get();
  bool first = true;
  while (blocks.Step()) {
    // The first block closes a still-open symbols array before opening blocks.
    if (first) out << (group_open ? "\n      ]" : "") << ",\n      \"blocks\": [";
    out << (first ? "\n        {\"blockType\": " : ",\n        {\"blockType\": ");
    first = false;
    const std::string_view block_type = TextOf(row, 0);
    const std::string_view tag_name = TextOf(row, 1);
    out.Text(block_type) << ", \"tagName\": ";
    out.Text(tag_name);
    const std::int64_t* top = nullptr;
    if (const auto found = tops.find(block_type); found != tops.end()) {
      // The first candidate is the default. A later candidate whose symbol name equals the tag
      // name replaces it, and the last such match wins.
      top = &found->second.front().first;
      for (const auto& candidate : found->second) {
        if (candidate.second == tag_name) top = &candidate.first;
      }
    }
    if (top == nullptr) {
      // A block type with no Level 1 row gets size 0 and no members.
      out << ", \"size\": 0, \"members\": []}";
    } else {
      WriteTree(structure, bounds, *top, out);
    }
  }
  if (!first) group_open = true;
}

}  // namespace

void DumpTagFileAsJson(const std::string& tag_file, const std::string& output) {
  RawDatabase database(tag_file);
  sqlite3* db = database.get();
  // All reads share one snapshot; the transaction is committed only after the output file has been
  // closed.
  database.Exec("BEGIN");
  Out out(output);
  out << "{\n  \"format\": \"tfserver-mapping\",\n  \"version\": 1,\n  \"resources\": [";
  std::vector<std::string> resources;
  {
    RawStatement rows(db,
                      "SELECT \"Resource ID\", \"Vext Path\", \"DCOM Address\", \"Instance Name\", Moniker, "
                      "Version, \"Default Resource\" FROM Resource ORDER BY \"Resource ID\"");
    while (rows.Step()) resources.emplace_back(TextOf(rows.get(), 0));
  }
  bool first = true;
  // Resource IDs are gathered first, then each resource is read again by its ID while its other
  // tables are queried.
  for (const std::string& resource : resources) {
    RawStatement rows(db,
                      "SELECT \"Resource ID\", \"Vext Path\", \"DCOM Address\", \"Instance Name\", Moniker, "
                      "Version, \"Default Resource\" FROM Resource WHERE \"Resource ID\" = ?1");
    rows.Bind(1, std::string_view(resource));
    rows.Step();
    sqlite3_stmt* row = rows.get();
    out << (first ? "\n    {\n" : ",\n    {\n") << "      \"name\": ";
    first = false;
    out.Column(row, 0) << ",\n      \"vextPath\": ";
    out.Column(row, 1) << ",\n      \"dcomAddress\": ";
    out.Column(row, 2) << ",\n      \"instanceName\": ";
    out.Column(row, 3) << ",\n      \"moniker\": ";
    out.Column(row, 4) << ",\n      \"version\": ";
    // Default flags are true only when the column's text is exactly True.
    out.Column(row, 5) << ",\n      \"default\": " << (TextOf(row, 6) == "True" ? "true" : "false")
                       << ",\n      \"connections\": [";
    RawStatement connections(
        db, "SELECT Connection, \"Default Connection\" FROM " + Table("Connection", resource) + " ORDER BY Connection");
    bool any = false;
    while (connections.Step()) {
      out << (any ? ",\n        {\"name\": " : "\n        {\"name\": ");
      out.Column(connections.get(), 0) << ", \"default\": "
                                       << (TextOf(connections.get(), 1) == "True" ? "true" : "false") << '}';
      any = true;
    }
    out << (any ? "\n      ]" : "]");
    bool group_open = false;
    WriteSymbols(db, resource, out, group_open);
    WriteBlocks(db, resource, out, group_open);
    // Closes whichever of symbols or blocks is still open before the resource object ends.
    out << (group_open ? "\n      ]" : "") << "\n    }";
  }
  // With no resources the array closes directly as [].
  out << (first ? "]\n}\n" : "\n  ]\n}\n");
  out.Close();
  database.Exec("COMMIT");
}

}  // namespace bench
