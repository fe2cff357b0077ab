// The option table's parsing and help: every spelling of an option reaches
// the same option, values come attached or after it, and the help lists
// what the table holds.

#include "option_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "option_values.h"
#include "shared_options.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

using command_line::Given;
using command_line::Option;
using command_line::Program;

// A program with an option of each kind; what it took, in order.
struct Recorder {
  // Filled by the actions that Recording() makes, in the order the parser runs them, so a test can
  // compare order as well as content.
  std::vector<std::string> taken;  // "spelling=value,value" per option taken
  std::vector<std::string> operands;

  // The action keeps a pointer to this Recorder, so an option made here must not be used after the
  // Recorder is gone or from a copy of it. The entry holds the spelling the parser reports: "-dir
  // run" is recorded as "-dir=run", while "-Crun" becomes "-C=run".
  Option Recording(std::vector<std::string> names, std::string value) {
    return {std::move(names), std::move(value), "help", [this](const Given& given) {
              std::string entry = given.spelling + "=";
              // A comma goes before each value but the first, so -5 and 10 give "-years=-5,10". A
              // flag and an empty value both leave nothing after the equals sign.
              for (std::size_t v = 0; v < given.values.size(); ++v)
                entry += (v ? "," : "") + given.values[v];
              taken.push_back(entry);
            }};
  }

  // The value name also sets how many values an option takes: "START END" means two, an empty name
  // makes a flag. "-o" and "-o2" stand side by side because a one-letter name may have its value
  // attached, and "-o2" must still be read as its own option rather than as "-o" with the value 2.
  Program Table(bool leave_unknown = false) {
    return {.name = "tool",
            .operands = "FILE...",
            .options = {Recording({"-C", "--dir"}, "DIR"), Recording({"-cover"}, "FILE"),
                        Recording({"-years"}, "START END"), Recording({"--large"}, ""),
                        Recording({"-o"}, "FILE"), Recording({"-o2"}, "FILE")},
            .take_operands = [this](std::vector<std::string>& rest) { operands = rest; },
            .leave_unknown_options = leave_unknown};
  }

  // Gives what the command line parser returns: no value when the program may go on, otherwise the
  // status to exit with, 0 after help or version and 64 after wrong usage.
  std::optional<int> Parse(std::vector<std::string> arguments, bool leave_unknown = false) {
    // The program name must go in before the pointers are collected: they point into these
    // strings, and an insertion afterwards would invalidate them.
    arguments.insert(arguments.begin(), "tool");
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    return command_line::Parse(Table(leave_unknown), static_cast<int>(argv.size()), argv.data());
  }
};

class OptionTableTest : public TempDirTest {};

TEST_F(OptionTableTest, EverySpellingReachesItsOption) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> taken;
    std::vector<std::string> operands;
  };
  const Case cases[] = {
      {{"-C", "run"}, {"-C=run"}, {}},
      {{"--dir", "run"}, {"--dir=run"}, {}},
      {{"-dir", "run"}, {"-dir=run"}, {}},  // a long name with one dash
      {{"--dir=run"}, {"--dir=run"}, {}},
      {{"--dir="}, {"--dir="}, {}},
      {{"-Crun"}, {"-C=run"}, {}},                      // a one-letter name with its value attached
      {{"--cover", "lc.tif"}, {"--cover=lc.tif"}, {}},  // a GDAL-like name with two dashes
      {{"--cover=lc.tif"}, {"--cover=lc.tif"}, {}},
      {{"-large", "a"}, {"-large="}, {"a"}},
      {{"-years", "-5", "10", "x"}, {"-years=-5,10"}, {"x"}},  // values may start with a dash
      {{"-o2", "b.reg", "-o", "a.reg"}, {"-o2=b.reg", "-o=a.reg"}, {}},
      {{"-C", "a", "-C", "b"}, {"-C=a", "-C=b"}, {}},
      {{"a", "-", "--", "-C", "b"}, {}, {"a", "-", "-C", "b"}},  // "--" ends the options
  };
  for (const Case& c : cases) {
    // A new Recorder for each case keeps entries of an earlier case out of the comparison.
    Recorder recorder;
    EXPECT_EQ(recorder.Parse(c.arguments), std::nullopt) << c.arguments[0];
    EXPECT_EQ(recorder.taken, c.taken) << c.arguments[0];
    EXPECT_EQ(recorder.operands, c.operands) << c.arguments[0];
  }
}

