// The text rules of the runtime names that the Lookup Table holds:
//
//   "_" [ "Vext:" connection-bracket ] address "{accessrights:=" rights "|band:=" low "," high "}"
//
// The middle part is present for every resource except a symbolic one (Vext
// Path exactly "<Symbolic>"). Every function appends to a caller's buffer, so
// that a loop over many rows reuses one allocation.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "session/settings.h"
#include "tfplatform/com/types.h"

namespace tfs::runtime_name {

// The Vext Path that marks a symbolic resource, compared byte for byte.
inline constexpr std::string_view kSymbolicVextPath = "<Symbolic>";
// The server of an entry that no distribution prefix claims.
inline constexpr std::string_view kDefaultServer = "@TessaroNet";
// What a resource that is not symbolic offers as the probe text for the
// distribution prefixes.
inline constexpr std::string_view kVextProbe = "Vext:";

bool IsSymbolicVextPath(std::string_view vext_path);

// "W" for 1, "R" for 2, "RW" for 3, "" for any other Access value.
std::string_view AccessRightsText(long access);

// The decimal digits of `value` (with a minus sign), appended without the C
// library's formatted output.
void AppendInteger(std::string& out, std::int64_t value);

// Appends a double as C's "%e" prints it in the "C" locale (one digit, a
// point, six digits, "e", a sign and at least two exponent digits:
// 1.000000e+02; "inf", "-inf", "nan", "-nan"), whatever LC_NUMERIC says.
void AppendExponentForm(std::string& out, double value);

// Appends "{accessrights:=" + rights + "|band:=" + low + "," + high + "}".
void AppendAttributePart(std::string& out, long access, double eu_low, double eu_high);

// Appends the bracket form of a connection text: every "\" becomes "|"; the
// text after the first "|" comes first, then "|", then the text before it,
// all in brackets. A\B gives [B|A], A gives [A|], A\B\C gives [B|C|A], the
// empty text gives [|].
void AppendConnectionBracket(std::string& out, std::string_view connection);

// Appends "_", and for a resource that is not symbolic "Vext:" and the
// bracket form of `connection`: everything before the address part.
void AppendRuntimeNameHead(std::string& out, bool symbolic, std::string_view connection);

// The block address that prefixes the addresses of a block's members: the
// block symbol's Block Type when it begins with "DB" (case-sensitive), else
// its Address.
std::string_view BlockAddress(std::string_view block_type, std::string_view address);

// The element count of an array member from its bounds (one pair per
// dimension): the product of High - Low + 1. 1 for no dimensions. The
// product wraps around on overflow instead of being undefined.
std::int64_t ElementCount(std::span<const SHORT> low_bounds, std::span<const SHORT> high_bounds);

// Appends the address part of a member of a resource that is not symbolic,
// from the block address, the member's bit offset inside its block (its own
// Offset plus those of its enclosing structured members), its Data Type and
// Size, and for an array member its element count (none for a scalar):
//   STRING  block,STRING<byte>.<Size - 2>
//   BOOL    block,X<byte>.<bit>
//   DT      block,B<byte>,8        array: block,B<byte>,<n * 8>
//   other   block,<token><byte>    array: ...,<n>
// with byte = offset / 8 and bit = offset % 8 rounding toward zero.
// Returns false, appending nothing, for a Data Type without a runtime token
// (codes above 29).
bool AppendMemberAddress(std::string& out, std::string_view block_address, long data_type, std::int64_t bit_offset,
                         long size, std::optional<std::int64_t> array_elements);

// The server of an entry: the server name of the first distribution row
// whose prefix begins `probe` (an empty prefix matches at once), else
// "@TessaroNet". The probe is the address part for a symbolic resource and
// "Vext:" for every other. The result may be empty (a row with no server
// name); it views into `distribution` or a constant.
std::string_view EntryServerName(const DistributionTable& distribution, std::string_view probe);

}  // namespace tfs::runtime_name
