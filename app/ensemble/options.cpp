/*
 * Turns the command line into an Options object, which the rest of the ensemble program reads.
 * Each option is described by a small function whose callback writes straight into that object,
 * and Ensemble_program gathers them with the help text into the table that the shared parser works
 * through. Callbacks check what one option can tell by itself, such as a number's range;
 * Take_operands checks what depends on several options together and stores the two input files.
 * Wrong input is reported by throwing UsageError. The table refers to the Options it was made
 * from, so that object must outlive it.
 */
#include "options.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "option_table.h"
#include "option_values.h"
#include "shared_options.h"

namespace tervano::ensemble_program {

namespace {

using command_line::Given;
using command_line::Option;
using command_line::UsageError;

// The inputs an ensemble can vary, in the order the manifest lists them.
const std::vector<std::string> VARIED = {"seed", "coefficients", "demand"};

// Splits the value at its commas, then builds the result by walking VARIED and not the names
// given. The order typed and any repeats therefore do not matter: "demand,seed,seed" gives seed,
// demand, in the order of the manifest.
std::vector<std::string> Varied_inputs(const Given& given) {
  std::vector<std::string> names;
  std::string_view text = given.value();
  while (true) {
    const std::size_t comma = text.find(',');
    // Without a comma left, comma is npos and substr takes the whole rest, so the last name is
    // stored before the loop ends.
    names.emplace_back(text.substr(0, comma));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  std::vector<std::string> vary;
  for (const auto& known : VARIED)
    if (std::find(names.begin(), names.end(), known) != names.end()) vary.push_back(known);
  // An empty piece is a name too: "seed," splits into "seed" and "", and the second is refused
  // here like an unknown word.
  for (const auto& name : names)
    if (std::find(VARIED.begin(), VARIED.end(), name) == VARIED.end())
      throw UsageError("option '" + given.spelling +
                       "' takes seed, coefficients and demand, not '" + name + "'");
  return vary;
}

Option Members_option(Options& options) {
  return {{"-n", "--members"},
          "N",
          "run N members, 0 to N-1 (required)",
          [&options](const Given& given) {
            // The range starts at 1, so 0 members can't come from this option and Take_operands
            // can take 0 to mean that -n is missing. The upper bound keeps the cast to int from
            // losing digits.
            options.ensemble.members =
                static_cast<int>(command_line::Integer(given, 1, std::numeric_limits<int>::max()));
          },
          "a number"};
}

Option Vary_option(Options& options) {
  return {{"--vary"},
          "LIST",
          "what differs between members, of seed, coefficients and\n"
          "demand, separated by commas (default: seed; without seed\n"
          "every member's run takes the seed S); coefficients are\n"
          "drawn from calibrate_cov.csv of tervano-calibrate, each\n"
          "member's drawn files written into OUT/member-k/inputs",
          [&options](const Given& given) { options.ensemble.vary = Varied_inputs(given); }};
}

// Two numbers are factors of the scenario's change, anything else two
// scenario files.
bool Is_number(const std::string& text) {
  // strtod leaves end at the first character it could not use, so the text is a number only when
  // end is at the terminator: "0.5" and "1e3" are, "0.5x" and "low.in1" are not. For empty text
  // end is at the terminator as well, hence the separate test. A scenario file named "2020" counts
  // as a number; "./2020" names it as a file.
  char* end = nullptr;
  (void)std::strtod(text.c_str(), &end);
  return !text.empty() && *end == '\0';
}

Option Demand_range_option(Options& options) {
  return {{"--demand-range"},
          "LOW HIGH",
          "with --vary demand: draw each member's demand between the\n"
          "scenario files LOW and HIGH, or (two numbers) with the\n"
          "scenario's change from year 0 times LOW to HIGH",
          [&options](const Given& given) {
            // One value that is not a number makes both of them file names: "1 high.in1" means the
            // files "1" and "high.in1". Which of the two fields is filled tells the later code
            // which kind of range was asked for.
            if (!Is_number(given.values[0]) || !Is_number(given.values[1])) {
              options.ensemble.demand_scenarios = {given.values[0], given.values[1]};
              return;
            }
            const double low = command_line::Number(given, 0, 1e6);
            // The second value is wrapped in a Given of its own, under the same spelling, so that
            // Number reads it as that option's value. LOW is passed as the lower bound: after 0.8,
            // a HIGH of 0.5 is out of range.
            const double high = command_line::Number({given.spelling, {given.values[1]}}, low, 1e6);
            options.ensemble.demand_range = {low, high};
          },
          "two scenario files or two numbers"};
}

Option Demand_spread_option(Options& options) {
  return {{"--demand-spread"},
          "R",
          "with --vary demand: draw each member's demand with the\n"
          "scenario's change from year 0 times 1 - R to 1 + R",
          [&options](const Given& given) {
            // R is a share of the scenario's change: 0.2 stands for factors from 0.8 to 1.2.
            options.ensemble.demand_spread = command_line::Number(given, 0, 1e6);
          },
          "a number"};
}

Option Jobs_option(Options& options) {
  // The shared thread option does the reading and the storing into options.jobs; only its help
  // text and its name are this program's own.
  Option option =
      command_line::Threads_option(options.jobs,
                                   "run N members at once, each on one thread (default: one\n"
                                   "per core; every N gives the same files)");
  // Replaces the whole list of names, so the spellings that the shared option brings along do not
  // work here.
  option.names = {"--jobs"};
  return option;
}

Option Member_option(Options& options) {
  return {{"--member"},
          "K",
          "run member K alone into OUT (a task of a job array; then\n"
          "--gather OUT)",
          [&options](const Given& given) {
            // Only the lower bound is checked here. Whether K is below N depends on another
            // option, so that test is in Take_operands.
            options.member =
                static_cast<int>(command_line::Integer(given, 0, std::numeric_limits<int>::max()));
          },
          "a number"};
}

// Checks the options against each other and stores the input files. Nothing is stored until every
// test has passed, and the first failing test decides which message the user sees.
void Take_operands(Options& options, std::vector<std::string>& operands) {
  // With --gather the folder already holds the ensemble, so the tests for -n, -o and the two files
  // are skipped.
  if (!options.gather.empty()) {
    if (!operands.empty()) throw UsageError("--gather OUT takes no file arguments");
    return;
  }
  // This must come before operands[0] and operands[1] are read below. The message counts what was
  // given: "got 1 file argument", but "got 0 file arguments".
  if (operands.size() != 2)
    throw UsageError("expected DEMAND_FILE and REGION_FILE, got " +
                     std::to_string(operands.size()) + " file argument" +
                     (operands.size() == 1 ? "" : "s"));
  if (options.ensemble.members == 0) throw UsageError("-n N is required");
  if (options.out.empty()) throw UsageError("-o OUT is required");
  // Members are numbered from 0, so with -n 16 the last valid K is 15. The test follows the one
  // for -n, so a missing N is reported as such and not as a K that is too large.
  if (options.member && *options.member >= options.ensemble.members)
    throw UsageError("--member K needs K below N");
  // --demand-range fills either demand_range or demand_scenarios, so both are looked at to see
  // whether it was given.
  if ((options.ensemble.demand_range || options.ensemble.demand_scenarios) &&
      options.ensemble.demand_spread)
    throw UsageError("--demand-range and --demand-spread exclude each other");
  options.ensemble.demand_file = operands[0];
  options.ensemble.region_file = operands[1];
}

// The options and the lambda below keep references to the options object, and parsing writes
// through them. The Program must not be used after that object is gone.
command_line::Program Ensemble_program(Options& options) {
  return {
      .name = "tervano-ensemble",
      .operands = "-n N -o OUT DEMAND_FILE REGION_FILE",
      .description =
          "Runs an ensemble of a Tervano scenario: N members of the study area (the\n"
          "current directory, or DIR), member k with the seed S + k, each into\n"
          "OUT/member-k as tervano-batch --seed S+k --out OUT/member-k writes it.\n"
          "OUT/manifest.json records the inputs, the options and every member; the\n"
          "summaries of the finished members are written into OUT. The study folder\n"
          "is only read.\n",
      .epilogue =
          "Progress goes to standard error, a line per member. An interrupt (Ctrl-C)\n"
          "or SIGTERM stops the members under way and leaves a manifest that\n"
          "--resume goes on from; a second interrupt ends the program at once.\n"
          "Under mpirun the members are shared out over the ranks (member k on rank\n"
          "k mod P); the files are those of one process.\n"
          "\n"
          "Exit status: 0 every member finished, 1 the ensemble could not run (see\n"
          "the message), 2 stopped (--resume goes on), 3 members failed (see the\n"
          "manifest; the summaries hold the others), 64 wrong usage, 130 ended by a\n"
          "second interrupt.\n"
          "\n"
          "Example:\n"
          "  tervano-ensemble -C examples/olinda -n 16 --jobs 4 -o ensemble demand.in1 "
          "region.fil\n",
      .options =
          {command_line::Directory_option(options.directories), Members_option(options),
           command_line::Output_option(options.out, "OUT",
                                       "the ensemble's folder, new or empty (or the one to\n"
                                       "resume); a relative OUT is taken from the study folder"),
           command_line::Seed_option(options.seed, "the first member's seed (default 1)"),
           Vary_option(options), Demand_range_option(options), Demand_spread_option(options),
           command_line::Flag_option("--every-year", "summarise every year, not the last alone",
                                     options.ensemble.every_year),
           Jobs_option(options),
           command_line::Flag_option("--resume",
                                     "go on with the ensemble in OUT: finished members whose\n"
                                     "files match the manifest are kept, the others run",
                                     options.resume),
           command_line::Large_option(options.ensemble.large,
                                      "allow a large study area (as tervano-batch --large)"),
           Member_option(options),
           command_line::Text_option("--gather", "OUT",
                                     "check the members that job-array tasks ran into OUT\n"
                                     "against their records, write the summaries and the\n"
                                     "manifest",
                                     options.gather),
           command_line::Quiet_option(options.quiet, "no line per member")},
      .take_operands =
          [&options](std::vector<std::string>& operands) { Take_operands(options, operands); },
  };
}

}  // namespace

std::optional<int> Parse_options(int argc, char** argv, Options& options) {
  const auto status = command_line::Parse(Ensemble_program(options), argc, argv);
  // The seed is read into an optional and copied only when --seed was given, so the default held
  // in EnsembleOptions stays otherwise.
  if (options.seed) options.ensemble.seed = *options.seed;
  return status;
}

// Called by main after Parse_options and before the run: until then the paths in Options are only
// text, and they get their meaning from the directory set here.
bool Change_directories(const std::vector<std::string>& directories) {
  return command_line::Change_directories("tervano-ensemble", directories);
}

}  // namespace tervano::ensemble_program
