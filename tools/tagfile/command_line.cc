/*
 * Builds tagfile's command line as a CLI11 tree from the command table and runs the one command
 * that a parse selects. Each Command becomes a subcommand, and a two-word name such as "resource
 * add" goes under a group subcommand that is created for its first word. Every level binds its
 * values into one shared Slots, so --json and --module given at any level end in the same fields.
 * After the parse, the code finds the parsed CommandParser and turns leftover words into usage
 * errors. Only then does Collect build the Arguments and the command run with an Invocation.
 */
#include "tools/tagfile/command_line.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <deque>
#include <iostream>
#include <map>
#include <memory>
#include <set>

#include "tools/tagfile/commands.h"
#include "tools/tagfile/iso_date.h"
#include "tools/tagfile/tool_error.h"

#ifndef TAGFILE_VERSION
// The build may define TAGFILE_VERSION; otherwise --version reports this default.
#define TAGFILE_VERSION "0.1.0"
#endif

namespace tagfile {
namespace {

// Option names and descriptions start at this column.
constexpr std::size_t kHelpColumn = 24;

// Shown under the usage line of the top-level help only; each command and group brings its own
// paragraph.
constexpr std::string_view kToolParagraph =
    "Reads and writes tag files through the tag-file server, as a host does:\n"
    "creates them, fills them with test data, adds and changes their resources,\n"
    "connections, symbols, data blocks and block members, rebuilds their Lookup\n"
    "Table, looks names up and browses their name space.";

// Set as the root app's footer, which make_help appends after the lists when it is not empty.
constexpr std::string_view kToolFooter =
    "Every command takes --json, --module PATH and --help, before or after its\n"
    "name; 'tagfile COMMAND --help' describes one command.\n\n"
    "Exit status: 0 success, 1 an operation failed, 2 a command-line mistake.";

// The help of one level: the usage line, the paragraph, then CLI11's lists of
// arguments, options and commands.
class HelpFormatter : public CLI::Formatter {
 public:
  // The synopsis is the text after "Usage: tagfile ", and the paragraph is the text below that
  // line.
  HelpFormatter(std::string_view synopsis, std::string_view paragraph) : synopsis_(synopsis), paragraph_(paragraph) {
    // Option names and their descriptions line up at kHelpColumn on every level, because each
    // level gets its own HelpFormatter.
    column_width(kHelpColumn);
    // Renames CLI11's "Positionals" heading so that the help lists them as "Arguments".
    label("Positionals", "Arguments");
  }

  // The name CLI11 passes is ignored, because the usage line comes from the stored synopsis
  // instead.
  std::string make_help(const CLI::App* app, std::string /*name*/, CLI::AppFormatMode mode) const override {
    std::string text = "Usage: tagfile " + synopsis_ + "\n\n" + paragraph_ + "\n";
    // Positionals come first, then the option groups, then subcommands, which is where groups and
    // commands appear, all under "Commands".
    text += make_positionals(app) + make_groups(app, mode) + make_subcommands(app, mode);
    if (!app->get_footer().empty()) text += "\n" + app->get_footer() + "\n";
    return text;
  }

