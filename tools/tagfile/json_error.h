// A failure as --json reports it: {"error": {"status", "code", "message"}} on
// standard output, beside the one-line message on standard error.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tfplatform/com/types.h"
#include "tools/tagfile/json_writer.h"
#include "tools/tagfile/tool_error.h"

namespace tagfile {

// The error object: the status code's name and its hexadecimal form (both
// null for a failure without a status code, the name null for a code without
// one) and the message, the exact text of the one-line message.
Json ErrorJson(std::string_view message, std::optional<HRESULT> status);

// Writes {"error": ...} to `out` unless the command's document already holds
// the failure.
void WriteJsonError(std::ostream& out, const ToolError& error);
void WriteJsonError(std::ostream& out, std::string_view message, std::optional<HRESULT> status);

// Whether the command line asks for --json (before a "--" that ends the
// options); looked at apart from the parsing, so that a command-line mistake
// is reported as JSON too.
bool AsksForJson(const std::vector<std::string>& args);

}  // namespace tagfile
