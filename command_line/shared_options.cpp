/*
 * Builds ready-made table entries for options that several programs share. Each builder returns an
 * Option whose callback holds a reference to the caller's variable, so that variable must outlive
 * the parsing. A repeated option overwrites the earlier value, except that directories add up.
 * Change_directories is called apart from the callbacks, with the collected list.
 */
#include "shared_options.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "option_values.h"

namespace tervano::command_line {

// The value name must be one word: an empty one would make this a flag, and the callback would
// read a value that is not there.
Option Text_option(std::string name, std::string value, std::string help, std::string& text) {
  return {{std::move(name)}, std::move(value), std::move(help), [&text](const Given& given) {
            text = given.value();
          }};
}

// The callback can only set the flag, so the caller must start it as false.
Option Flag_option(std::string name, std::string help, bool& flag) {
  return {{std::move(name)}, "", std::move(help), [&flag](const Given&) { flag = true; }};
}

Option Directory_option(std::vector<std::string>& directories, std::string help) {
  return {{"-C", "--dir"},
          "DIR",
          std::move(help),
          [&directories](const Given& given) { directories.push_back(given.value()); },
          "a directory"};
}

Option Output_option(std::string& output, std::string value, std::string help) {
  return {{"-o", "--output"}, std::move(value), std::move(help), [&output](const Given& given) {
            output = given.value();
          }};
}

Option Quiet_option(bool& quiet, std::string help) {
  Option option = Flag_option("-q", std::move(help), quiet);
  // Added after "-q", so that the short name stays first, which the help's indent looks for.
  option.names.push_back("--quiet");
  return option;
}

Option Large_option(bool& large, std::string help) {
  return Flag_option("--large", std::move(help), large);
}

Option Threads_option(int& threads, std::string help) {
  return {{"--threads"},
          "N",
          std::move(help),
          [&threads](const Given& given) {
            long long count = 0;
            if (!Whole_number(given.value(), 1, std::numeric_limits<int>::max(), count))
              throw UsageError("option '" + given.spelling +
                               "' needs a whole number of 1 or more, not '" + given.value() + "'");
            // The upper bound passed to Whole_number makes this cast lossless.
            threads = static_cast<int>(count);
          },
          "a number"};
}

Option Out_option(std::string& out, std::string help) {
  return {{"--out"},
          "DIR",
          std::move(help),
          [&out](const Given& given) {
            // "--out=" arrives here as an empty value, which the parser itself lets through.
            if (given.value().empty())
              throw UsageError("option '" + given.spelling + "' needs a directory");
            out = given.value();
          },
          "a directory"};
}

Option Seed_option(std::optional<std::uint32_t>& seed, std::string help) {
  return {{"--seed"},
          "S",
          std::move(help),
          [&seed](const Given& given) {
            long long value = 0;
            if (!Whole_number(given.value(), 0, std::numeric_limits<std::uint32_t>::max(), value))
              throw UsageError("option '" + given.spelling +
                               "' needs a whole number from 0 to 4294967295, not '" +
                               given.value() + "'");
            // The optional stays empty unless the option is given, so a seed of 0 differs from no
            // seed.
            seed = static_cast<std::uint32_t>(value);
          },
          "a number"};
}

Option Solver_option(bool& fast, std::string help) {
  return {{"--solver"},
          "classic|fast",
          std::move(help),
          [&fast](const Given& given) {
            if (given.value() != "classic" && given.value() != "fast")
              throw UsageError("option '" + given.spelling + "' needs 'classic' or 'fast', not '" +
                               given.value() + "'");
            // Assigned both ways, so a later "--solver classic" undoes an earlier "--solver fast".
            fast = given.value() == "fast";
          },
          "a solver"};
}

// From /x, the list "a", "b" ends in /x/a/b, while an absolute entry starts afresh. The change
// holds for the whole process, and a failure leaves it in the last directory entered. An empty
// list succeeds.
bool Change_directories(const std::string& program, const std::vector<std::string>& directories) {
  for (const std::string& directory : directories) {
    if (chdir(directory.c_str()) != 0) {
      std::fprintf(stderr, "%s: cannot change into directory '%s': %s\n", program.c_str(),
                   directory.c_str(), std::strerror(errno));
      return false;
    }
  }
  return true;
}

}  // namespace tervano::command_line
