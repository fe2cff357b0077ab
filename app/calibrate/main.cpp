// tervano-calibrate: fits the regression files of a run directory.
#include <cstdio>
#include <iostream>
#include <sstream>

#include "calibrate.h"
#include "calibration_report.h"
#include "covariance_file.h"
#include "option_table.h"
#include "option_values.h"
#include "output_guard.h"
#include "shared_options.h"
#include "tool_support.h"

namespace {

using namespace tervano;
using namespace tervano::analysis;

constexpr const char* PROGRAM = "tervano-calibrate";

using command_line::Given;
using command_line::UsageError;

// Splits text at the commas, so "0,2,4" gives {0, 2, 4}; empty text gives an empty list, since
// getline then finds no item. Parse_factors uses it both for the factors and for the type before
// the colon, and passes the option's spelling along only for the message.
std::vector<int> Parse_list(const std::string& text, const std::string& option) {
  std::vector<int> numbers;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    long long number = 0;
    // The upper bound keeps each number well inside an int, so the cast below loses nothing. The
    // message quotes the whole list, not just the item that failed.
    if (!command_line::Whole_number(item, 0, 1000000, number))
      throw UsageError("option " + option + " takes TYPE:F,F,... with whole numbers from 0, not '" +
                       text + "'");
    numbers.push_back(static_cast<int>(number));
  }
  return numbers;
}

// -factors T:LIST, or all:LIST for the types not named.
void Parse_factors(const Given& given, CalibrationSettings& settings) {
  const std::string& text = given.value();
  // Only the first colon splits: "1:0,2,4" becomes type "1" and factors {0, 2, 4}.
  const auto colon = text.find(':');
  if (colon == std::string::npos)
    throw UsageError("option " + given.spelling + " takes TYPE:F,F,..., e.g. 1:0,2,4, not '" +
                     text + "'");
  const std::string type = text.substr(0, colon);
  const std::vector<int> factors = Parse_list(text.substr(colon + 1), given.spelling);
  // "all" has a place of its own, so it and the lists of named types can come in any order without
  // overwriting each other. Naming a type again replaces its earlier list: 1:0 and then 1:2 leaves
  // {2}.
  if (type == "all")
    settings.factors_of_other_types = factors;
  else
    settings.factors[Parse_list(type, given.spelling).at(0)] = factors;
}

// What the command line fills in before any work starts. report is a prefix without an extension:
// "calibrate" leads to calibrate.csv, calibrate_roc.csv and so on.
struct Request {
  CalibrationSettings settings;
  std::vector<std::string> directories;
  std::string report = "calibrate";
};

// The options hold references into request and write straight into it, so request must outlive the
// returned Program. The defaults named in the help texts are repeated by hand; a changed default
// has to be changed there too.
command_line::Program Calibrate_program(Request& request) {
  CalibrationSettings& settings = request.settings;
  return {
      .name = PROGRAM,
      .description =
          "\n"
          "Fits, per region (region_switch 1) and cover type, the logistic regression of\n"
          "the type's presence on the location factors sc1gr*.fil over the allocatable\n"
          "cells (region value 0 or more) of a land-cover map, and writes alloc1.reg.\n"
          "With the neighbourhood functions on in main.1 it also fits each type on its\n"
          "neighbourhood grid, computed by the model from the map and neighmat.txt, and\n"
          "writes alloc2.reg. Prints a table per equation and the ROC AUCs.\n",
      .epilogue =
          "Example, in a copy of the Olinda example:\n"
          "  tervano-calibrate -C olinda-run -thin 2 -select aic -factors all:0,1,2,3,4\n"
          "\n"
          "Exit status: 0 written, 1 failed (the message says why), 64 wrong usage.\n",
      .options = {command_line::Directory_option(request.directories,
                                                 "run directory (default: the current directory)"),
                  command_line::Text_option("-cover", "FILE", "land-cover map (default cov_all.0)",
                                            settings.cover_file),
                  command_line::Text_option("-region", "FILE", "region map (default region.fil)",
                                            settings.region_file),
                  {{"-fraction"},
                   "F",
                   "fit on a random share F (0 to 1) of the cells (default 1)",
                   [&settings](const Given& given) {
                     // The range starts just above 0 because a share of 0 would leave no cells to
                     // fit on.
                     settings.fraction = command_line::Number(given, 1e-9, 1);
                   }},
                  {{"-seed"},
                   "N",
                   "seed of that random sample (default 1)",
                   [&settings](const Given& given) {
                     // The upper bound is the largest 32-bit unsigned value, so the cast keeps
                     // every seed of the range as given.
                     settings.seed =
                         static_cast<unsigned>(command_line::Integer(given, 0, 4294967295LL));
                   }},
                  {{"-thin"},
                   "K",
                   "only every K-th row and column, against spatial\n"
                   "autocorrelation (default 1)",
                   [&settings](const Given& given) {
                     // K counts along rows and columns alike, so 2 leaves about a quarter of the
                     // cells and 3 about a ninth; 1 keeps them all.
                     settings.thin = static_cast<int>(command_line::Integer(given, 1, 1000000));
                   }},
                  {{"-select"},
                   "aic|p",
                   "backward selection of factors by AIC, or by p value",
                   [&settings](const Given& given) {
                     const std::string& how = given.value();
                     if (how != "aic" && how != "p")
                       throw UsageError("option " + given.spelling + " takes aic or p, not '" +
                                        how + "'");
                     // Only aic and p get this far, so whatever is not aic means p.
                     settings.selection = how == "aic" ? Selection::aic : Selection::p_value;
                   }},
                  {{"-pmax"},
                   "P",
                   "p value above which -select p drops a factor (default 0.05)",
                   [&settings](const Given& given) {
                     // The threshold is stored whether or not -select p is given, so the two
                     // options can come in either order.
                     settings.p_threshold = command_line::Number(given, 0, 1);
                   }},
                  {{"-factors"},
                   "T:LIST",
                   "the factors of type T, e.g. -factors 1:0,2,4 (default all;\n"
                   "T may be 'all'); repeat for other types",
                   [&settings](const Given& given) { Parse_factors(given, settings); }},
                  command_line::Output_option(settings.location_file, "FILE",
                                              "location regression file (default alloc1.reg)"),
                  command_line::Text_option("-o2", "FILE",
                                            "neighbourhood regression file (default alloc2.reg)",
                                            settings.neighbourhood_file),
                  command_line::Text_option(
                      "-report", "PREFIX",
                      "report files PREFIX.csv, PREFIX.json, PREFIX_roc.csv,\n"
                      "PREFIX_toc.csv and the estimates' covariance PREFIX_cov.csv\n"
                      "(default calibrate)",
                      request.report)},
  };
}

