// The one writer of an array member's bounds after the fact: the Bounds rows
// of a member that an insert or a property write gives dimensions.
#pragma once

#include <span>
#include <string_view>

#include "tfplatform/com/types.h"
#include "tfplatform/dao/database.h"

namespace tfs::store {

// Writes the bounds of the Structure row `member_id` of resource
// `resource_id` into its Bounds table: dimension i (counted from 1 along
// the lists, whatever bounds the arrays they came from had) takes
// low_bounds[i - 1] and high_bounds[i - 1]. A member without Bounds rows
// gets one row per dimension; one with rows has the row of each dimension
// edited, or added when it has none, and keeps rows of further dimensions.
// The dimension column takes the low 8 bits of the number, the bound
// columns the low 16 bits of the values (read as signed 16-bit numbers).
// Each row is stored on its own: the caller makes the whole write one.
// `high_bounds` holds at least as many values as `low_bounds`. Raises as the
// engine does.
void WriteMemberBounds(tf::dao::Database& database, std::string_view resource_id, LONG member_id,
                       std::span<const LONG> low_bounds, std::span<const LONG> high_bounds);

}  // namespace tfs::store
