// props: any attributes of one element through IUpdate2's GetProperties, or
// written through PutProperties with --set, the element named by its full
// element name as a host names it (FullName 1).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tfplatform/com/unique_safearray.h"
#include "tfplatform/com/unique_variant.h"
#include "tools/tagfile/attribute_ids.h"
#include "tools/tagfile/attribute_report.h"
#include "tools/tagfile/commands.h"
#include "tools/tagfile/json_error.h"
#include "tools/tagfile/json_writer.h"
#include "tools/tagfile/module_session.h"
#include "tools/tagfile/tool_error.h"
#include "tools/tagfile/variant_values.h"

namespace tagfile {
namespace {

// The identifiers as an array of 32-bit integers from 0.
tf::Variant IdArray(const std::vector<LONG>& ids) {
  tf::SafeArray array = tf::SafeArray::CreateVector(VT_I4, 0, static_cast<ULONG>(ids.size()));
  if (!array) throw std::bad_alloc();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    LONG index = static_cast<LONG>(i);
    LONG id = ids[i];
    // Each identifier is placed at its index; a failure throws with the array's status.
    ThrowIfFailed(SafeArrayPutElement(array.Get(), &index, &id), "cannot build the attribute list");
  }
  return tf::Variant(std::move(array));
}

// The identifiers given, or every one the server reads.
std::vector<LONG> WantedIds(const std::vector<std::string>& positionals) {
  std::vector<LONG> ids;
  // Positionals from the third on are attribute identifiers; when there are none, every readable
  // known identifier is used.
  for (std::size_t i = 2; i < positionals.size(); ++i) ids.push_back(ParseAttributeId(positionals[i]));
  if (ids.empty()) {
    for (const AttributeId& attribute : KnownAttributeIds()) {
      if (attribute.readable) ids.push_back(attribute.id);
    }
  }
  return ids;
}

int ReadProperties(const Invocation& call, const std::string& path, const std::string& name) {
  const std::vector<std::string>& positionals = call.args.Positionals();
  // True only when no identifier was named; this lets the loop below skip attributes the element
  // lacks.
  const bool every_readable = positionals.size() == 2;
  const std::vector<LONG> ids = WantedIds(positionals);
  ModuleSession session(call.module_path);
  session.Open(path);
  std::vector<AttributeOutcome> outcomes;
  {
    // The string and variants live in this block, so they are released before the session closes
    // the file.
    const tf::Bstr element = BstrFromUtf8(name);
    const tf::Variant wanted = IdArray(ids);
    tf::Variant no_id;
    tf::Variant values;
    tf::Variant errors;
    // no_id is an empty Variant, and 1 selects the element by its full name, as a host does.
    const HRESULT status =
        session.Update()->GetProperties(element.Get(), *no_id, 1, *wanted, values.Put(), errors.Put());
    ThrowIfFailed(status, "cannot read the attributes of " + name, session.Engineer());
    std::vector<tf::Variant> value_list = ArrayElements(*values);
    const std::vector<LONG> error_list = ArrayLongs(*errors);
    // Values and errors are matched to identifiers by position: a missing error counts as 0, and a
    // missing value leaves an empty Variant.
    for (std::size_t i = 0; i < ids.size(); ++i) {
      AttributeOutcome outcome{ids[i], tf::Variant(), i < error_list.size() ? error_list[i] : 0};
      if (i < value_list.size()) outcome.value = std::move(value_list[i]);
      // Asked for all of them, the element shows those it has.
      if (every_readable && outcome.error == ATTRIBUTE_NOT_AVAILABLE) continue;
      outcomes.push_back(std::move(outcome));
    }
  }
  session.Close();
  if (call.json) {
    call.out << JsonText({{"file", path}, {"name", name}, {"attributes", AttributeOutcomesJson(outcomes)}});
  } else {
    PrintAttributeOutcomes(call.out, outcomes);
  }
  return 0;
}

int WriteProperties(const Invocation& call, const std::string& path, const std::string& name,
                    const std::vector<std::string>& sets) {
  std::vector<AttributeAssignment> assignments;
  for (const std::string& set : sets) assignments.push_back(ParseAttributeAssignment(set));
  ModuleSession session(call.module_path);
  session.Open(path);
  std::vector<AttributeOutcome> outcomes;
  HRESULT status = S_OK;
  // A failing PutProperties is held rather than thrown, so the file is still closed and the
  // outcomes are reported before the failure is rethrown at the end.
  std::optional<ToolError> failure;
  {
    const tf::Bstr element = BstrFromUtf8(name);
    auto [ids, values] = AssignmentArrays(assignments);
    tf::Variant no_id;
    tf::Variant errors;
    status = session.Update()->PutProperties(element.Get(), *no_id, 1, *ids, *values, errors.Put());
    if (FAILED(status)) failure = StatusError(status, "cannot write the attributes of " + name, session.Engineer());
    // Outcomes are built even when the call failed, from whatever errors array it returned.
    outcomes = WriteOutcomes(assignments, *errors);
  }
  // A failing close throws here, before any report is printed.
  session.CloseAfterWriting(path);
  if (call.json) {
    Json document = WriteReportJson(path, name, status, outcomes);
    if (failure) {
      // With --json the failure goes into the document's error field, so the output stays one JSON
      // document.
      document["error"] = ErrorJson(failure->what(), failure->Status());
      failure->SetInJsonDocument();
    }
    call.out << JsonText(document);
  } else {
    PrintWriteReport(call.out, status, outcomes);
  }
  if (failure) throw *failure;
  return 0;
}

}  // namespace

int RunProps(const Invocation& call) {
  const std::string& path = FileArgument(call, 2, SIZE_MAX);
  const std::string& name = call.args.Positionals()[1];
  const std::vector<std::string> sets = call.args.Values("--set");
  // Without --set the command reads.
  if (sets.empty()) return ReadProperties(call, path, name);
  // Identifiers after the element name are accepted only when reading.
  if (call.args.Positionals().size() > 2) ThrowUsage("give identifiers to read or --set to write, not both");
  return WriteProperties(call, path, name, sets);
}

}  // namespace tagfile
