/*
 * Turns a program's option table into parsing, a usage line and help text. Parse lets
 * Read_arguments walk the arguments once; Find matches each against the table, and the option's
 * own take callback stores the values at once, in command-line order. Operands are collected on
 * the way and handed over after the last option. A UsageError from the walk or a callback ends in
 * Parse, which reports it and returns the exit status. Help_text lays out the same table, with the
 * built-in --help and --version added at the end.
 */
#include "option_table.h"

#include <algorithm>
#include <cstdio>

#include "version.h"

namespace tervano::command_line {

namespace {

// The name without its dashes: "dir" of "--dir" and of "-dir".
std::string_view Bare(std::string_view spelling) {
  // At most two dashes go, so "---dir" keeps one and does not equal "dir".
  for (int dash = 0; dash < 2 && spelling.starts_with('-'); ++dash) spelling.remove_prefix(1);
  return spelling;
}

bool Of_several_letters(std::string_view spelling) { return Bare(spelling).size() >= 2; }

// Values are counted by the spaces in the help name: "DIR" and "classic|fast" take one, "YEAR
// FILE" two. Only an option with exactly one value may have it attached.
bool Takes_one_value(const Option& option) {
  return !option.value.empty() && option.value.find(' ') == std::string::npos;
}

int Values_taken(const Option& option) {
  if (option.value.empty()) return 0;
  return 1 + static_cast<int>(std::count(option.value.begin(), option.value.end(), ' '));
}

// True when the argument spells this name: exactly, or a name of several
// letters with the other number of dashes.
bool Spells(std::string_view argument, std::string_view name) {
  if (argument == name) return true;
  // One-letter names must match exactly, so "--C" does not spell "-C".
  return Of_several_letters(name) && argument.starts_with('-') && !argument.starts_with("---") &&
         Bare(argument) == Bare(name);
}

// The first match in table order wins. The pointer leads into the table, which must stay unchanged
// while it is used.
const Option* Named(const std::vector<Option>& options, std::string_view argument) {
  for (const Option& option : options)
    for (const std::string& name : option.names)
      if (Spells(argument, name)) return &option;
  return nullptr;
}

// An option that the argument names, and the value attached to it
// ("--dir=run", "-Crun"), if any.
struct Found {
  const Option* option = nullptr;
  std::optional<std::string> attached;
};

Found Find(const std::vector<Option>& options, std::string_view argument) {
  // The whole argument is tried as a name first, so "-classes" is that option where the table has
  // it, not "-c" with "lasses" attached.
  if (const Option* option = Named(options, argument)) return {option, std::nullopt};
  if (const auto equals = argument.find('=');
      argument.starts_with("--") && equals != std::string_view::npos) {
    // The split is at the first '=': "--dir=a=b" gives "a=b", and "--dir=" gives an empty value
    // that still counts as given.
    const Option* option = Named(options, argument.substr(0, equals));
    if (option && Takes_one_value(*option))
      return {option, std::string(argument.substr(equals + 1))};
  }
  // A flag takes no attached text, so "-qx" is not read as "-q" and comes back as not found.
  if (argument.size() > 2 && argument[1] != '-') {
    const Option* option = Named(options, argument.substr(0, 2));
    if (option && Takes_one_value(*option)) return {option, std::string(argument.substr(2))};
  }
  return {};
}

// These two have no take callback: Read_arguments returns their address before any callback would
// run, and Parse tells them apart by that address.
const Option HELP{{"--help"}, "", "show this help and exit", {}};
const Option VERSION{{"--version"}, "", "show the version and exit", {}};

bool Short_first(const Option& option) {
  return !option.names.empty() && !Of_several_letters(option.names.front());
}

// "-C, --dir DIR"; with `indent`, a first name of two dashes stands where
// those after a short name stand.
std::string Joined_names(const Option& option, bool indent) {
  // The four spaces are as wide as "-C, ", so "--large" lines up under "--dir". The start position
  // lets the loop leave out the comma before the first name even after the indent.
  std::string text = indent && option.names.front().starts_with("--") ? "    " : "";
  const std::size_t start = text.size();
  for (const std::string& name : option.names) text += (text.size() == start ? "" : ", ") + name;
  if (!option.value.empty()) text += " " + option.value;
  return text;
}

void Append_option_help(std::string& text, const Option& option, bool indent, std::size_t column) {
  std::string left = "  " + Joined_names(option, indent);
  // Names that leave no room for one space before the column get a line of their own, and the help
  // starts below them.
  if (left.size() + 1 > column) {
    text += left + "\n";
    left.clear();
  }
  left.resize(column, ' ');
  std::size_t start = 0;
  // The <= gives an empty help text one pass, so its names are still printed.
  while (start <= option.help.size()) {
    const std::size_t end = std::min(option.help.find('\n', start), option.help.size());
    text += left + option.help.substr(start, end - start) + "\n";
    left.assign(column, ' ');
    start = end + 1;
  }
}

// Where the help of every option starts: after the longest names, within
// reason.
std::size_t Help_column(const std::vector<const Option*>& options, bool indent) {
  constexpr std::size_t WIDEST = 26;
  std::size_t column = 0;
  for (const Option* option : options) {
    const std::size_t width = 2 + Joined_names(*option, indent).size() + 2;
    // Wider names do not push the column out for the others; Append_option_help breaks the line
    // after them where needed.
    if (width <= WIDEST) column = std::max(column, width);
  }
  return column == 0 ? WIDEST : column;
}

// Reads the arguments in their order; the operands (and the options left
// unknown) go to `rest`. Returns the option that ends the program here
// (--help, --version), if any.
const Option* Read_arguments(const Program& program, int argc, const char* const* argv,
                             std::vector<std::string>& rest) {
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (options_ended || argument == "-" || !argument.starts_with('-')) {
      rest.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    // Tested before the program's own table, so a table cannot redefine these names. Options to
    // the left have already been taken; arguments to the right are not looked at.
    if (Spells(argument, HELP.names[0])) return &HELP;
    if (Spells(argument, VERSION.names[0])) return &VERSION;
    const Found found = Find(program.options, argument);
    if (found.option == nullptr) {
      if (!program.leave_unknown_options)
        throw UsageError("unknown option '" + std::string(argument) + "'");
      rest.emplace_back(argument);
      continue;
    }
    Given given{std::string(argument), {}};
    if (found.attached) {
      // Cuts the value, and the '=' after a two-dash name, from the spelling: "--dir=run" leaves 9
      // - 3 - 1 = 5 characters, "-Crun" leaves 5 - 3 = 2.
      given.spelling = argument.substr(
          0, argument.size() - found.attached->size() - (argument.starts_with("--") ? 1 : 0));
      given.values.push_back(*found.attached);
    } else {
      const int count = Values_taken(*found.option);
      if (argc - 1 - i < count)
        throw UsageError("option '" + given.spelling + "' needs " + found.option->missing);
      // The next arguments are taken whatever they look like, so "-1" or "--help" can be a value
      // here.
      for (int v = 0; v < count; ++v) given.values.emplace_back(argv[++i]);
    }
    // Every option in the table needs a take callback: calling an empty std::function throws an
    // exception that Parse does not catch.
    found.option->take(given);
  }
  return nullptr;
}

}  // namespace

std::optional<int> Parse(const Program& program, int argc, const char* const* argv) {
  try {
    std::vector<std::string> rest;
    if (const Option* ending = Read_arguments(program, argc, argv, rest)) {
      if (ending == &HELP)
        std::fputs(Help_text(program).c_str(), stdout);
      else
        Print_version(program.name.c_str());
      return 0;
    }
    // Without a take_operands callback, any operand is wrong usage.
    if (program.take_operands) {
      program.take_operands(rest);
    } else if (!rest.empty()) {
      throw UsageError("unexpected argument '" + rest.front() + "'");
    }
  } catch (const UsageError& error) {
    return Report_usage_error(program, error.what());
  }
  return std::nullopt;
}

std::string Usage_line(const Program& program) {
  std::string line = "Usage: " + program.name + " [options]";
  if (!program.operands.empty()) line += " " + program.operands;
  return line + "\n";
}

std::string Help_text(const Program& program) {
  std::vector<const Option*> listed;
  for (const Option& option : program.options) listed.push_back(&option);
  listed.push_back(&HELP);
  listed.push_back(&VERSION);
  std::string text = Usage_line(program);
  // The description must bring its own final newline, or the blank line before "Options:" is lost.
  if (!program.description.empty()) text += program.description;
  text += "\nOptions:\n";
  const bool indent = std::any_of(listed.begin(), listed.end(),
                                  [](const Option* option) { return Short_first(*option); });
  const std::size_t column = Help_column(listed, indent);
  for (const Option* option : listed) Append_option_help(text, *option, indent, column);
  if (!program.epilogue.empty()) text += "\n" + program.epilogue;
  return text;
}

int Report_usage_error(const Program& program, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n%sTry '%s --help' for more information.\n", program.name.c_str(),
               message.c_str(), Usage_line(program).c_str(), program.name.c_str());
  return EXIT_USAGE;
}

}  // namespace tervano::command_line
