/*
 * Turns the batch program's command line into an Options value and enters the directories it
 * names. One pass over argv from left to right fills the struct; help, version or a usage error
 * ends the pass at once with an exit status, and an empty result means that exactly two file names
 * were collected. Directories are only gathered while parsing, so the caller has to call
 * Change_directories afterwards, before it uses a relative file name. Requested help goes to
 * standard output, errors to standard error.
 */
#include "options.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <system_error>

#include "version.h"

namespace tervano::batch {

namespace {

constexpr const char* PROGRAM = "tervano-batch";
constexpr const char* USAGE = "Usage: tervano-batch [options] DEMAND_FILE REGION_FILE\n";

void Print_help() {
  std::fputs(USAGE, stdout);
  std::fputs(
      "Runs a Tervano scenario without a window. The run directory (the current\n"
      "directory, or DIR) holds main.1 and the other input files; the maps and\n"
      "log.fil are written there.\n"
      "\n"
      "Options:\n"
      "  -C, --dir DIR   change into DIR first\n"
      "      --prob-only write the probability maps of the first year and end\n"
      "      --beep      ring the terminal bell at the run's signals\n"
      "      --check     read every input of every year, write nothing, report every\n"
      "                  problem (file, row, column); status 0 when there is none\n"
      "      --large     allow a large study area: up to 2147483647 cells, 64\n"
      "                  cover types, 98 regions, 1024 factors (a study area\n"
      "                  within the classic limits gives the same files)\n"
      "      --threads N run the parallel steps on N threads (default: one per\n"
      "                  core; every N gives the same files)\n"
      "      --help      show this help and exit\n"
      "      --version   show the version and exit\n"
      "\n"
      "Progress goes to standard error: one line updated in place on a terminal,\n"
      "a line per year otherwise. An interrupt (Ctrl-C) stops the run as the Stop\n"
      "button does; a second one ends the program at once.\n"
      "\n"
      "Exit status: 0 completed run, 1 fatal error (see log.fil), 2 a year found\n"
      "no solution or the run was stopped, 64 wrong usage, 130 ended by a second\n"
      "interrupt.\n"
      "\n"
      "Example:\n"
      "  tervano-batch -C examples/olinda-large --large --threads 2 demand.in1 region.fil\n",
      stdout);
}

// Hands back EXIT_USAGE after printing, so that Parse_options can report a mistake and leave in
// one return statement.
int Usage_error(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n%sTry '%s --help' for more information.\n", PROGRAM,
               message.c_str(), USAGE, PROGRAM);
  return EXIT_USAGE;
}

// A thread count of 1 or more; false otherwise.
bool Parse_threads(std::string_view text, int& threads) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit, so the end has to be compared too:
  // '4x' yields 4 but is refused. Empty text and a number too large for int set error, and '0' or
  // '-2' fail the last test. threads keeps its old value on each refusal.
  if (error != std::errc() || end != text.data() + text.size() || value < 1) return false;
  threads = value;
  return true;
}

}  // namespace

std::optional<int> Parse_options(int argc, char** argv, Options& options) {
  bool only_files = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // A lone '-' counts as a file name, and after '--' so does everything, even '--check'.
    if (only_files || arg == "-" || !arg.starts_with("-")) {
      options.files.emplace_back(arg);
    } else if (arg == "--") {
      only_files = true;
    } else if (arg == "-C" || arg == "--dir") {
      if (i + 1 == argc) return Usage_error("option '" + std::string(arg) + "' needs a directory");
      // The increment steps over the directory, so the loop does not read it as an argument of its
      // own; the test above keeps it inside argv.
      options.directories.emplace_back(argv[++i]);
    } else if (arg.starts_with("--dir=")) {
      options.directories.emplace_back(arg.substr(6));
    } else if (arg.starts_with("-C")) {
      // Stands after the exact '-C' test, so something follows the two characters: '-Cruns' gives
      // 'runs'.
      options.directories.emplace_back(arg.substr(2));
    } else if (arg == "--prob-only") {
      options.probability_maps_only = true;
    } else if (arg == "--beep") {
      options.beep = true;
    } else if (arg == "--check") {
      options.check = true;
    } else if (arg == "--large") {
      options.large = true;
    } else if (arg == "--threads" || arg.starts_with("--threads=")) {
      std::string_view count;
      if (arg == "--threads") {
        if (i + 1 == argc) return Usage_error("option '--threads' needs a number");
        count = argv[++i];
      } else {
        count = arg.substr(10);
      }
      if (!Parse_threads(count, options.threads))
        return Usage_error("option '--threads' needs a whole number of 1 or more, not '" +
                           std::string(count) + "'");
    } else if (arg == "--help") {
      Print_help();
      return 0;
    } else if (arg == "--version") {
      Print_version(PROGRAM);
      return 0;
    } else {
      return Usage_error("unknown option '" + std::string(arg) + "'");
    }
  }
  // Counted after the loop, because options may stand before, between or after the files.
  if (options.files.size() != 2)
    return Usage_error("expected DEMAND_FILE and REGION_FILE, got " +
                       std::to_string(options.files.size()) + " file argument" +
                       (options.files.size() == 1 ? "" : "s"));
  return std::nullopt;
}

bool Change_directories(const std::vector<std::string>& directories) {
  for (const auto& directory : directories) {
    // Each relative name starts from the directory entered before it: '-C a -C b' ends in a/b. A
    // failure leaves the earlier changes in force.
    if (chdir(directory.c_str()) != 0) {
      std::fprintf(stderr, "%s: cannot change into directory '%s': %s\n", PROGRAM,
                   directory.c_str(), std::strerror(errno));
      return false;
    }
  }
  return true;
}

}  // namespace tervano::batch