 private:
  std::string synopsis_;
  std::string paragraph_;
};

// Accepts only a base-10 integer that fills the whole text and is not negative. "12x" stops at 'x'
// and so fails the end check. "-3" parses but is below 0. An empty text, or a value beyond the
// range of long long, yields an error code. Each of these cases becomes a usage error that names
// the option.
void CheckNumber(const std::string& option, const std::string& text) {
  long long value = 0;
  const char* end = text.data() + text.size();
  auto [last, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || last != end || value < 0) {
    ThrowUsage("option " + option + " needs a whole number of at least 0, not '" + text + "'");
  }
}

// The comparison is case-sensitive, so "s" is refused just like "XL".
void CheckSize(const std::string& text) {
  if (text != "S" && text != "M" && text != "L") ThrowUsage("--size must be S, M or L, not '" + text + "'");
}

// Leaves the parsing to ParseIsoDate; only a failed result matters here, and the value itself is
// discarded.
void CheckDate(const std::string& option, const std::string& text) {
  if (!ParseIsoDate(text)) {
    ThrowUsage("option " + option + " needs a date such as 2026-12-16T09:30:00, not '" + text + "'");
  }
}

// What the parse found, bound to the options that CLI11 fills.
struct Slots {
  // AddCommonOptions binds these two fields on the root, on every group and on every command, so
  // the last level at which the option appears sets them.
  bool json = false;
  std::string module_path;
  // Stable addresses for CLI11's bindings, one per declared argument.
  std::deque<std::string> words;
  // Each kPositionalList, kTextList and kWordList argument gets its own element here, and each
  // kFlag gets its own bool in flags. Collect decides by the option's count, not by the bool.
  std::deque<std::vector<std::string>> lists;
  std::deque<bool> flags;
};

// The word of a command inside its group: "add" of "resource add"; the
// whole name for a command of no group.
std::string_view OwnWord(std::string_view name) {
  // Splits at the first blank only: "resource add" gives "add", and a name without a blank is
  // returned whole.
  const std::size_t blank = name.find(' ');
  return blank == std::string_view::npos ? name : name.substr(blank + 1);
}

// The group's word of "resource add"; empty for a command of no group.
std::string_view GroupWord(std::string_view name) {
  // "resource add" gives "resource"; RunCommandLine uses an empty result to attach the command to
  // the root.
  const std::size_t blank = name.find(' ');
  return blank == std::string_view::npos ? std::string_view() : name.substr(0, blank);
}

// Replaces CLI11's default help flag so that every level answers -h and --help with the same text.
// It is called for the root, for each group and for each command, which lets these options stand
// before or after a command's name.
void AddCommonOptions(CLI::App& app, Slots& slots) {
  app.set_help_flag("-h,--help", "show this help and exit");
  app.add_flag("--json", slots.json, "write JSON to standard output instead of tables");
  app.add_option("--module", slots.module_path,
                 "load the tag-file server from this module file\n(default: the registered one, else ovtagsrv.so\n"
                 "beside tagfile)")
      ->type_name("PATH");
}

// One command's arguments declared on its CLI11 subcommand; `collect` turns
// what was given into the command's Arguments after the parse.
class CommandParser {
 public:
  // allow_extras keeps unknown words in remaining() instead of letting CLI11 fail on them, so that
  // RefuseExtras can word the error. Declaring the specs in table order also fixes the order in
  // which CLI11 fills the positionals.
  CommandParser(const Command& command, CLI::App& app, Slots& slots) : command_(command), app_(app) {
    app.formatter(std::make_shared<HelpFormatter>(command.synopsis, command.help));
    app.allow_extras();
    AddCommonOptions(app, slots);
    for (const ArgumentSpec& spec : command.arguments) Declare(spec, slots);
  }

  const Command& GetCommand() const { return command_; }
  CLI::App& App() const { return app_; }

  // Options that were not given (count 0) leave no entry at all. Positionals keep their
  // declaration order, so FILE comes first. Keys keep the dashes: "browse f.tag PLC1 --tree"
  // yields the positionals {f.tag, PLC1} and the flags {"--tree"}.
  Arguments Collect() const {
    std::vector<std::string> positionals;
    std::set<std::string> flags;
    std::map<std::string, std::string> values;
    std::map<std::string, std::vector<std::string>> lists;
    for (const Bound& bound : bound_) {
      if (bound.option->count() == 0) continue;
      const std::string name(bound.spec->name);
      switch (bound.spec->kind) {
        case ArgumentSpec::Kind::kPositional:
          positionals.push_back(*bound.word);
          break;
        case ArgumentSpec::Kind::kPositionalList:
          positionals.insert(positionals.end(), bound.list->begin(), bound.list->end());
          break;
        case ArgumentSpec::Kind::kFlag:
          flags.insert(name);
          break;
        case ArgumentSpec::Kind::kTextList:
        case ArgumentSpec::Kind::kWordList:
          // Holds every value from every occurrence, because both list kinds use
          // MultiOptionPolicy::TakeAll.
          lists[name] = *bound.list;
          break;
        // Covers kText, kNumber, kDate and kSize, each of which stores one word.
        default:
          values[name] = *bound.word;
          break;
      }
    }
    return Arguments(std::move(positionals), std::move(flags), std::move(values), std::move(lists));
  }

 private:
  // spec points into the static command table, option is owned by the CLI::App, and word or list
  // point into the Slots deques. All of them outlive the parser inside RunCommandLine.
  struct Bound {
    const ArgumentSpec* spec;
    CLI::Option* option;
    // Exactly one of word and list is set for a valued kind, and neither is set for a flag.
    std::string* word = nullptr;
    std::vector<std::string>* list = nullptr;
  };

