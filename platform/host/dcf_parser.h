// The distribution configuration file ("distrconfig.dcf"): named tables of
// texts, read by the host's configuration object.
//
// The file is UTF-8 text in lines (LF or CR LF; a UTF-8 byte order mark at
// the start is skipped):
//
//   # The servers of runtime names, by prefix.
//   [IVAR2]
//   "Vext:",       "@OPC.Vext"
//   "DB1,W",       "@S7 Server: line 2"
//   "",            "@Catch all"
//
// - A line that is empty, holds only blanks (space, tab), or whose first
//   character other than blanks is "#", is ignored.
// - "[name]" (blanks around it and inside the brackets ignored) starts the
//   table `name`: one or more characters other than "]", "[", '"' and control
//   characters. Two tables whose names are equal without regard to ASCII case
//   make the file malformed.
// - Every other line is a row of the current table: one or more cells
//   separated by ",", blanks around them ignored. A cell is a text in double
//   quotes; inside it "\\" stands for a backslash, "\"" for a double quote,
//   "\t", "\n", "\r" for tab, line feed, carriage return, and "\xHH" (two hex
//   digits, not 00) for that byte. Any other character stands for itself,
//   except a control character other than tab. So prefixes may hold blanks,
//   ",", ":", "=" and "#", and the empty prefix is written "".
// - Every row of a table has as many cells as its first row. A row before the
//   first "[name]", a missing closing quote, an unknown escape, a zero byte
//   anywhere or anything after the last cell of a row makes the file
//   malformed.
//
// In the table IVAR2 column 0 is a runtime-name prefix and column 1 the
// server name that serves the runtime names beginning with it; other tables
// are kept as they are, by name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tf::host {

struct DcfTable {
  std::string name;
  std::size_t columns = 0;                     // cells of each row; 0 without rows
  std::vector<std::vector<std::string>> rows;  // UTF-8 texts as written
};

struct DcfDocument {
  std::vector<DcfTable> tables;  // in file order

  // The table whose name equals `name` without regard to ASCII case, or null.
  const DcfTable* Find(std::string_view name) const;
};

struct DcfError {
  std::size_t line = 0;  // from 1
  std::string message;
};

// Parses `text`; on failure returns false, fills `error` (when given) and
// leaves `document` empty. Throws only std::bad_alloc.
bool ParseDcf(std::string_view text, DcfDocument& document, DcfError* error = nullptr);

}  // namespace tf::host
