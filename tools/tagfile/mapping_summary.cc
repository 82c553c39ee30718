/*
 * Formats a mapping summary as text or as JSON. Both walk one table of kind names paired with
 * pointers to ItemCounts members, so the kinds appear in the same order in both forms.
 */
#include "tools/tagfile/mapping_summary.h"

#include <utility>

namespace tagfile {
namespace {

// This order sets the output order; a kind added here appears in both forms.
constexpr std::pair<const char*, ItemCounts MappingSummary::*> kKinds[] = {
    {"resources", &MappingSummary::resources},
    {"connections", &MappingSummary::connections},
    {"symbols", &MappingSummary::symbols},
    {"blocks", &MappingSummary::blocks},
};

}  // namespace

std::string SummaryText(const MappingSummary& summary) {
  std::string text;
  for (const auto& [name, counts] : kKinds) {
    const ItemCounts& kind = summary.*counts;
    text += name;
    text += ": ";
    text += std::to_string(kind.added) + " added, ";
    text += std::to_string(kind.updated) + " updated, ";
    text += std::to_string(kind.kept) + " kept, ";
    text += std::to_string(kind.removed) + " removed\n";
  }
  // Member writes have a single count, so they come after the per-kind lines.
  text += "members written: " + std::to_string(summary.members_written) + "\n";
  return text;
}

Json SummaryJson(const MappingSummary& summary) {
  Json document = Json::object();
  for (const auto& [name, counts] : kKinds) {
    const ItemCounts& kind = summary.*counts;
    document[name] = {{"added", kind.added}, {"updated", kind.updated}, {"kept", kind.kept}, {"removed", kind.removed}};
  }
  // The JSON key is camelCase, while the text line says "members written".
  document["membersWritten"] = summary.members_written;
  return document;
}

}  // namespace tagfile
