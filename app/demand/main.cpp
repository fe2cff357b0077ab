// tervano-demand: writes a demand scenario from observed maps or a table.
#include <cmath>
#include <cstdio>
#include <regex>

#include "make_demand.h"
#include "output_guard.h"
#include "tool_arguments.h"
#include "version.h"

namespace {

using namespace tervano;
using namespace tervano::analysis;

constexpr const char* PROGRAM = "tervano-demand";
constexpr const char* USAGE =
    "Usage: tervano-demand [--help] [--version] [-C DIR] [-region FILE]\n"
    "                      (-map YEAR FILE -map YEAR FILE... [-markov [-initial FILE]]\n"
    "                       | -csv FILE) OUTPUT\n";

void Print_help() {
  std::fputs(USAGE, stdout);
  std::fputs(
      "\n"
      "Writes a demand scenario OUTPUT (name it demand.in1 to demand.in9 to see it\n"
      "in the window) for the years of main.1, per region when region_switch is 1:\n"
      "\n"
      "  -map YEAR FILE ...   linear trends through the areas of two or more\n"
      "                       observed land-cover maps of the calendar years\n"
      "                       given, extrapolated beyond them\n"
      "  -markov              instead, a Markov chain of the two maps' changes:\n"
      "                       the annual transition matrix, applied year by year\n"
      "                       to the initial map\n"
      "  -initial FILE        the Markov chain's start (default cov_all.0)\n"
      "  -csv FILE            areas per year from a CSV file, interpolated and\n"
      "                       extrapolated linearly; header year[,region],<type>...\n"
      "                       e.g. year,0,1,2 then 2000,120,3400,800\n"
      "\n"
      "Options:\n"
      "  -C DIR          run directory (default: the current directory)\n"
      "  -region FILE    region map (default region.fil)\n"
      "  --help, --version\n"
      "\n"
      "Areas below 0 are set to 0 and every year is rescaled so that its areas add\n"
      "up to the area of its region (protected cells included, no-data cells not);\n"
      "the program says by how much. The annual Markov matrix is the root of the\n"
      "interval's matrix from its eigen-decomposition; when that root is not a\n"
      "transition matrix (an eigenvalue not real and positive, or a negative\n"
      "probability), the program says so and takes I + (M - I) / years instead.\n"
      "\n"
      "Example, in a run of the Olinda example (its maps of 2000 and 2015):\n"
      "  tervano-demand -C olinda-run -map 2000 cov_all.0 -map 2015 cov_all.15 -markov \\\n"
      "      demand.in2\n"
      "\n"
      "Exit status: 0 written, 1 failed (the message says why), 64 wrong usage.\n",
      stdout);
}

bool Parse(int argc, char** argv, DemandSettings& settings, std::string& dir, std::string& output) {
  tools::Arguments args(argc, argv);
  bool markov = false;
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
    } else if (option == "-region") {
      settings.region_file = args.Value(option);
    } else if (option == "-map") {
      const int year = static_cast<int>(args.Integer(option, -100000, 100000));
      settings.maps.push_back({year, args.Value(option)});
    } else if (option == "-markov") {
      markov = true;
    } else if (option == "-initial") {
      settings.initial_file = args.Value(option);
    } else if (option == "-csv") {
      settings.table_file = args.Value(option);
    } else if (option.starts_with("-")) {
      throw tools::UsageError("unknown option '" + std::string(option) + "'");
    } else if (output.empty()) {
      output = option;
    } else {
      throw tools::UsageError("one OUTPUT file only, not '" + output + "' and '" +
                              std::string(option) + "'");
    }
  }
  if (output.empty()) throw tools::UsageError("name the OUTPUT file, e.g. demand.in2");
  if (settings.table_file.empty() == settings.maps.empty())
    throw tools::UsageError("give either -map YEAR FILE (twice or more) or -csv FILE");
  if (markov && settings.maps.empty()) throw tools::UsageError("-markov needs two -map YEAR FILE");
  settings.method = !settings.table_file.empty() ? DemandMethod::table
                    : markov                     ? DemandMethod::markov
                                                 : DemandMethod::linear;
  return true;
}

