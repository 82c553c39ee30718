/*
 * Builds the error object that --json prints. AsksForJson scans the raw arguments so that a
 * command-line mistake can be reported as JSON too.
 */
#include "tools/tagfile/json_error.h"

#include <algorithm>

#include "tools/tagfile/status_names.h"

namespace tagfile {

Json ErrorJson(std::string_view message, std::optional<HRESULT> status) {
  Json name;
  Json code;
  if (status) {
    // A code that StatusName does not know leaves "status" null, while "code" still carries its
    // hexadecimal form.
    if (const std::string known = StatusName(*status); !known.empty()) name = known;
    code = StatusHex(*status);
  }
  return {{"status", std::move(name)}, {"code", std::move(code)}, {"message", message}};
}

void WriteJsonError(std::ostream& out, const ToolError& error) {
  // Skipped when a command has already put the failure into its own document through
  // SetInJsonDocument.
  if (!error.InJsonDocument()) WriteJsonError(out, error.what(), error.Status());
}

void WriteJsonError(std::ostream& out, std::string_view message, std::optional<HRESULT> status) {
  out << JsonText({{"error", ErrorJson(message, status)}});
  out.flush();
}

bool AsksForJson(const std::vector<std::string>& args) {
  // Only arguments before the first "--" count; a "--json" after it is an operand.
  const auto end = std::find(args.begin(), args.end(), "--");
  return std::find(args.begin(), end, "--json") != end;
}

}  // namespace tagfile