TEST_F(OptionTableTest, WrongUsageIsOneLineWithTheUsageAndThePointerToHelp) {
  struct Case {
    std::vector<std::string> arguments;
    std::string first_line;
  };
  const Case cases[] = {
      {{"-x"}, "tool: unknown option '-x'"},
      {{"--C", "run"}, "tool: unknown option '--C'"},  // a one-letter name takes one dash
      {{"---dir", "run"}, "tool: unknown option '---dir'"},
      {{"--large=yes"}, "tool: unknown option '--large=yes'"},  // a flag takes no value
      {{"-Lx"}, "tool: unknown option '-Lx'"},
      {{"-C"}, "tool: option '-C' needs a value"},
      {{"-years", "2000"}, "tool: option '-years' needs a value"},
  };
  for (const Case& c : cases) {
    Recorder recorder;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(recorder.Parse(c.arguments), 64) << c.first_line;
    // The whole of standard error is compared, so a second complaint or a missing usage line fails
    // the test too.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              c.first_line +
                  "\nUsage: tool [options] FILE...\nTry 'tool --help' for more information.\n");
    // An option short of values must not run its action with those it has: "-years 2000" supplies
    // one of two and records nothing.
    EXPECT_TRUE(recorder.taken.empty()) << c.first_line;
  }
}

TEST_F(OptionTableTest, UnknownOptionsStayInPlaceWhenLeftToAnotherReader) {
  Recorder recorder;
  // The parser cannot tell that "offscreen" belongs to "-platform", so both must come through as
  // operands in their original order, with only "--dir run" taken out from between them.
  EXPECT_EQ(
      recorder.Parse({"-platform", "offscreen", "--dir", "run", "a", "--frobnicate", "b"}, true),
      std::nullopt);
  EXPECT_EQ(recorder.taken, std::vector<std::string>{"--dir=run"});
  EXPECT_EQ(recorder.operands,
            (std::vector<std::string>{"-platform", "offscreen", "a", "--frobnicate", "b"}));
}

TEST_F(OptionTableTest, HelpAndVersionEndTheProgramBeforeTheOperandsAreChecked) {
  for (const std::string option : {"--help", "-help", "--version", "-version"}) {
    Recorder recorder;
    ::testing::internal::CaptureStdout();
    // The unknown "-x" after the option would end in status 64 if it were reached; 0 shows that
    // parsing stopped at help or version.
    EXPECT_EQ(recorder.Parse({"-C", "run", option, "-x"}), 0) << option;
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(recorder.operands.empty()) << option;
    EXPECT_NE(out.find(option.ends_with("help") ? "Usage: tool [options] FILE...\n"
                                                : "tool (The Tervano model) file version "),
              std::string::npos)
        << out;
  }
}

