// export: what a tag file holds of resources, symbols and blocks, written as
// a mapping description (JSON or CSV). It reads the file through the engine
// access layer, read-only and from one state of the file, as `info` counts
// rows: no interface of the server object lists symbols or member trees.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "tfplatform/dao/dao_error.h"
#include "tfplatform/text/ascii.h"
#include "tfserver/status_codes.h"
#include "tools/mapping/csv_description_writer.h"
#include "tools/mapping/json_description_writer.h"
#include "tools/mapping/tag_file_export.h"
#include "tools/tagfile/commands.h"
#include "tools/tagfile/export_output.h"
#include "tools/tagfile/path_trouble.h"
#include "tools/tagfile/tool_error.h"

namespace tagfile {
namespace {

enum class Format { kJson, kCsv };

// --format, else the output file's extension, else JSON.
Format ChooseFormat(const std::optional<std::string>& format, const std::optional<std::string>& output) {
  if (format) {
    if (*format == "json") return Format::kJson;
    if (*format == "csv") return Format::kCsv;
    ThrowUsage("unknown format '" + *format + "' (json or csv)");
  }
  if (output && output->size() >= 4 && tf::text::EqualsIgnoringAsciiCase(output->substr(output->size() - 4), ".csv")) {
    return Format::kCsv;
  }
  return Format::kJson;
}

std::unique_ptr<mapping::DescriptionSink> MakeWriter(Format format, std::ostream& out) {
  if (format == Format::kCsv) return std::make_unique<mapping::CsvDescriptionWriter>(out);
  return std::make_unique<mapping::JsonDescriptionWriter>(out);
}

}  // namespace

int RunExport(const Invocation& call) {
  const std::string& path = FileArgument(call);
  const std::optional<std::string> output = call.args.Value("--output");
  const Format format = ChooseFormat(call.args.Value("--format"), output);
  const std::optional<std::string> resource = call.args.Value("--resource");
  // The causes in the user's words, as every command names them.
  if (const std::string trouble = PathTrouble(path); !trouble.empty()) {
    ThrowStatus(E_DATABASEERROR, "cannot open " + path + ": " + trouble);
  }
  ExportOutput target(output, call.out);
  const std::string what = "cannot export " + path;
  try {
    const std::unique_ptr<mapping::DescriptionSink> writer = MakeWriter(format, target.Stream());
    mapping::ExportTagFile(path, resource, *writer);
  } catch (const mapping::ExportError& error) {
    // As the resources collection answers a name it does not hold.
    if (error.GetKind() == mapping::ExportError::Kind::kNoSuchResource) ThrowStatus(E_INVALIDARG, error.what());
    ThrowFailure(what + ": " + error.what());
  } catch (const tf::dao::DaoError& error) {
    throw ToolError(FailureMessage(what, E_DATABASEERROR, nullptr) + ": " + error.what(), kExitFailure,
                    E_DATABASEERROR);
  } catch (const std::invalid_argument& error) {
    // An item the writer cannot write so that it reads back the same.
    ThrowFailure(what + ": " + error.what());
  }
  target.Finish();
  return 0;
}

}  // namespace tagfile
