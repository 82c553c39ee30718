// Names of symbols, blocks and members, made of words drawn from the
// generator's numbers. Plain symbol names end in "_<number>", block symbol
// names in "_DB<number>", so the two never meet in one Tag List; a member's
// name ends in its place among its siblings, so siblings never share one.
// None holds a point, slash, backslash or blank (the element-name
// separators); some hold an apostrophe.
#pragma once

#include <string>

#include "generator/random.h"

namespace dataset::detail {

// The word that puts an apostrophe into a name.
inline constexpr const char* kApostropheWord = "O'Brien";

// "PumpPressure_17"; with `apostrophe` the first word is kApostropheWord.
std::string PlainSymbolName(SplitMix64& random, long index, bool apostrophe = false);
// "MixerLine_DB10".
std::string BlockSymbolName(SplitMix64& random, long block_number, bool apostrophe = false);
// "Speed3" for the member at `place` (from 1) among its siblings.
std::string MemberName(SplitMix64& random, long place, bool apostrophe = false);

}  // namespace dataset::detail