TEST_F(OptionTableTest, HelpListsEveryOptionWithItsValueAndAlignsItsLines) {
  Program program{.name = "tool",
                  .operands = "FILE",
                  .description = "Does one thing.\n",
                  .epilogue = "Example:\n  tool -C run a\n",
                  .options = {{{"-C", "--dir"}, "DIR", "change into DIR\nfirst"},
                              {{"--large"}, "", "large areas"},
                              {{"-outside_regions"}, "nodata|refuse", "what to do"}}};
  // Descriptions start at column 17, two blanks after "  -C, --dir DIR", the longest entry that
  // shares its line with its text. The longer "-outside_regions" entry does not widen the column
  // but puts its text on the next line. Names with two dashes are indented by six, so that they
  // line up with "--dir" after "-C, ".
  EXPECT_EQ(command_line::Help_text(program),
            "Usage: tool [options] FILE\n"
            "Does one thing.\n"
            "\n"
            "Options:\n"
            "  -C, --dir DIR  change into DIR\n"
            "                 first\n"
            "      --large    large areas\n"
            "  -outside_regions nodata|refuse\n"
            "                 what to do\n"
            "      --help     show this help and exit\n"
            "      --version  show the version and exit\n"
            "\n"
            "Example:\n"
            "  tool -C run a\n");
}

TEST_F(OptionTableTest, ValuesOutsideTheirRangeNameTheOptionAsSpelled) {
  struct Case {
    std::string text;
    std::string message;  // empty: taken
  };
  // Both bounds belong to the range, as 1 is taken. "nan" needs its own case because every ordered
  // comparison with it is false, so a plain test for below 0 or above 1 would let it pass.
  const Case numbers[] = {
      {"0.5", ""},
      {"1", ""},
      {"1.5", "option --k takes a number from 0 to 1, not '1.5'"},
      {"nan", "option --k takes a number from 0 to 1, not 'nan'"},
      {"-inf", "option --k takes a number from 0 to 1, not '-inf'"},
      {"0.5x", "option --k takes a number from 0 to 1, not '0.5x'"},
      {"", "option --k takes a number from 0 to 1, not ''"},
  };
  for (const Case& c : numbers) {
    try {
      const double value = command_line::Number({"--k", {c.text}}, 0, 1);
      // Reached only when the text was accepted, so a case that expects a message fails here if
      // nothing is thrown.
      EXPECT_EQ(c.message, "") << c.text;
      EXPECT_EQ(value, std::stod(c.text));
    } catch (const command_line::UsageError& error) {
      EXPECT_EQ(error.what(), c.message) << c.text;
    }
  }
  // "2.0" is refused for its form although its value is whole and in range. The last number has 20
  // digits, more than a long long can hold, and must get the same message as any other number out
  // of range.
  const Case integers[] = {
      {"64", ""},
      {"65", "option -n takes a whole number from 1 to 64, not '65'"},
      {"2.0", "option -n takes a whole number from 1 to 64, not '2.0'"},
      {"99999999999999999999",
       "option -n takes a whole number from 1 to 64, not "
       "'99999999999999999999'"},
  };
  for (const Case& c : integers) {
    try {
      const long long value = command_line::Integer({"-n", {c.text}}, 1, 64);
      EXPECT_EQ(c.message, "") << c.text;
      EXPECT_EQ(value, std::stoll(c.text));
    } catch (const command_line::UsageError& error) {
      EXPECT_EQ(error.what(), c.message) << c.text;
    }
  }
}

TEST_F(OptionTableTest, DirectoriesAreEnteredInTurn) {
  std::filesystem::create_directories("a/b");
  const std::filesystem::path start = std::filesystem::current_path();
  // Each directory is relative to the one before it: "b" exists only inside "a".
  EXPECT_TRUE(command_line::Change_directories("tool", {"a", "b"}));
  EXPECT_EQ(std::filesystem::current_path(), start / "a" / "b");
  // Back to the start, since "a" in the next call is relative to it.
  std::filesystem::current_path(start);

  ::testing::internal::CaptureStderr();
  // "a" can be entered and "missing" cannot, so the message must name the directory that failed
  // and not the first one.
  EXPECT_FALSE(command_line::Change_directories("tool", {"a", "missing"}));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "tool: cannot change into directory 'missing': No such file or directory\n");
  // The failed call may already have moved into "a", so the working directory is put back here as
  // well.
  std::filesystem::current_path(start);
}

}  // namespace
}  // namespace tervano::testing
