// tfbench: measures the figures and prints them as a table or, with --json,
// as one JSON object.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "bench/engine_figures.h"
#include "bench/harness.h"
#include "bench/mapping_figures.h"
#ifdef TFBENCH_NAME_SPACE_FIGURES
#include "bench/attribute_figures.h"
#include "bench/namespace_figures.h"
#include "bench/resource_figures.h"
#endif
#include "tfplatform/dao/engine.h"

namespace {

// Printed to standard output for --help and to standard error after every argument problem; the
// default data folder is a build-time string joined into the text.
constexpr const char* kUsage =
    "usage: tfbench [--size S|M|L] [--rows LARGE[,SMALL]] [--repeat N] [--only TEXT] [--clock wall|cpu]\n"
    "               [--data DIR] [--json]\n"
    "\n"
    "Measures every figure as the median ratio of N repetitions and prints name, ratio, target\n"
    "and ok/MISS (or, with --json, one object {\"size\", \"figures\", \"targets\"}).\n"
    "  --size     tables of 10,000 and 1,000,000 rows (L, the default), 10,000 and 100,000 (M),\n"
    "             1,000 and 10,000 (S); the name-space figures use the data set of that size against\n"
    "             size S's (S against S for --size S and --rows)\n"
    "  --rows     other row counts for the large and the small table\n"
    "  --repeat   repetitions of each figure (default 3)\n"
    "  --only     only the figures whose name holds TEXT\n"
    "  --clock    what is timed: wall-clock time (the default) or the processor time of the process,\n"
    "             steadier on a busy machine but blind to waiting for the disk\n"
    "  --data     folder of the generated data files (default $TFBENCH_DATA, else " TFBENCH_DEFAULT_DATA_DIR ")\n";

// Exits with status 2, so no caller sees it return; every bad argument ends the run here.
[[noreturn]] void Usage(const std::string& problem) {
  std::fprintf(stderr, "tfbench: %s\n%s", problem.c_str(), kUsage);
  std::exit(2);
}

// Base 10; rejects empty text, any trailing characters ("10k" stops at 'k') and values of zero or
// below.
long PositiveNumber(const std::string& text, const char* option) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value <= 0) Usage(std::string(option) + " needs a positive number");
  return value;
}

// An empty `only` keeps every figure, since every name holds the empty string.
struct Options {
  bench::RunSettings settings;
  bool json = false;
  std::string only;
};

// Options are read left to right, so a later option overrides an earlier one; --data overrides
// $TFBENCH_DATA, which counts only when set and not empty.
Options Parse(int argc, char** argv) {
  Options options;
  const char* data = std::getenv("TFBENCH_DATA");
  options.settings.data_dir = data != nullptr && *data != '\0' ? data : TFBENCH_DEFAULT_DATA_DIR;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Takes the following argument and moves `i` past it, so the loop does not read a value as an
    // option; a missing value exits through Usage.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(std::string(arg) + " needs a value");
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg == "--size") {
      const std::string size = value();
      bench::RunSettings& s = options.settings;
      if (size == "S") {
        s.large_rows = 10'000;
        s.small_rows = 1'000;
      } else if (size == "M") {
        s.large_rows = 100'000;
        s.small_rows = 10'000;
      } else if (size == "L") {
        s.large_rows = 1'000'000;
        s.small_rows = 10'000;
      } else {
        Usage("unknown size " + size);
      }
      // The name-space figures' large side follows the size; their small side stays S.
      s.size = size;
      s.name_space_large = size;
    } else if (arg == "--rows") {
      const std::string rows = value();
      const std::size_t comma = rows.find(',');
      bench::RunSettings& s = options.settings;
      s.large_rows = PositiveNumber(rows.substr(0, comma), "--rows");
      // Without a comma the small table gets a tenth of the large one, raised to at least 1:
      // "--rows 20000" gives 20000 and 2000, labelled "20000/2000", and "--rows 5" gives 5 and 1.
      // A comma with nothing after it is rejected by PositiveNumber.
      s.small_rows = comma == std::string::npos ? s.large_rows / 10 : PositiveNumber(rows.substr(comma + 1), "--rows");
      if (s.small_rows < 1) s.small_rows = 1;
      s.size = std::to_string(s.large_rows) + "/" + std::to_string(s.small_rows);
      // With row counts the name-space figures fall back to S against S.
      s.name_space_large = std::string("S");
    } else if (arg == "--repeat") {
      options.settings.repeat = static_cast<int>(PositiveNumber(value(), "--repeat"));
    } else if (arg == "--clock") {
      const std::string clock = value();
      if (clock != "wall" && clock != "cpu") Usage("unknown clock " + clock);
      options.settings.clock = clock == "cpu" ? bench::Clock::kCpu : bench::Clock::kWall;
    } else if (arg == "--only") {
      options.only = value();
    } else if (arg == "--data") {
      options.settings.data_dir = value();
    } else {
      Usage("unknown option " + std::string(arg));
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  bench::UseClock(options.settings.clock);
  // The engine figures always run; the other groups are added only when built with
  // TFBENCH_NAME_SPACE_FIGURES.
  std::vector<bench::Figure> all = bench::EngineFigures();
#ifdef TFBENCH_NAME_SPACE_FIGURES
  for (bench::Figure& figure : bench::NameSpaceFigures()) all.push_back(std::move(figure));
  for (bench::Figure& figure : bench::EngineeringFigures()) all.push_back(std::move(figure));
  for (bench::Figure& figure : bench::AttributeFigures()) all.push_back(std::move(figure));
  for (bench::Figure& figure : bench::MappingFigures()) all.push_back(std::move(figure));
#endif
  std::vector<bench::Figure> figures;
  // Figures are moved out of `all`, which is not used afterwards.
  for (bench::Figure& figure : all) {
    if (figure.name.find(options.only) != std::string::npos) figures.push_back(std::move(figure));
  }
  if (figures.empty()) Usage("no figure's name holds " + options.only);

  std::vector<bench::Result> results;
  // A figure throwing NotMeasured is reported as not measured, and the run goes on. Any other
  // exception ends the run with status 1 and no report, even when earlier figures were measured.
  try {
    for (const bench::Figure& figure : figures) {
      bench::Note("measuring " + figure.name);
      try {
        results.push_back(bench::Summarize(figure, figure.measure(options.settings)));
      } catch (const bench::NotMeasured& reason) {
        bench::Note(figure.name + " not measured: " + reason.what());
        results.push_back(bench::NotMeasuredResult(figure, reason.what()));
      }
    }
    // Inside the try, so a failure while shutting down also ends with status 1.
    tf::dao::Engine::Instance().Shutdown();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tfbench: %s\n", error.what());
    return 1;
  }
  // Only the report goes to standard output; progress went to standard error through Note.
  if (options.json) {
    bench::PrintJson(options.settings, results);
  } else {
    bench::PrintTable(options.settings, results);
  }
  return 0;
}