// The regression files are the tool's to replace; no other input of the
// study area is.
void Refuse_inputs_as_outputs(const CalibrationSettings& settings, const std::string& report) {
  // Both names are checked with both kinds listed as replaceable, so either file may take over the
  // other's usual name. The folder is "." because main has already entered the run directory.
  for (const std::string& regression : {settings.location_file, settings.neighbourhood_file})
    tools::Refuse_study_area_input(regression, ".",
                                   {"location regression file", "neighbourhood regression file"});
  // These endings must match the ones main writes below: a new report file needs its ending here
  // too, or it is written without this check. No kind is listed as replaceable for them.
  for (const char* end : {".csv", ".json", "_roc.csv", "_toc.csv", "_cov.csv"})
    tools::Refuse_study_area_input(report + end);
}

}  // namespace

int main(int argc, char** argv) {
  Request request;
  // A returned status ends the program before main enters a directory or starts a fit. The Program
  // is a temporary; what it read stays behind in request.
  if (const auto status = command_line::Parse(Calibrate_program(request), argc, argv))
    return *status;
  const CalibrationSettings& settings = request.settings;
  const std::string& report = request.report;
  try {
    // Comes before the checks and the fit because relative file names count from the run
    // directory; checked earlier, they would be looked up in the wrong folder.
    if (!command_line::Change_directories(PROGRAM, request.directories)) return tools::EXIT_FAILED;
    // Has to stay ahead of Calibrate and the writes, so that a refused name stops the run while
    // the inputs are still untouched.
    Refuse_inputs_as_outputs(settings, report);
    const Calibration calibration = Calibrate(settings);
    // Warnings go to stderr, which keeps them out of the tables when stdout is sent to a file.
    for (const auto& warning : calibration.warnings)
      std::fprintf(stderr, "Warning: %s\n", warning.c_str());
    // fputs prints the text as it is; given to printf as the format, a percent sign in it would be
    // read as a conversion.
    std::fputs(Calibration_text(calibration).c_str(), stdout);
    // The reports are written one after another, so a failure partway leaves the earlier ones in
    // place.
    tools::Write_file(report + ".csv", Calibration_csv(calibration));
    tools::Write_file(report + ".json", Calibration_json(calibration));
    tools::Write_file(report + "_roc.csv", Calibration_roc_csv(calibration));
    tools::Write_file(report + "_toc.csv", Calibration_toc_csv(calibration));
    tools::Write_file(report + "_cov.csv", Calibration_covariance_csv(calibration));
    // Without a neighbourhood fit both the " and " and the second file name become empty strings,
    // and the message names the location file alone.
    std::printf("\nWrote %s%s%s, %s.csv, %s.json, %s_roc.csv and %s_toc.csv\n",
                settings.location_file.c_str(), calibration.neighbourhood ? " and " : "",
                calibration.neighbourhood ? settings.neighbourhood_file.c_str() : "",
                report.c_str(), report.c_str(), report.c_str(), report.c_str());
  } catch (const std::exception& e) {
    return tools::Report_failure(PROGRAM, e);
  }
  return 0;
}