  void Declare(const ArgumentSpec& spec, Slots& slots) {
    const std::string name(spec.name);
    const std::string help(spec.help);
    // option stays null until one of the branches below registers the argument.
    Bound bound{&spec, nullptr};
    switch (spec.kind) {
      // A positional list takes every remaining positional word, for example the NAME... of
      // lookup.
      case ArgumentSpec::Kind::kPositionalList:
        bound.list = &slots.lists.emplace_back();
        bound.option = app_.add_option(name, *bound.list, help);
        break;
      case ArgumentSpec::Kind::kTextList:
        // One value per occurrence: "--connection A B" leaves B a positional.
        bound.list = &slots.lists.emplace_back();
        bound.option = app_.add_option(name, *bound.list, help)
                           ->expected(1)
                           ->allow_extra_args(false)
                           ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        break;
      case ArgumentSpec::Kind::kWordList:
        // The words up to the next option: "--set a=1 b=2 --set c=3".
        bound.list = &slots.lists.emplace_back();
        bound.option = app_.add_option(name, *bound.list, help)
                           ->expected(1, CLI::detail::expected_max_vector_size)
                           ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        break;
      case ArgumentSpec::Kind::kFlag:
        // The flag's bool is stored but never read; Collect only tests the count.
        bound.option = app_.add_flag(name, slots.flags.emplace_back(), help);
        break;
      // A kPositional, kText, kNumber, kDate or kSize argument binds one string.
      default:
        bound.word = &slots.words.emplace_back();
        bound.option = app_.add_option(name, *bound.word, help);
        break;
    }
    // The value name appears in the help, for example "N" after --seed; it is empty for
    // positionals and flags.
    bound.option->type_name(std::string(spec.value_name));
    // The validator lambda captures the option's name so that the error names it, as in "option
    // --seed needs…". It returns an empty string to tell CLI11 that the value passed; a bad value
    // raises the Check function's usage error instead.
    if (spec.kind == ArgumentSpec::Kind::kNumber) {
      bound.option->check(CLI::Validator(
          [name](std::string& text) {
            CheckNumber(name, text);
            return std::string();
          },
          ""));
    } else if (spec.kind == ArgumentSpec::Kind::kDate) {
      bound.option->check(CLI::Validator(
          [name](std::string& text) {
            CheckDate(name, text);
            return std::string();
          },
          ""));
    } else if (spec.kind == ArgumentSpec::Kind::kSize) {
      bound.option->check(CLI::Validator(
          [](std::string& text) {
            CheckSize(text);
            return std::string();
          },
          ""));
    }
    bound_.push_back(bound);
  }

