// The command line of one subcommand: positional arguments, flags and options
// with a value ("--size S" or "--size=S"). Options shared by every subcommand
// (--json, --module, --help) are known to every parse.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tagfile {

struct OptionSpec {
  std::set<std::string> flags;          // "--tree"
  std::set<std::string> value_options;  // "--size"
};

class Arguments {
 public:
  // Throws a usage ToolError for an unknown option or a missing value.
  Arguments(const std::vector<std::string>& args, const OptionSpec& spec);
  // What a parser of its own (tagfile's) found: the positionals in order, the
  // flags given, the options' values and the values of repeatable options in
  // the order given, each named as on the command line.
  Arguments(std::vector<std::string> positionals, std::set<std::string> flags,
            std::map<std::string, std::string> values, std::map<std::string, std::vector<std::string>> lists = {})
      : positionals_(std::move(positionals)),
        flags_(std::move(flags)),
        values_(std::move(values)),
        lists_(std::move(lists)) {}

  const std::vector<std::string>& Positionals() const { return positionals_; }
  bool Has(const std::string& flag) const { return flags_.contains(flag); }
  std::optional<std::string> Value(const std::string& option) const;
  // Every value of a repeatable option, in the order given; empty when none.
  std::vector<std::string> Values(const std::string& option) const;
  // The option's value as a whole number at least `minimum`; throws a usage
  // error for any other text.
  std::optional<long long> Number(const std::string& option, long long minimum = 0) const;

 private:
  std::vector<std::string> positionals_;
  std::set<std::string> flags_;
  std::map<std::string, std::string> values_;
  std::map<std::string, std::vector<std::string>> lists_;
};

}  // namespace tagfile
