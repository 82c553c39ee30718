// lookup: element names to runtime names and servers through LookupVar.
#include <algorithm>
#include <optional>

#include "tfplatform/com/unique_variant.h"
#include "tools/tagfile/commands.h"
#include "tools/tagfile/json_error.h"
#include "tools/tagfile/json_writer.h"
#include "tools/tagfile/module_session.h"
#include "tools/tagfile/status_names.h"
#include "tools/tagfile/text_table.h"
#include "tools/tagfile/tool_error.h"
#include "tools/tagfile/variant_values.h"

namespace tagfile {
namespace {

// LookupVar indexes its arrays with 16-bit indexes; larger lists go in
// batches of this many names.
constexpr std::size_t kBatch = 10000;

// One answer per name looked up, kept in input order; runtime_name and server are filled only when
// status succeeded.
struct Answer {
  std::string name;
  std::string runtime_name;
  std::string server;
  HRESULT status = S_OK;
};

// Sends the names to LookupVar as one string array and reads back three parallel arrays. One
// Answer is appended per name, so successive batches keep the order of the command line.
void LookUpBatch(INSInfo2* name_space, const std::vector<std::string>& names, std::vector<Answer>& answers) {
  tf::Variant element_names = StringArrayVariant(names);
  tf::Variant servers;
  tf::Variant runtime_names;
  tf::Variant errors;
  tf::Variant no_id;
  const HRESULT status =
      name_space->LookupVar(*element_names, *no_id, 1, servers.Put(), runtime_names.Put(), errors.Put());
  ThrowIfFailed(status, "cannot look the names up", name_space);
  const std::vector<std::string> server_texts = ArrayTexts(*servers);
  const std::vector<std::string> runtime_texts = ArrayTexts(*runtime_names);
  const std::vector<LONG> codes = ArrayLongs(*errors);
  // Only the error-code array must match the name count. Shorter text arrays simply leave the
  // names past their end with empty texts.
  if (codes.size() != names.size()) throw ToolError("LookupVar handed back arrays of the wrong size");
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The per-name code from the errors array becomes the status that decides found or not found.
    Answer answer{names[i], {}, {}, codes[i]};
    if (SUCCEEDED(answer.status)) {
      if (i < runtime_texts.size()) answer.runtime_name = runtime_texts[i];
      if (i < server_texts.size()) answer.server = server_texts[i];
    }
    answers.push_back(std::move(answer));
  }
}

}  // namespace

int RunLookup(const Invocation& call) {
  const std::string& path = FileArgument(call, 2, static_cast<std::size_t>(-1));
  const auto& positionals = call.args.Positionals();
  ModuleSession session(call.module_path);
  session.Open(path);

  std::vector<Answer> answers;
  // Positional 0 is the file, and every later one is a name. With 25001 positionals the batches
  // cover indexes 1–10000, 10001–20000 and 20001–25000.
  for (std::size_t first = 1; first < positionals.size(); first += kBatch) {
    const std::size_t last = std::min(positionals.size(), first + kBatch);
    std::vector<std::string> names(positionals.begin() + static_cast<std::ptrdiff_t>(first),
                                   positionals.begin() + static_cast<std::ptrdiff_t>(last));
    LookUpBatch(session.NameSpace(), names, answers);
  }
  // The session is closed before any output, and a lookup failure is thrown only after the output.
  session.Close();

  // The failure names the first name not found and how many were not.
  const auto not_found = [](const Answer& answer) { return FAILED(answer.status); };
  std::optional<ToolError> failure;
  const auto missing = std::count_if(answers.begin(), answers.end(), not_found);
  if (const auto first = std::find_if(answers.begin(), answers.end(), not_found); first != answers.end()) {
    // With three names missing, the message reads "3 names not found, first X", and it carries X's
    // status code.
    const std::string what =
        missing == 1 ? "not found: " + first->name : std::to_string(missing) + " names not found, first " + first->name;
    failure = StatusError(first->status, what);
  }
  if (call.json) {
    Json entries = Json::array();
    for (const Answer& answer : answers) {
      Json entry = {{"name", answer.name}, {"found", SUCCEEDED(answer.status)}};
      if (SUCCEEDED(answer.status)) {
        entry["runtimeName"] = answer.runtime_name;
        entry["server"] = answer.server;
      } else {
        entry["status"] = StatusName(answer.status);
        entry["code"] = StatusHex(answer.status);
      }
      entries.push_back(std::move(entry));
    }
    Json document = {{"file", path}, {"entries", std::move(entries)}};
    // The answers and the failure in one document.
    if (failure) {
      document["error"] = ErrorJson(failure->what(), failure->Status());
      // Marked so that main does not write a second error object after this document.
      failure->SetInJsonDocument();
    }
    call.out << JsonText(document);
  } else {
    TextTable table({"NAME", "RUNTIME NAME", "SERVER"});
    for (const Answer& answer : answers) {
      if (SUCCEEDED(answer.status)) {
        table.AddRow({answer.name, answer.runtime_name, answer.server});
      } else {
        // Names not found stay in the table, with their status in the runtime-name column and an
        // empty server column.
        table.AddRow({answer.name, "not found: " + DescribeStatus(answer.status), ""});
      }
    }
    table.Print(call.out);
  }
  // Thrown only after every answer is printed, so the exit status shows the failure while the
  // output stays complete.
  if (failure) throw *failure;
  return 0;
}

}  // namespace tagfile
