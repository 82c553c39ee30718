// The two text rules of every SQL text the system builds: the inside of a
// text literal, and a name fit for a bracketed table name.
#pragma once

#include <string>
#include <string_view>

namespace tfs {

// The inside of an SQL text literal '...': every apostrophe doubled, then
// every vertical bar replaced by "' + CHR(124) + '" (the literal is closed,
// the character 124 joined, the literal reopened). The apostrophes that the
// second step writes are not doubled. Works on UTF-8: both characters are
// single bytes that never occur inside a multibyte sequence.
std::string QuoteSqlText(std::string_view text);

// A name fit for a bracketed table name (and so the Resource ID of a
// resource): the first 50 characters (UTF-8 characters, never a split
// sequence), without any of . / \ [ ] ` !, and without leading blanks
// (trailing blanks stay). The result may be empty.
std::string MakeSafeName(std::string_view name);

// The width of Resource ID in characters: MakeSafeName never returns more.
inline constexpr std::size_t kSafeNameMaxCharacters = 50;

}  // namespace tfs
