// tervano-calibrate: fits the regression files of a run directory.
#include <cstdio>
#include <iostream>
#include <sstream>

#include "calibrate.h"
#include "calibration_report.h"
#include "output_guard.h"
#include "tool_arguments.h"
#include "version.h"

namespace {

using namespace tervano;
using namespace tervano::analysis;

constexpr const char* PROGRAM = "tervano-calibrate";
constexpr const char* USAGE =
    "Usage: tervano-calibrate [--help] [--version] [-C DIR] [-cover FILE] [-region FILE]\n"
    "                         [-fraction F] [-seed N] [-thin K] [-select aic|p] [-pmax P]\n"
    "                         [-factors TYPE:F,F,...]... [-o FILE] [-o2 FILE] [-report PREFIX]\n";

void Print_help() {
  std::fputs(USAGE, stdout);
  std::fputs(
      "\n"
      "Fits, per region (region_switch 1) and cover type, the logistic regression of\n"
      "the type's presence on the location factors sc1gr*.fil over the allocatable\n"
      "cells (region value 0 or more) of a land-cover map, and writes alloc1.reg.\n"
      "With the neighbourhood functions on in main.1 it also fits each type on its\n"
      "neighbourhood grid, computed by the model from the map and neighmat.txt, and\n"
      "writes alloc2.reg. Prints a table per equation and the ROC AUCs.\n"
      "\n"
      "Options:\n"
      "  -C DIR            run directory (default: the current directory)\n"
      "  -cover FILE       land-cover map (default cov_all.0)\n"
      "  -region FILE      region map (default region.fil)\n"
      "  -fraction F       fit on a random share F (0 to 1) of the cells (default 1)\n"
      "  -seed N           seed of that random sample (default 1)\n"
      "  -thin K           only every K-th row and column, against spatial\n"
      "                    autocorrelation (default 1)\n"
      "  -select aic|p     backward selection of factors by AIC, or by p value\n"
      "  -pmax P           p value above which -select p drops a factor (default 0.05)\n"
      "  -factors T:LIST   the factors of type T, e.g. -factors 1:0,2,4 (default all;\n"
      "                    T may be 'all'); repeat for other types\n"
      "  -o FILE           location regression file (default alloc1.reg)\n"
      "  -o2 FILE          neighbourhood regression file (default alloc2.reg)\n"
      "  -report PREFIX    report files PREFIX.csv, PREFIX.json, PREFIX_roc.csv and\n"
      "                    PREFIX_toc.csv (default calibrate)\n"
      "  --help, --version\n"
      "\n"
      "Example, in a copy of the Olinda example:\n"
      "  tervano-calibrate -C olinda-run -thin 2 -select aic -factors all:0,1,2,3,4\n"
      "\n"
      "Exit status: 0 written, 1 failed (the message says why), 64 wrong usage.\n",
      stdout);
}

std::vector<int> Parse_list(const std::string& text, const std::string& option) {
  std::vector<int> numbers;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    long long number = 0;
    if (!tools::Whole_number(item, 0, 1000000, number))
      throw tools::UsageError("option " + option +
                              " takes TYPE:F,F,... with whole numbers from 0, not '" + text + "'");
    numbers.push_back(static_cast<int>(number));
  }
  return numbers;
}

// -factors T:LIST, or all:LIST for the types not named.
void Parse_factors(const std::string& text, CalibrationSettings& settings) {
  const auto colon = text.find(':');
  if (colon == std::string::npos)
    throw tools::UsageError("option -factors takes TYPE:F,F,..., e.g. 1:0,2,4, not '" + text + "'");
  const std::string type = text.substr(0, colon);
  const std::vector<int> factors = Parse_list(text.substr(colon + 1), "-factors");
  if (type == "all")
    settings.factors_of_other_types = factors;
  else
    settings.factors[Parse_list(type, "-factors").at(0)] = factors;
}

bool Parse(int argc, char** argv, CalibrationSettings& settings, std::string& dir,
           std::string& report) {
  tools::Arguments args(argc, argv);
  while (args.More()) {
    const std::string_view option = args.Next();
    if (option == "--help") {
      Print_help();
      return false;
    } else if (option == "--version") {
      Print_version(PROGRAM);
      return false;
    } else if (option == "-C") {
      dir = args.Value(option);
    } else if (option == "-cover") {
      settings.cover_file = args.Value(option);
    } else if (option == "-region") {
      settings.region_file = args.Value(option);
    } else if (option == "-fraction") {
      settings.fraction = args.Number(option, 1e-9, 1);
    } else if (option == "-seed") {
      settings.seed = static_cast<unsigned>(args.Integer(option, 0, 4294967295LL));
    } else if (option == "-thin") {
      settings.thin = static_cast<int>(args.Integer(option, 1, 1000000));
    } else if (option == "-select") {
      const std::string how = args.Value(option);
      if (how != "aic" && how != "p")
        throw tools::UsageError("option -select takes aic or p, not '" + how + "'");
      settings.selection = how == "aic" ? Selection::aic : Selection::p_value;
    } else if (option == "-pmax") {
      settings.p_threshold = args.Number(option, 0, 1);
    } else if (option == "-factors") {
      Parse_factors(args.Value(option), settings);
    } else if (option == "-o") {
      settings.location_file = args.Value(option);
    } else if (option == "-o2") {
      settings.neighbourhood_file = args.Value(option);
    } else if (option == "-report") {
      report = args.Value(option);
    } else {
      throw tools::UsageError("unknown option or argument '" + std::string(option) + "'");
    }
  }
  return true;
}

// The regression files are the tool's to replace; no other input of the
// study area is.
void Refuse_inputs_as_outputs(const CalibrationSettings& settings, const std::string& report) {
  for (const std::string& regression : {settings.location_file, settings.neighbourhood_file})
    tools::Refuse_study_area_input(regression, ".",
                                   {"location regression file", "neighbourhood regression file"});
  for (const char* end : {".csv", ".json", "_roc.csv", "_toc.csv"})
    tools::Refuse_study_area_input(report + end);
}

}  // namespace

int main(int argc, char** argv) {
  CalibrationSettings settings;
  std::string dir, report = "calibrate";
  try {
    if (!Parse(argc, argv, settings, dir, report)) return 0;
  } catch (const tools::UsageError& e) {
    return tools::Report_usage_error(PROGRAM, USAGE, e);
  }
  try {
    if (!dir.empty()) tools::Change_directory(dir);
    Refuse_inputs_as_outputs(settings, report);
    const Calibration calibration = Calibrate(settings);
    for (const auto& warning : calibration.warnings)
      std::fprintf(stderr, "Warning: %s\n", warning.c_str());
    std::fputs(Calibration_text(calibration).c_str(), stdout);
    tools::Write_file(report + ".csv", Calibration_csv(calibration));
    tools::Write_file(report + ".json", Calibration_json(calibration));
    tools::Write_file(report + "_roc.csv", Calibration_roc_csv(calibration));
    tools::Write_file(report + "_toc.csv", Calibration_toc_csv(calibration));
    std::printf("\nWrote %s%s%s, %s.csv, %s.json, %s_roc.csv and %s_toc.csv\n",
                settings.location_file.c_str(), calibration.neighbourhood ? " and " : "",
                calibration.neighbourhood ? settings.neighbourhood_file.c_str() : "",
                report.c_str(), report.c_str(), report.c_str(), report.c_str());
  } catch (const std::exception& e) {
    return tools::Report_failure(PROGRAM, e);
  }
  return 0;
}
