/*
 * Builds the text of a runtime name piece by piece, each function appending to the caller's
 * string: the head, a member's address and the attribute part. Integers and doubles go through
 * std::to_chars, so the output does not depend on the locale. BlockAddress and ElementCount derive
 * inputs for AppendMemberAddress, and EntryServerName picks a server by the first distribution
 * prefix that begins the probe text.
 */
#include "namespace/runtime_name_grammar.h"

#include <charconv>
#include <cmath>

#include "store/data_types.h"

namespace tfs::runtime_name {

bool IsSymbolicVextPath(std::string_view vext_path) { return vext_path == kSymbolicVextPath; }

void AppendInteger(std::string& out, std::int64_t value) {
  // 24 bytes hold the longest int64 text, 20 characters with the sign, so to_chars cannot run out
  // of room and result.ptr marks the end.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

std::string_view AccessRightsText(long access) {
  switch (access) {
    case ACCESS_WRITABLE:
      return "W";
    case ACCESS_READABLE:
      return "R";
    case ACCESS_BOTH:
      return "RW";
    default:
      return {};
  }
}

void AppendExponentForm(std::string& out, double value) {
  // std::to_chars never consults the locale; with the scientific format and
  // precision 6 it writes what "%e" writes in the "C" locale: exactly
  // rounded, at least two exponent digits, "inf", "-inf", "nan", "-nan".
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 6);
  out.append(text, result.ptr);
}

void AppendAttributePart(std::string& out, long access, double eu_low, double eu_high) {
  out += "{accessrights:=";
  out += AccessRightsText(access);
  out += "|band:=";
  AppendExponentForm(out, eu_low);
  out += ',';
  AppendExponentForm(out, eu_high);
  out += '}';
}

void AppendConnectionBracket(std::string& out, std::string_view connection) {
  // The first "\" (after the replacement, the first "|"; a "|" already in the
  // text counts the same).
  const std::size_t split = connection.find_first_of("\\|");
  // Without a separator the whole text counts as the part after it, so A gives [A|]; A\B\C splits
  // at index 1 into "A" and "B\C", giving [B|C|A].
  const std::string_view before = split == std::string_view::npos ? std::string_view() : connection.substr(0, split);
  const std::string_view after = split == std::string_view::npos ? connection : connection.substr(split + 1);
  out += '[';
  // Backslashes after the first one become "|"; a "|" already in the text passes through
  // unchanged.
  for (char c : after) out += c == '\\' ? '|' : c;
  out += '|';
  out += before;  // holds neither "\" nor "|"
  out += ']';
}

void AppendRuntimeNameHead(std::string& out, bool symbolic, std::string_view connection) {
  out += '_';
  if (symbolic) return;
  out += kVextProbe;
  AppendConnectionBracket(out, connection);
}

std::string_view BlockAddress(std::string_view block_type, std::string_view address) {
  return block_type.starts_with("DB") ? block_type : address;
}

std::int64_t ElementCount(std::span<const SHORT> low_bounds, std::span<const SHORT> high_bounds) {
  // Extra bounds in the longer span are ignored.
  const std::size_t dimensions = low_bounds.size() < high_bounds.size() ? low_bounds.size() : high_bounds.size();
  std::uint64_t count = 1;
  for (std::size_t i = 0; i < dimensions; ++i) {
    // The extent is taken in 64 bits; bounds 0..9 and 1..3 give 10 * 3 = 30.
    const std::int64_t extent = std::int64_t{high_bounds[i]} - std::int64_t{low_bounds[i]} + 1;
    count *= static_cast<std::uint64_t>(extent);
  }
  return static_cast<std::int64_t>(count);
}

bool AppendMemberAddress(std::string& out, std::string_view block_address, long data_type, std::int64_t bit_offset,
                         long size, std::optional<std::int64_t> array_elements) {
  const char* token = RuntimeToken(data_type);
  // Checked before anything is appended, so a false return leaves `out` unchanged.
  if (token == nullptr) return false;
  // Offset 21 gives byte 2 and bit 5, so a BOOL there reads ",X2.5" after the block address.
  const std::int64_t byte = bit_offset / 8;
  const std::int64_t bit = bit_offset % 8;
  out += block_address;
  switch (data_type) {
    case TYPE_STRING:
      out += ",STRING";
      AppendInteger(out, byte);
      out += '.';
      // Widened before subtracting 2; a Size of 256 at offset 32 gives ",STRING4.254".
      AppendInteger(out, std::int64_t{size} - 2);
      break;
    case TYPE_BOOL:
      out += ",X";
      AppendInteger(out, byte);
      out += '.';
      AppendInteger(out, bit);
      break;
    case TYPE_DT:
      // Eight bytes a date and time; an array counts its bytes instead.
      out += ",B";
      AppendInteger(out, byte);
      out += ',';
      AppendInteger(out,
                    array_elements ? static_cast<std::int64_t>(static_cast<std::uint64_t>(*array_elements) * 8u) : 8);
      // Returns at once, so the element count suffix below is never added to a DT member.
      return true;
    default:
      out += ',';
      out += token;
      AppendInteger(out, byte);
      break;
  }
  if (array_elements) {
    out += ',';
    AppendInteger(out, *array_elements);
  }
  return true;
}

std::string_view EntryServerName(const DistributionTable& distribution, std::string_view probe) {
  const std::size_t rows = distribution.RowCount();
  for (std::size_t row = 0; row < rows; ++row) {
    // Rows are tried in order and the first match wins, so an earlier, shorter prefix hides later,
    // longer ones.
    if (probe.starts_with(distribution.prefixes[row])) return distribution.servers[row];
  }
  return kDefaultServer;
}

}  // namespace tfs::runtime_name