  const Command& command_;
  CLI::App& app_;
  // Kept in declaration order, which is the order that Collect walks.
  std::vector<Bound> bound_;
};

// The first word the parse did not take at this level, as a usage error.
void RefuseExtras(const std::vector<std::string>& extras, bool command_given) {
  // Only the first leftover word is reported. A word of two or more characters that starts with
  // "-" is an unknown option, with any "=value" cut off ("--foo=3" is reported as "--foo"). A lone
  // "-" counts as a plain word.
  if (extras.empty()) return;
  const std::string& first = extras.front();
  if (first.size() > 1 && first.starts_with("-")) ThrowUsage("unknown option " + first.substr(0, first.find('=')));
  // Without a chosen command or group, a plain leftover word at the root must be a misspelled
  // command.
  if (!command_given) ThrowUsage("unknown command '" + first + "' (tagfile --help lists them)");
  ThrowUsage("unexpected argument '" + first + "'");
}

std::string ToolSynopsis() { return "[--json] [--module PATH] COMMAND [ARGS...]"; }

// The subcommand that holds the commands of a group; the caller adds them.
CLI::App* AddGroup(CLI::App& app, std::string_view word, Slots& slots) {
  // A linear search in which the last match wins. A word that no CommandGroup describes still gets
  // a group, with an empty summary, the word itself as its synopsis and no paragraph.
  const CommandGroup* described = nullptr;
  for (const CommandGroup& group : AllCommandGroups()) {
    if (group.name == word) described = &group;
  }
  CLI::App* sub = app.add_subcommand(std::string(word), described ? std::string(described->summary) : "");
  sub->group("Commands");
  sub->formatter(std::make_shared<HelpFormatter>(described ? described->synopsis : word,
                                                 described ? described->help : std::string_view()));
  sub->allow_extras();
  // Allows at most one command in a group, and none, which RunCommandLine then answers with the
  // group's help.
  sub->require_subcommand(0, 1);
  AddCommonOptions(*sub, slots);
  return sub;
}

}  // namespace

// The order is fixed: build the tree, parse, find the chosen command or group, refuse leftovers,
// then Collect and run. Collect must follow the parse because it reads the counts and the Slots
// that the parse filled.
int RunCommandLine(const std::vector<std::string>& args) {
  CLI::App app("", "tagfile");
  Slots slots;
  app.formatter(std::make_shared<HelpFormatter>(ToolSynopsis(), kToolParagraph));
  app.footer(std::string(kToolFooter));
  app.allow_extras();
  // One command per run: a later word that names another command is the
  // first command's argument.
  app.require_subcommand(0, 1);
  AddCommonOptions(app, slots);
  app.set_version_flag("--version", std::string("tagfile ") + TAGFILE_VERSION, "show the version and exit");

  // A group's word is listed where its first command would be.
  std::map<std::string_view, CLI::App*> groups;
  // The parsers must live until Collect runs after the parse, because their Bound entries are what
  // Collect reads.
  std::vector<std::unique_ptr<CommandParser>> parsers;
  for (const Command& command : AllCommands()) {
    CLI::App* parent = &app;
    if (const std::string_view group_word = GroupWord(command.name); !group_word.empty()) {
      // A reference into the map, so the first command of a group creates the group and later
      // commands reuse it.
      CLI::App*& group = groups[group_word];
      if (group == nullptr) group = AddGroup(app, group_word, slots);
      parent = group;
    }
    CLI::App* sub = parent->add_subcommand(std::string(OwnWord(command.name)), std::string(command.summary));
    sub->group("Commands");
    parsers.push_back(std::make_unique<CommandParser>(command, *sub, slots));
  }

  // CLI11 takes the words last first.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::CallForVersion& version) {
    std::cout << version.what() << '\n';
    return 0;
  } catch (const CLI::ArgumentMismatch& error) {
    // CLI11 names the option first: "--module: 1 required PATH missing".
    const std::string text = error.what();
    // When the text has no ':', find returns npos and substr keeps the whole message.
    ThrowUsage("option " + text.substr(0, text.find(':')) + " needs a value");
  } catch (const CLI::ParseError& error) {
    // Any other CLI11 parse error is passed on with CLI11's own wording.
    ThrowUsage(error.what());
  }

  // require_subcommand(0, 1) lets at most one command be parsed, so at most one parser matches.
  const CommandParser* chosen = nullptr;
  for (const auto& parser : parsers) {
    if (parser->App().parsed()) chosen = parser.get();
  }
  const CLI::App* chosen_group = nullptr;
  for (const auto& [word, group] : groups) {
    if (group->parsed()) chosen_group = group;
  }
  // Leftovers at the root come first. Once a command or group was given, a stray word there is
  // reported as "unexpected argument".
  RefuseExtras(app.remaining(), chosen != nullptr || chosen_group != nullptr);
  // A group word without a command ends here. "tagfile resource ad f" reports "unknown resource
  // command 'ad'". Dash words go to RefuseExtras, and with no leftovers the group's help goes to
  // standard error with the usage exit status.
  if (chosen == nullptr && chosen_group != nullptr) {
    const std::vector<std::string> extras = chosen_group->remaining();
    if (!extras.empty() && !extras.front().starts_with("-")) {
      const std::string word = chosen_group->get_name();
      ThrowUsage("unknown " + word + " command '" + extras.front() + "' (tagfile " + word + " --help lists them)");
    }
    RefuseExtras(extras, true);
    std::cerr << chosen_group->help();
    return kExitUsage;
  }
  // No command at all: the top-level help goes to standard error with the usage exit status.
  if (chosen == nullptr) {
    std::cerr << app.help();
    return kExitUsage;
  }
  // Words left after the command's own arguments, such as a third positional for browse, become
  // "unexpected argument".
  RefuseExtras(chosen->App().remaining(), true);

  const Arguments parsed = chosen->Collect();
  const Invocation call{parsed, std::cout, slots.json, slots.module_path};
  const int status = chosen->GetCommand().run(call);
  // Flushes before returning, so that the command's output is out before the exit status is used.
  std::cout.flush();
  return status;
}

}  // namespace tagfile
