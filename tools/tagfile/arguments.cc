/*
 * Splits one subcommand's argument list in a single pass into positionals, flags and option
 * values. Each option is checked against the subcommand's spec and the shared sets below. Value,
 * Values and Number then read what the parse stored, and Number also checks the stored text as a
 * whole number.
 */
#include "tools/tagfile/arguments.h"

#include <charconv>

#include "tools/tagfile/tool_error.h"

namespace tagfile {
namespace {

// Every parse accepts these alongside the spec's own options: --json and --help take no value, and
// --module takes one.
const std::set<std::string> kCommonFlags = {"--json", "--help"};
const std::set<std::string> kCommonValues = {"--module"};

}  // namespace

Arguments::Arguments(const std::vector<std::string>& args, const OptionSpec& spec) {
  bool only_positionals = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is positional because it is shorter than two characters, and so is any text not
    // starting with "--"; "-h" alone is stored as the --help flag.
    if (only_positionals || arg.size() < 2 || !arg.starts_with("--")) {
      if (arg == "-h") {
        flags_.insert("--help");
        continue;
      }
      positionals_.push_back(arg);
      continue;
    }
    if (arg == "--") {
      only_positionals = true;
      continue;
    }
    // For "--size=8" the name is "--size" and the value is "8"; without '=' the find gives npos,
    // so substr keeps the whole argument as the name.
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    if (spec.value_options.contains(name) || kCommonValues.contains(name)) {
      if (equals != std::string::npos) {
        values_[name] = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        // The next argument becomes the value even when it starts with "--", and the loop then
        // steps past it.
        values_[name] = args[++i];
      } else {
        ThrowUsage("option " + name + " needs a value");
      }
    } else if ((spec.flags.contains(name) || kCommonFlags.contains(name)) && equals == std::string::npos) {
      flags_.insert(name);
    } else {
      ThrowUsage("unknown option " + arg);
    }
  }
}

std::optional<std::string> Arguments::Value(const std::string& option) const {
  auto found = values_.find(option);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

// Only the constructor that takes ready-made lists fills lists_; a parse from args leaves it
// empty, so this returns {} after such a parse.
std::vector<std::string> Arguments::Values(const std::string& option) const {
  auto found = lists_.find(option);
  if (found == lists_.end()) return {};
  return found->second;
}

std::optional<long long> Arguments::Number(const std::string& option, long long minimum) const {
  std::optional<std::string> text = Value(option);
  if (!text) return std::nullopt;
  long long value = 0;
  const char* end = text->data() + text->size();
  // from_chars must use up the whole text: "12" passes, but "12x", " 12", "+12" and values beyond
  // long long fail; with minimum 1, "0" is refused too.
  auto [last, error] = std::from_chars(text->data(), end, value);
  if (error != std::errc() || last != end || value < minimum) {
    ThrowUsage("option " + option + " needs a whole number of at least " + std::to_string(minimum) + ", not '" + *text +
               "'");
  }
  return value;
}

}  // namespace tagfile