void Print_matrix(const AnnualMatrix& annual, int region, int interval) {
  if (annual.root)
    std::printf("Region %d: annual transition matrix, the %d-year matrix's root:\n", region,
                interval);
  else
    std::printf(
        "Region %d: the %d-year matrix has %s, so no annual root: linear annualisation "
        "I + (M - I) / %d:\n",
        region, interval, annual.why_linear.c_str(), interval);
  for (Eigen::Index i = 0; i < annual.matrix.rows(); ++i) {
    for (Eigen::Index j = 0; j < annual.matrix.cols(); ++j)
      std::printf(" %9.6f", annual.matrix(i, j));
    std::printf("\n");
  }
}

void Print_scenario(const DemandResult& result) {
  const DemandScenario& s = result.scenario;
  for (int r = 0; r < s.regions; ++r) {
    std::printf("Region %d (area %.2f):\n  %6s", r, result.region_area[r], "year");
    for (int t = 0; t < s.types; ++t) std::printf(" %12s", ("type " + std::to_string(t)).c_str());
    std::printf("\n");
    for (int y = 0; y <= s.last_year; ++y) {
      std::printf("  %6d", result.start_year + y);
      for (int t = 0; t < s.types; ++t) std::printf(" %12.2f", s.at(r, y, t));
      std::printf("\n");
    }
  }
}

// What the rounding to whole cells chose.
void Print_whole_cells(const WholeCellsFit& fit) {
  std::string cells;
  for (std::size_t r = 0; r < fit.region_cells.size(); ++r)
    cells += (r == 0 ? "" : ", ") + std::to_string(fit.region_cells[r]);
  std::printf(
      "Rounded to whole cells of %g (largest remainders): every year of a region adds up to its "
      "cells (%s), which is what an allocation can reach.\n",
      fit.cellsize, cells.c_str());
  if (fit.constant_types > 0)
    std::printf("Types the same in every year keep their cells every year (%d of them).\n",
                fit.constant_types);
}

}  // namespace

int main(int argc, char** argv) {
  DemandSettings settings;
  std::string dir, output;
  try {
    if (!Parse(argc, argv, settings, dir, output)) return 0;
  } catch (const tools::UsageError& e) {
    return tools::Report_usage_error(PROGRAM, USAGE, e);
  }
  try {
    if (!dir.empty()) tools::Change_directory(dir);
    // Another demand scenario is the tool's to replace; no other input is.
    tools::Refuse_study_area_input(output, ".", {"demand scenario"});
    const DemandResult result = Make_demand(settings);
    for (std::size_t r = 0; r < result.annual.size(); ++r)
      Print_matrix(result.annual[r], static_cast<int>(r), result.interval_years);
    Print_scenario(result);
    if (result.totals.negative_areas > 0)
      std::printf("%d areas below 0 were set to 0.\n", result.totals.negative_areas);
    if (result.totals.largest_rescaling > 0)
      std::printf("Rescaled to the regions' areas by at most %.4g %% (region %d, year %d).\n",
                  100 * result.totals.largest_rescaling, result.totals.region_of_largest,
                  result.start_year + result.totals.year_of_largest);
    else
      std::printf("Every year adds up to its region's area as it is: nothing rescaled.\n");
    Print_whole_cells(result.whole_cells);
    tools::Write_file(output, Format_demand(result.scenario));
    std::printf("Wrote %s (years 0 to %d).\n", output.c_str(), result.scenario.last_year);
    if (!std::regex_match(output, std::regex(R"((.*/)?demand\.in.)")))
      std::fprintf(stderr,
                   "Warning: the window lists only files named demand.in? (one character "
                   "after demand.in)\n");
  } catch (const std::exception& e) {
    return tools::Report_failure(PROGRAM, e);
  }
  return 0;
}
