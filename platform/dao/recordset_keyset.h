// The order of a record set as SQL: ORDER BY clauses and the conditions
// "strictly after this row" and "strictly before this row" that let every
// move and find be one indexed query from the current row (keyset paging).
//
// The order key is the set's ORDER BY terms (or the primary key), cut after
// the term that completes the primary key when that key holds no nulls (the
// key is then unique), else followed by the rowid, so that no two rows tie.
// SQLite puts NULLs first in ascending and last in descending order; walking
// backward is walking forward with every term turned round, which puts the
// NULLs where the forward order had them.
//
// "After the anchor" expands to: the leading term after the anchor's value,
// or equal to it and the rest of the key after the rest of the anchor. The
// leading term also gets a plain range condition (k >= v), which is what
// lets SQLite start the index scan at the anchor. Nulls change the text (a
// null anchor value needs IS NULL, not =), so the condition is made per
// pattern of null anchor values. A descending leading term with a non-null
// anchor value cannot be one index range (the NULLs follow the smallest
// value); it is read in two phases: the non-null rows below the anchor
// (phase 0), then the NULL rows (phase 1, only for a nullable column).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tf::dao::rs {

struct KeyTerm {
  std::string sql;  // the quoted column, or "rowid"
  int slot = -1;    // the fetched cell that holds the term's value; -1 for the rowid
  bool descending = false;
  bool nullable = true;
};

enum class Way { kForward, kBackward };

struct SeekCondition {
  bool never = false;       // no row can satisfy it: skip the query
  std::string sql;          // the condition, with "?" parameters
  std::vector<int> params;  // for each "?" in order, the key term whose anchor value it takes
};

// Bit i of `nullMask` is set when the anchor's value of term i is NULL.
SeekCondition SeekAfter(const std::vector<KeyTerm>& key, Way way, std::uint64_t null_mask, int phase);
// Whether SeekAfter has a phase 1 for this anchor.
bool HasNullPhase(const std::vector<KeyTerm>& key, Way way, std::uint64_t null_mask);
// " ORDER BY ..." for walking the set that way.
std::string OrderBy(const std::vector<KeyTerm>& key, Way way);

}  // namespace tf::dao::rs
