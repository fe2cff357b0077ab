// tervano-validate: compares a simulated land-cover map with an observed one.
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "cover_map_files.h"
#include "map_origin.h"
#include "model_readers.h"
#include "option_table.h"
#include "option_values.h"
#include "output_guard.h"
#include "run/run_record.h"
#include "shared_options.h"
#include "tool_support.h"
#include "validate.h"

namespace {

using namespace tervano;
using namespace tervano::analysis;

// Compares a simulated map with an observed one, prints the result and writes it to report files.
// Validate_program binds the options and operands to one Request, which main then follows: it
// changes directory, reads the maps into ValidationMaps, runs Validate, attaches origins and type
// names to the result and renders it as text, CSV and JSON. Names of the run's outputs go through
// Request::Output, while the observed and initial maps are taken as typed. Relative names count
// from the directory reached by then, so the change of directory comes before the maps are read.
constexpr const char* PROGRAM = "tervano-validate";

using command_line::Given;
using command_line::UsageError;

// Splits the value at commas and keeps the widths in the order given: "1,3,5" gives 1, 3 and 5.
// One bad item rejects the whole option, and the message quotes the full value.
std::vector<int> Parse_widths(const Given& given) {
  std::vector<int> widths;
  std::stringstream in(given.value());
  std::string item;
  while (std::getline(in, item, ',')) {
    long long w = 0;
    // The upper limit of 1000000000 fits a 32-bit int, so the cast below keeps the value.
    if (!command_line::Whole_number(item, 1, 1000000000, w))
      throw UsageError("option " + given.spelling +
                       " takes widths of 1 or more, e.g. 1,3,5, not '" + given.value() + "'");
    widths.push_back(static_cast<int>(w));
  }
  return widths;
}

// Filled while the command line is parsed and only read afterwards. An empty initial or
// probability means that the map was not given.
struct Request {
  std::vector<std::string> directories;
  std::string simulated, observed, initial, probability, report = "validate";
  // The folder of the run's outputs (--out): the simulated and probability
  // maps and the report files are there, the study area's files here.
  std::string outputs;
  ValidationSettings settings;

  // A file of the run's outputs, by its name given on the command line.
  std::string Output(const std::string& name) const {
    // With outputs "../runs/markov", "cov_all.15" becomes "../runs/markov/cov_all.15"; an absolute
    // name, or any name without --out, stays as typed.
    if (outputs.empty() || name.starts_with('/')) return name;
    return (std::filesystem::path(outputs) / name).string();
  }
};

// Checks the operands and stores them. The -prob check looks at fields set by options, so it holds
// only once the options have been stored.
void Take_maps(std::vector<std::string>& files, Request& request) {
  if (files.size() != 2)
    throw UsageError("give two maps, SIMULATED and OBSERVED (" + std::to_string(files.size()) +
                     " given)");
  if (!request.probability.empty() && request.initial.empty())
    throw UsageError(
        "-prob measures the observed change: give the initial map too "
        "(-initial FILE)");
  request.simulated = files[0];
  request.observed = files[1];
}

// The callbacks hold a reference to request, so it must outlive the returned Program and its
// parsing.
command_line::Program Validate_program(Request& request) {
  return {
      .name = PROGRAM,
      .operands = "SIMULATED OBSERVED",
      .description =
          "\n"
          "Compares the simulated land-cover map SIMULATED with the observed map\n"
          "OBSERVED over the cells with data in every map given: the cross-tabulation;\n"
          "quantity and allocation disagreement with exchange and shift, overall and\n"
          "per type; Cohen's Kappa; agreement across resolutions by moving windows\n"
          "(Costanza's F_w and weighted F_t) and by blocks of 2, 4, 8 ... cells. With\n"
          "the initial map also the change measures: misses, hits, wrong hits, false\n"
          "alarms, the figure of merit, producer's and user's accuracy, Kappa\n"
          "Simulation, KTransition and KTransloc. Maps are the run's text grids\n"
          "(without a header at the shape of main.1) or any raster GDAL reads.\n",
      .epilogue =
          "Example, after a run of the Olinda example:\n"
          "  tervano-validate -C olinda-run -initial cov_all.0 -prob prob1_1.1 \\\n"
          "      cov_all.15 observed_2015.tif\n"
          "and of a run made with tervano-batch -C olinda --out ../runs/markov ...:\n"
          "  tervano-validate -C olinda --out ../runs/markov -initial cov_all.0 cov_all.15 \\\n"
          "      observed_2015.tif\n"
          "\n"
          "Exit status: 0 compared, 1 failed (the message says why), 64 wrong usage.\n",
      .options =
          {command_line::Directory_option(request.directories,
                                          "directory of the maps (default: the current directory)"),
           command_line::Text_option("-initial", "FILE", "the initial map, for the change measures",
                                     request.initial),
           command_line::Text_option("-prob", "FILE",
                                     "a probability map: its ROC AUC and TOC against the\n"
                                     "observed change (needs -initial)",
                                     request.probability),
           {{"-windows"},
            "W,W,...",
            "moving window widths (default 1, 3, 5, 9, 17 ... and the\n"
            "whole map)",
            [&request](const Given& given) { request.settings.widths = Parse_widths(given); }},
           {{"-k"},
            "K",
            "weight of Costanza's F_t, e^(-k (w - 1)) (default 0.1)",
            [&request](const Given& given) {
              // By the formula above, k = 0 gives every width the weight 1, while k = 0.1 gives
              // width 3 the weight e^-0.2, about 0.82.
              request.settings.k = command_line::Number(given, 0, 100);
            }},
           command_line::Text_option("-report", "PREFIX",
                                     "report files PREFIX.csv, PREFIX.json and PREFIX_toc.csv\n"
                                     "(default validate)",
                                     request.report),
           command_line::Out_option(request.outputs,
                                    "the run's outputs are in DIR (a run made with --out):\n"
                                    "SIMULATED, -prob and the report files are DIR's,\n"
                                    "the study area's files and the other maps here")},
      .take_operands = [&request](std::vector<std::string>& files) { Take_maps(files, request); },
  };
}

// A simulated map named here that the folder's last run did not write (a
// later year left by an earlier run) is compared as asked, with a warning.
void Warn_of_an_earlier_runs_map(const Request& request) {
  const std::string& simulated = request.simulated;
  std::string no_log;
  const std::optional<RunRecord> record = Read_run_record(request.outputs, no_log);
  // With an error code, exists reports a failed check as false instead of throwing, so a map that
  // cannot be looked up gets no warning here.
  std::error_code error;
  // A name with a slash anywhere is skipped: only a plain file name is looked up in the record.
  if (!record || simulated.find('/') != std::string::npos ||
      !std::filesystem::exists(request.Output(simulated), error))
    return;
  if (const std::string note = Earlier_runs_map_note(*record, simulated); !note.empty())
    std::fprintf(stderr, "Warning: %s\n", note.c_str());
}

// Where each map compared comes from, by the record of the run whose
// outputs are read: the simulated and probability maps are its outputs,
// the others the study area's.
std::vector<MapOrigin> Origins(const Request& request) {
  std::string no_log;
  const std::optional<RunRecord> record = Read_run_record(request.outputs, no_log);
  // Each entry pairs the name as typed with the path it is read from. The two differ only for the
  // run's outputs under --out.
  std::vector<MapOrigin> origins = {
      Origin_of("simulated", request.simulated, request.Output(request.simulated), record),
      Origin_of("observed", request.observed, request.observed, record)};
  if (!request.initial.empty())
    origins.push_back(Origin_of("initial", request.initial, request.initial, record));
  if (!request.probability.empty())
    origins.push_back(
        Origin_of("probability", request.probability, request.Output(request.probability), record));
  return origins;
}

// A run's maps written without a header take the shape of main.1 here.
std::optional<gis::GridShape> Shape_of_main_1() {
  // main.1 is looked for in the current directory, so this must run after the change of directory.
  // Without the file there is no shape to offer.
  if (!std::filesystem::exists("main.1")) return std::nullopt;
  const MainParameters main = Read_main_parameters();
  return gis::GridShape{main.nrows, main.ncols};
}

}  // namespace

