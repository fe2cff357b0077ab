// One command line for every Tervano program: a table of options (their
// spellings, the value they take, their help) gives a program its parsing,
// its usage line and its --help.
//
// Spelling rules, the same for every program: a name of two or more
// letters is taken with one dash or two ("-classes", "--classes"), and
// with two dashes its value may follow an '=' ("--dir=run"); a one-letter
// name may carry its value attached ("-Crun"). "--" ends the options, and
// "-" alone is an operand. --help and --version belong to every program.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tervano::command_line {

inline constexpr int EXIT_USAGE = 64;

// Wrong usage: one line, then the usage line and the pointer to --help.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An option as the user gave it: the spelling used and its values.
struct Given {
  std::string spelling;
  std::vector<std::string> values;
  const std::string& value() const { return values.front(); }
};

struct Option {
  // Every spelling, in the order --help shows them: {"-C", "--dir"}.
  std::vector<std::string> names;
  // The value's name in the help, one word per value taken ("DIR",
  // "YEAR FILE"); empty for a flag.
  std::string value = {};
  // The help, its lines separated by '\n'.
  std::string help = {};
  // Takes the option; may throw UsageError for a value it cannot take.
  std::function<void(const Given&)> take = {};
  // A missing value is reported as "option '-C' needs <missing>".
  std::string missing = "a value";
};

struct Program {
  std::string name;
  // The usage line after "Usage: NAME [options]": the operands.
  std::string operands = {};
  // The help before the list of options, and after it (the example, the
  // exit statuses).
  std::string description = {};
  std::string epilogue = {};
  std::vector<Option> options = {};
  // Takes the operands in their order; throws UsageError when they are
  // not what the program needs.
  std::function<void(std::vector<std::string>&)> take_operands = {};
  // Options that the table lacks are left among the operands, in their
  // place, instead of being refused (the desktop program's Qt options).
  bool leave_unknown_options = false;
};

// Reads the command line by the program's table. Returns the exit status
// when the program ends here: 0 after --help or --version (printed on
// standard output), 64 after wrong usage (reported on standard error);
// nothing when the program goes on.
std::optional<int> Parse(const Program& program, int argc, const char* const* argv);

std::string Usage_line(const Program& program);
std::string Help_text(const Program& program);

// "NAME: message", the usage line and the pointer to --help on standard
// error; returns 64.
int Report_usage_error(const Program& program, const std::string& message);

}  // namespace tervano::command_line
