// lookup: element names to runtime names and servers through LookupVar.
#include <algorithm>

#include "tfplatform/com/unique_variant.h"
#include "tools/tagfile/commands.h"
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

struct Answer {
  std::string name;
  std::string runtime_name;
  std::string server;
  HRESULT status = S_OK;
};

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
  if (codes.size() != names.size()) throw ToolError("LookupVar handed back arrays of the wrong size");
  for (std::size_t i = 0; i < names.size(); ++i) {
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
  for (std::size_t first = 1; first < positionals.size(); first += kBatch) {
    const std::size_t last = std::min(positionals.size(), first + kBatch);
    std::vector<std::string> names(positionals.begin() + static_cast<std::ptrdiff_t>(first),
                                   positionals.begin() + static_cast<std::ptrdiff_t>(last));
    LookUpBatch(session.NameSpace(), names, answers);
  }
  session.Close();

  const Answer* first_missing = nullptr;
  for (const Answer& answer : answers) {
    if (FAILED(answer.status) && first_missing == nullptr) first_missing = &answer;
  }
  if (call.json) {
    JsonWriter json;
    json.BeginObject().Key("file").String(path).Key("entries").BeginArray();
    for (const Answer& answer : answers) {
      json.BeginObject().Key("name").String(answer.name);
      if (SUCCEEDED(answer.status)) {
        json.Key("found").Bool(true).Key("runtimeName").String(answer.runtime_name);
        json.Key("server").String(answer.server);
      } else {
        json.Key("found").Bool(false).Key("status").String(StatusName(answer.status));
        json.Key("code").String(StatusHex(answer.status));
      }
      json.EndObject();
    }
    call.out << json.EndArray().EndObject().Text();
  } else {
    TextTable table({"NAME", "RUNTIME NAME", "SERVER"});
    for (const Answer& answer : answers) {
      if (SUCCEEDED(answer.status)) {
        table.AddRow({answer.name, answer.runtime_name, answer.server});
      } else {
        table.AddRow({answer.name, "not found: " + DescribeStatus(answer.status), ""});
      }
    }
    table.Print(call.out);
  }
  if (first_missing != nullptr) {
    std::size_t missing = 0;
    for (const Answer& answer : answers) missing += FAILED(answer.status) ? 1 : 0;
    const std::string what = missing == 1 ? "not found: " + first_missing->name
                                          : std::to_string(missing) + " names not found, first " + first_missing->name;
    ThrowStatus(first_missing->status, what);
  }
  return 0;
}

}  // namespace tagfile
