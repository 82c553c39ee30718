// map: one mapping run from a JSON or CSV description, in one batch of the
// server object, so that the tag file holds either the whole run or nothing
// of it: an input that turns out invalid halfway, a failing call, a full
// disk or a killed process leave it as it was.
#include <chrono>
#include <ctime>
#include <fstream>
#include <string>

#include "tfplatform/com/date.h"
#include "tfserver/batch.h"
#include "tools/mapping/csv_description_reader.h"
#include "tools/mapping/input_error.h"
#include "tools/mapping/json_description_reader.h"
#include "tools/tagfile/commands.h"
#include "tools/tagfile/json_writer.h"
#include "tools/tagfile/mapping_run.h"
#include "tools/tagfile/mapping_summary.h"
#include "tools/tagfile/module_session.h"
#include "tools/tagfile/plain_text.h"
#include "tools/tagfile/prior_tag_file.h"
#include "tools/tagfile/progress_display.h"
#include "tools/tagfile/tool_error.h"

namespace tagfile {
namespace {

enum class InputFormat { kJson, kCsv };

InputFormat FormatOf(const Arguments& args, const std::string& input) {
  const std::optional<std::string> given = args.Value("--format");
  if (given) {
    if (*given == "json") return InputFormat::kJson;
    if (*given == "csv") return InputFormat::kCsv;
    ThrowUsage("option --format takes json or csv, not '" + *given + "'");
  }
  return input.ends_with(".csv") || input.ends_with(".CSV") ? InputFormat::kCsv : InputFormat::kJson;
}

// Now, to the millisecond: the run tells the symbols it wrote by this stamp.
DATE RunStamp() {
  const auto now = std::chrono::system_clock::now();
  const auto since_epoch = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
  const std::time_t seconds = static_cast<std::time_t>(since_epoch.count() / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  DATE date = 0;
  if (!tf::DateFromLocalTime(local, date)) ThrowFailure("the clock gives a time no tag file can hold");
  return date + static_cast<double>(since_epoch.count() % 1000) / 86'400'000.0;
}

// Hands every item on and moves the progress bar by how far the input has
// been read.
class ProgressSink final : public mapping::DescriptionSink {
 public:
  ProgressSink(mapping::DescriptionSink& next, std::istream& input, std::streamoff size, ProgressDisplay* display)
      : next_(next), input_(input), size_(size), display_(display) {}

  void OnResource(const mapping::ResourceDescription& resource, const mapping::InputPlace& place) override {
    next_.OnResource(resource, place);
    Moved();
  }
  void OnSymbol(const mapping::SymbolDescription& symbol, const mapping::InputPlace& place) override {
    next_.OnSymbol(symbol, place);
    Moved();
  }
  void OnBlock(const mapping::BlockDescription& block, const mapping::InputPlace& place) override {
    next_.OnBlock(block, place);
    Moved();
  }
  void OnEnd() override { next_.OnEnd(); }

 private:
  void Moved() {
    if (display_ == nullptr || size_ <= 0 || ++items_ % 512 != 0) return;
    const std::streamoff at = input_.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    if (at >= 0) display_->Set(static_cast<double>(at) / static_cast<double>(size_));
  }

  mapping::DescriptionSink& next_;
  std::istream& input_;
  std::streamoff size_;
  ProgressDisplay* display_;
  long items_ = 0;
};

// The server object's batch: abandoned when the run does not reach its end.
// Without one (`use` false) every call commits on its own.
class Batch {
 public:
  Batch(ITFEngineer2* server, bool use) : server_(server) {
    if (!use) return;
    ThrowIfFailed(server->QueryInterface(IID_ITFBatch, batch_.PutVoid()), "the module offers no batch of many calls",
                  server);
    ThrowIfFailed(batch_->Begin(), "cannot begin the run's batch", server);
    open_ = true;
  }
  ~Batch() {
    if (open_) batch_->Abandon();
  }
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  void Commit() {
    if (!batch_) return;
    open_ = false;
    ThrowIfFailed(batch_->Commit(), "cannot commit the run: the tag file is as it was before it", server_);
  }
  void Abandon() {
    if (!batch_) return;
    open_ = false;
    ThrowIfFailed(batch_->Abandon(), "cannot abandon the run", server_);
  }

 private:
  ITFEngineer2* server_;
  tf::ComPtr<ITFBatch> batch_;
  bool open_ = false;
};

}  // namespace

int RunMap(const Invocation& call) {
  const std::string path = FileArgument(call, 2, 2);
  const std::string input_path = call.args.Positionals()[1];
  const InputFormat format = FormatOf(call.args, input_path);
  const bool dry_run = call.args.Has("--dry-run");
  const bool batch_wanted = !call.args.Has("--no-batch");
  if (dry_run && !batch_wanted) ThrowUsage("--dry-run needs the batch: it cannot go with --no-batch");
  std::ifstream input(input_path, std::ios::binary);
  if (!input) ThrowFailure("cannot read " + input_path);
  input.seekg(0, std::ios::end);
  const std::streamoff size = input.tellg();
  input.seekg(0, std::ios::beg);

  ModuleSession session(call.module_path);
  session.Open(path);
  MappingSummary summary;
  {
    PriorTagFile prior(path);
    Batch batch(session.Engineer(), batch_wanted);
    MappingRun run(session.Engineer(), session.Update(), prior, RunStamp());
    {
      ProgressDisplay display(dry_run ? "trying the mapping run" : "mapping");
      ProgressSink sink(run, input, size, &display);
      run.Start();
      try {
        if (format == InputFormat::kJson) {
          mapping::ReadJsonDescription(input, input_path, sink);
        } else {
          mapping::ReadCsvDescription(input, input_path, sink);
        }
      } catch (const mapping::InputError& error) {
        // Without the batch, every call before the fault has committed.
        throw ToolError(error.what() + std::string(batch_wanted ? " (nothing was written)"
                                                                : " (what was written before it stays: --no-batch)"));
      }
    }
    summary = run.Summary();
    if (dry_run) {
      batch.Abandon();
    } else {
      batch.Commit();
    }
  }
  session.CloseAfterWriting(path);
  if (call.json) {
    Json document = Json::object();
    document["file"] = path;
    document["input"] = input_path;
    document["dryRun"] = dry_run;
    document["summary"] = SummaryJson(summary);
    call.out << JsonText(document);
  } else {
    call.out << (dry_run ? "would change " : "mapped ") << PlainText(input_path) << " into " << PlainText(path) << "\n"
             << SummaryText(summary);
  }
  return 0;
}

}  // namespace tagfile
