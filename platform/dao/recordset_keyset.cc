#include "platform/dao/recordset_keyset.h"

#include <cstddef>
#include <utility>

namespace tf::dao::rs {

namespace {

struct Fragment {
  bool never = false;
  std::string sql;
  std::vector<int> params;
};

Fragment Never() { return Fragment{true, {}, {}}; }

bool Ascending(const KeyTerm& term, Way way) { return term.descending == (way == Way::kBackward); }

bool IsNull(std::uint64_t mask, std::size_t term) { return term < 64 && (mask >> term & 1u) != 0; }

// The term's value comes after the anchor's. `nonNullOnly` leaves out the
// NULLs that follow every value in a descending walk (read in phase 1).
Fragment After(const KeyTerm& term, int index, bool ascending, bool null, bool non_null_only) {
  if (ascending) {
    if (null) return {false, term.sql + " IS NOT NULL", {}};
    return {false, term.sql + " > ?", {index}};
  }
  if (null) return Never();
  if (term.nullable && !non_null_only) return {false, "(" + term.sql + " < ? OR " + term.sql + " IS NULL)", {index}};
  return {false, term.sql + " < ?", {index}};
}

Fragment Equal(const KeyTerm& term, int index, bool null) {
  if (null) return {false, term.sql + " IS NULL", {}};
  return {false, term.sql + " = ?", {index}};
}

Fragment Join(Fragment left, const char* op, Fragment right) {
  Fragment joined;
  joined.sql = "(" + left.sql + op + right.sql + ")";
  joined.params = std::move(left.params);
  joined.params.insert(joined.params.end(), right.params.begin(), right.params.end());
  return joined;
}

// Rows after the anchor in terms from..end: after in term `from`, or equal in
// it and after in the rest.
Fragment Rest(const std::vector<KeyTerm>& key, std::size_t from, Way way, std::uint64_t mask, bool non_null_only) {
  if (from == key.size()) return Never();
  const KeyTerm& term = key[from];
  const bool null = IsNull(mask, from);
  Fragment after = After(term, static_cast<int>(from), Ascending(term, way), null, non_null_only);
  Fragment rest = Rest(key, from + 1, way, mask, false);
  if (rest.never) return after;
  Fragment tied = Join(Equal(term, static_cast<int>(from), null), " AND ", std::move(rest));
  if (after.never) return tied;
  return Join(std::move(after), " OR ", std::move(tied));
}

}  // namespace

bool HasNullPhase(const std::vector<KeyTerm>& key, Way way, std::uint64_t null_mask) {
  if (key.empty()) return false;
  const KeyTerm& lead = key.front();
  return !Ascending(lead, way) && !IsNull(null_mask, 0) && lead.nullable;
}

SeekCondition SeekAfter(const std::vector<KeyTerm>& key, Way way, std::uint64_t null_mask, int phase) {
  SeekCondition out;
  if (key.empty()) {
    out.never = true;
    return out;
  }
  const KeyTerm& lead = key.front();
  if (phase == 1) {
    if (!HasNullPhase(key, way, null_mask)) {
      out.never = true;
      return out;
    }
    out.sql = lead.sql + " IS NULL";
    return out;
  }
  const bool ascending = Ascending(lead, way);
  const bool null = IsNull(null_mask, 0);
  Fragment rest = Rest(key, 0, way, null_mask, true);
  if (rest.never) {
    out.never = true;
    return out;
  }
  if (!null && key.size() > 1) {
    // The range that starts the index scan at the anchor; the rest filters
    // the few rows that tie with it on the leading term.
    out.sql = lead.sql + (ascending ? " >= ? AND " : " <= ? AND ") + rest.sql;
    out.params.push_back(0);
  } else {
    out.sql = std::move(rest.sql);
  }
  out.params.insert(out.params.end(), rest.params.begin(), rest.params.end());
  return out;
}

std::string OrderBy(const std::vector<KeyTerm>& key, Way way) {
  std::string out = " ORDER BY ";
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (i > 0) out += ", ";
    out += key[i].sql;
    out += Ascending(key[i], way) ? " ASC" : " DESC";
  }
  return out;
}

}  // namespace tf::dao::rs
