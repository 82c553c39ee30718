/*
 * Pairs the assignments of a write with the error codes the server returned, and renders read or
 * written attributes as a table or as JSON records. AssignmentArrays builds the request arrays in
 * assignment order. WriteOutcomes relies on that same order to match each code to its assignment
 * by index.
 */
#include "tools/tagfile/attribute_report.h"

#include <utility>

#include "tools/tagfile/attribute_arrays.h"
#include "tools/tagfile/status_names.h"
#include "tools/tagfile/text_table.h"
#include "tools/tagfile/variant_values.h"

namespace tagfile {

std::vector<AttributeOutcome> WriteOutcomes(const std::vector<AttributeAssignment>& assignments,
                                            const VARIANT& errors) {
  std::vector<AttributeOutcome> outcomes;
  // A call that failed before it took the attributes gives no codes.
  if (errors.vt == VT_EMPTY) return outcomes;
  // Codes are matched by position; when the array holds fewer codes than there are assignments,
  // the rest read as 0.
  const std::vector<LONG> codes = ArrayLongs(errors);
  for (std::size_t i = 0; i < assignments.size(); ++i) {
    // Each outcome holds its own copy of the written value, apart from the assignment.
    outcomes.push_back({assignments[i].id, tf::Variant(assignments[i].value), i < codes.size() ? codes[i] : 0});
  }
  return outcomes;
}

std::pair<tf::Variant, tf::Variant> AssignmentArrays(const std::vector<AttributeAssignment>& assignments) {
  AttributeArrays arrays;
  // The value is copied because Add takes its variant by value and the assignments are const.
  for (const AttributeAssignment& assignment : assignments) arrays.Add(assignment.id, tf::Variant(assignment.value));
  return arrays.Arrays();
}

Json AttributeOutcomesJson(const std::vector<AttributeOutcome>& outcomes) {
  Json listed = Json::array();
  for (const AttributeOutcome& outcome : outcomes) {
    const std::string word = AttributeWord(outcome.id);
    // An id with no word in the table writes null under "name" rather than an empty string.
    listed.push_back({{"id", outcome.id},
                      {"name", word.empty() ? Json() : Json(word)},
                      {"value", VariantJson(*outcome.value)},
                      {"error", outcome.error}});
  }
  return listed;
}

void PrintAttributeOutcomes(std::ostream& out, const std::vector<AttributeOutcome>& outcomes) {
  TextTable table({"ID", "ATTRIBUTE", "VALUE", "ERROR"});
  for (const AttributeOutcome& outcome : outcomes) {
    table.AddRow({std::to_string(outcome.id), AttributeWord(outcome.id), AttributeValueText(outcome.id, *outcome.value),
                  std::to_string(outcome.error) + " " + AttributeErrorText(outcome.error)});
  }
  table.Print(out);
}

Json WriteReportJson(const std::string& path, const std::string& name, HRESULT status,
                     const std::vector<AttributeOutcome>& outcomes) {
  // A status with no name gives null under "status", while "code" still carries its hex form.
  const std::string status_name = StatusName(status);
  return {{"file", path},
          {"name", name},
          {"status", status_name.empty() ? Json() : Json(status_name)},
          {"code", StatusHex(status)},
          {"attributes", AttributeOutcomesJson(outcomes)}};
}

void PrintWriteReport(std::ostream& out, HRESULT status, const std::vector<AttributeOutcome>& outcomes) {
  // A write that gave no codes prints only the status line.
  if (!outcomes.empty()) PrintAttributeOutcomes(out, outcomes);
  out << "status: " << DescribeStatus(status) << '\n';
}

}  // namespace tagfile