int main(int argc, char** argv) {
  Request request;
  // A status from Parse ends the program before any directory or file is touched here.
  if (const auto status = command_line::Parse(Validate_program(request), argc, argv))
    return *status;
  try {
    if (!command_line::Change_directories(PROGRAM, request.directories)) return tools::EXIT_FAILED;
    Warn_of_an_earlier_runs_map(request);
    // The prefix follows --out as well: the default with "../runs/markov" gives
    // "../runs/markov/validate".
    const std::string report = request.Output(request.report);
    // All three names are checked before the maps are read, so a refusal comes before the work of
    // comparing. "_toc.csv" is checked even when no -prob will write it.
    for (const char* end : {".csv", ".json", "_toc.csv"})
      tools::Refuse_study_area_input(report + end);
    ValidationMaps maps;
    // The simulated map is read first because its rows and columns are needed for the probability
    // map below. Shape_of_main_1 is passed as a function, not called here.
    maps.simulated = gis::Read_cover_map(request.Output(request.simulated), Shape_of_main_1);
    maps.simulated_name = request.simulated;
    maps.observed = gis::Read_cover_map(request.observed, Shape_of_main_1);
    maps.observed_name = request.observed;
    if (!request.initial.empty()) {
      maps.initial = gis::Read_cover_map(request.initial, Shape_of_main_1);
      maps.initial_name = request.initial;
    }
    if (!request.probability.empty()) {
      maps.probability =
          gis::Read_probability_map(request.Output(request.probability), maps.simulated.rows,
                                    maps.simulated.cols, Shape_of_main_1);
      maps.probability_name = request.probability;
    }
    Validation v = Validate(maps, request.settings);
    // Origins and type names must be in v before the renderers below are called, since v is all
    // they are given.
    v.maps = Origins(request);
    for (const std::string& warning : v.warnings)
      std::fprintf(stderr, "Warning: %s\n", warning.c_str());
    std::string problem;
    v.names = Read_type_names(problem);
    // A problem with the type names is only a warning, and the comparison is still reported.
    if (!problem.empty()) std::fprintf(stderr, "Warning: %s\n", problem.c_str());
    // The text is printed before any file is written, so a failed write still leaves the result on
    // the screen.
    std::fputs(Validation_text(v).c_str(), stdout);
    // Each file is replaced on its own: if the JSON fails, the new CSV is already in place.
    tools::Write_file(report + ".csv", Validation_csv(v));
    tools::Write_file(report + ".json", Validation_json(v));
    if (v.with_probability) tools::Write_file(report + "_toc.csv", Validation_toc_csv(v));
    // The temporary string behind c_str() lives until the end of the full expression, so the
    // pointer holds throughout the printf call.
    std::printf("\nWrote %s.csv, %s.json%s\n", report.c_str(), report.c_str(),
                v.with_probability ? (", " + report + "_toc.csv").c_str() : "");
  } catch (const std::exception& e) {
    return tools::Report_failure(PROGRAM, e);
  }
  return 0;
}
