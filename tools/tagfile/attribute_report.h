// What the props and insert commands show of the attributes they read or
// write: each identifier with its word, the value and the per-attribute error
// code the server gave, as a table for people and as JSON records
// {"id", "name", "value", "error"}.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tfplatform/com/unique_variant.h"
#include "tools/tagfile/attribute_ids.h"
#include "tools/tagfile/json_writer.h"

namespace tagfile {

struct AttributeOutcome {
  LONG id = 0;
  tf::Variant value;  // read back, or the value written
  LONG error = 0;
};

// The outcomes of `assignments` from the Errors array of a write (missing
// codes count as 0); none when the write gave no Errors array.
std::vector<AttributeOutcome> WriteOutcomes(const std::vector<AttributeAssignment>& assignments, const VARIANT& errors);

// The (AttributeIDs, Attributes) pair of a write, both from 0.
std::pair<tf::Variant, tf::Variant> AssignmentArrays(const std::vector<AttributeAssignment>& assignments);

Json AttributeOutcomesJson(const std::vector<AttributeOutcome>& outcomes);
void PrintAttributeOutcomes(std::ostream& out, const std::vector<AttributeOutcome>& outcomes);

// The element names of a write's report: {"file", "name", "status", "code",
// "attributes"} and the status line of the table.
Json WriteReportJson(const std::string& path, const std::string& name, HRESULT status,
                     const std::vector<AttributeOutcome>& outcomes);
void PrintWriteReport(std::ostream& out, HRESULT status, const std::vector<AttributeOutcome>& outcomes);

}  // namespace tagfile
