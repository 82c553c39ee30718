/*
 * Upper-cases text into lookup keys and reads every Lookup Table row into three vectors of the
 * same length, where index i of each vector belongs to one row.
 */
#include "bench/name_space_keys.h"

#include "bench/raw_sqlite.h"
#include "tfplatform/com/text.h"

namespace bench {

void AppendUpper(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  out.append(text);
  // ASCII bytes are upper-cased in place. At the first byte of 0x80 or above, everything appended
  // so far is dropped and the whole text goes through ToUpperUtf8 instead.
  for (auto c = out.begin() + static_cast<std::ptrdiff_t>(start); c != out.end(); ++c) {
    if (static_cast<unsigned char>(*c) >= 0x80) {
      out.resize(start);
      out += tf::ToUpperUtf8(text);
      return;
    }
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - ('a' - 'A'));
  }
}

LookupRows ReadLookupRows(const std::string& path) {
  RawDatabase raw(path);
  LookupRows rows;
  const auto count = static_cast<std::size_t>(raw.QueryInteger("SELECT COUNT(*) FROM \"Lookup Table\""));
  rows.element_names.reserve(count);
  rows.runtime_names.reserve(count);
  rows.servers.reserve(count);
  RawStatement select(raw.get(), "SELECT ElementName, AbsoluteAddress, Server FROM \"Lookup Table\"");
  // A NULL column gives an empty string, and the byte count keeps any embedded NUL.
  auto text = [&](int column) {
    const unsigned char* value = sqlite3_column_text(select.get(), column);
    return value == nullptr ? std::string()
                            : std::string(reinterpret_cast<const char*>(value),
                                          static_cast<std::size_t>(sqlite3_column_bytes(select.get(), column)));
  };
  while (select.Step()) {
    rows.element_names.push_back(text(0));
    rows.runtime_names.push_back(text(1));
    rows.servers.push_back(text(2));
  }
  return rows;
}

}  // namespace bench
