// tervano-demand: writes a demand scenario from observed maps or a table.
#include <cmath>
#include <cstdio>
#include <regex>

#include "make_demand.h"
#include "option_table.h"
#include "option_values.h"
#include "output_guard.h"
#include "shared_options.h"
#include "tool_support.h"

namespace {

using namespace tervano;
using namespace tervano::analysis;

constexpr const char* PROGRAM = "tervano-demand";

using command_line::Given;
using command_line::UsageError;

// What the command line fills in. markov is kept beside the settings because the method can be
// settled only once all options are read; Take_output then turns it into settings.method.
struct Request {
  DemandSettings settings;
  std::vector<std::string> directories;
  std::string output;
  bool markov = false;
};

// One OUTPUT and a method: two maps or more, or a table.
void Take_output(std::vector<std::string>& operands, Request& request) {
  // With this check and the next, exactly one operand is left, so operands[0] below exists.
  if (operands.size() > 1)
    throw UsageError("one OUTPUT file only, not '" + operands[0] + "' and '" + operands[1] + "'");
  if (operands.empty()) throw UsageError("name the OUTPUT file, e.g. demand.in2");
  request.output = operands[0];
  DemandSettings& settings = request.settings;
  // The two sides are equal when neither source is given (both empty) or when both are (neither
  // empty), and both cases are refused. With -map alone, true is compared with false and the run
  // goes on.
  if (settings.table_file.empty() == settings.maps.empty())
    throw UsageError("give either -map YEAR FILE (twice or more) or -csv FILE");
  // Empty maps mean at this point that -csv was given, so this refuses -markov together with a
  // table.
  if (request.markov && settings.maps.empty()) throw UsageError("-markov needs two -map YEAR FILE");
  // The checks above leave one source only: a table decides the method by itself, and maps give
  // linear trends unless -markov was given.
  settings.method = !settings.table_file.empty() ? DemandMethod::table
                    : request.markov             ? DemandMethod::markov
                                                 : DemandMethod::linear;
}

// The options write through references into request, so request must outlive the returned Program.
// Take_output receives the operands and relies on the fields the options have set, such as maps
// and markov.
command_line::Program Demand_program(Request& request) {
  DemandSettings& settings = request.settings;
  return {
      .name = PROGRAM,
      .operands =
          "(-map YEAR FILE -map YEAR FILE... [-markov [-initial FILE]]\n"
          "       | -csv FILE) OUTPUT",
      .description =
          "\n"
          "Writes a demand scenario OUTPUT (name it demand.in1 to demand.in9 to see it\n"
          "in the window) for the years of main.1, per region when region_switch is 1:\n"
          "linear trends through the areas of two or more observed land-cover maps\n"
          "(-map), a Markov chain of two maps' changes (-markov), or the areas of a\n"
          "table (-csv).\n",
      .epilogue =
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
      .options = {command_line::Directory_option(request.directories,
                                                 "run directory (default: the current directory)"),
                  command_line::Text_option("-region", "FILE", "region map (default region.fil)",
                                            settings.region_file),
                  {{"-map"},
                   "YEAR FILE",
                   "linear trends through the areas of two or more\n"
                   "observed land-cover maps of the calendar years\n"
                   "given, extrapolated beyond them",
                   [&settings](const Given& given) {
                     // -map takes two values, but the number reader is to see the year alone. A
                     // Given with the same spelling and just that value lets Integer be used as
                     // for any other option.
                     const Given year{given.spelling, {given.values[0]}};
                     // Each -map adds one entry, in the order of the command line; the range fits
                     // an int, so the cast loses nothing.
                     settings.maps.push_back(
                         {static_cast<int>(command_line::Integer(year, -100000, 100000)),
                          given.values[1]});
                   },
                   "YEAR and FILE"},
                  {{"-markov"},
                   "",
                   "instead, a Markov chain of the two maps' changes:\n"
                   "the annual transition matrix, applied year by year\n"
                   "to the initial map",
                   [&request](const Given&) { request.markov = true; }},
                  command_line::Text_option("-initial", "FILE",
                                            "the Markov chain's start (default cov_all.0)",
                                            settings.initial_file),
                  command_line::Text_option(
                      "-csv", "FILE",
                      "areas per year from a CSV file, interpolated and\n"
                      "extrapolated linearly; header year[,region],<type>...\n"
                      "e.g. year,0,1,2 then 2000,120,3400,800",
                      settings.table_file)},
      .take_operands =
          [&request](std::vector<std::string>& operands) { Take_output(operands, request); },
  };
}

// Prints one region's annual matrix under a heading that tells how it was found. interval is the
// number of years between the maps: for 2000 and 2015 it is 15, and the linear form divides by 15.
void Print_matrix(const AnnualMatrix& annual, int region, int interval) {
  if (annual.root)
    std::printf("Region %d: annual transition matrix, the %d-year matrix's root:\n", region,
                interval);
  else
    std::printf(
        "Region %d: the %d-year matrix has %s, so no annual root: linear annualisation "
        "I + (M - I) / %d:\n",
        region, interval, annual.why_linear.c_str(), interval);
  // Six decimals keep small yearly changes visible: 0.00025 prints as 0.000250.
  for (Eigen::Index i = 0; i < annual.matrix.rows(); ++i) {
    for (Eigen::Index j = 0; j < annual.matrix.cols(); ++j)
      std::printf(" %9.6f", annual.matrix(i, j));
    std::printf("\n");
  }
}

// Prints one table per region, with a row per year and a column per type. The widths of the
// heading (6 and 12) repeat those of the rows; change them together or the columns shift.
void Print_scenario(const DemandResult& result) {
  const DemandScenario& s = result.scenario;
  for (int r = 0; r < s.regions; ++r) {
    std::printf("Region %d (area %.2f):\n  %6s", r, result.region_area[r], "year");
    for (int t = 0; t < s.types; ++t) std::printf(" %12s", ("type " + std::to_string(t)).c_str());
    std::printf("\n");
    // last_year is included, and y counts from the start year: a start in 2000 with last_year 15
    // gives 16 rows, 2000 to 2015.
    for (int y = 0; y <= s.last_year; ++y) {
      std::printf("  %6d", result.start_year + y);
      for (int t = 0; t < s.types; ++t) std::printf(" %12.2f", s.at(r, y, t));
      std::printf("\n");
    }
  }
}

// What the rounding to whole cells chose.
void Print_whole_cells(const WholeCellsFit& fit) {
  // Joins the cell counts of the regions for the message: 1200 and 800 become "1200, 800".
  std::string cells;
  for (std::size_t r = 0; r < fit.region_cells.size(); ++r)
    cells += (r == 0 ? "" : ", ") + std::to_string(fit.region_cells[r]);
  std::printf(
      "Rounded to whole cells of %g (largest remainders): every year of a region adds up to its "
      "cells (%s), which is what an allocation can reach.\n",
      fit.cellsize, cells.c_str());
  // Left out when no type is constant, so the message never speaks of 0 types.
  if (fit.constant_types > 0)
    std::printf("Types the same in every year keep their cells every year (%d of them).\n",
                fit.constant_types);
}

}  // namespace

int main(int argc, char** argv) {
  Request request;
  if (const auto status = command_line::Parse(Demand_program(request), argc, argv)) return *status;
  const DemandSettings& settings = request.settings;
  const std::string& output = request.output;
  try {
    // Comes first because OUTPUT and the input names may be relative to the run directory.
    if (!command_line::Change_directories(PROGRAM, request.directories)) return tools::EXIT_FAILED;
    // Another demand scenario is the tool's to replace; no other input is.
    tools::Refuse_study_area_input(output, ".", {"demand scenario"});
    // Runs only after the check of OUTPUT, so a refused name ends the program before any
    // computing.
    const DemandResult result = Make_demand(settings);
    // The position in annual is the region's number; an empty annual prints nothing.
    for (std::size_t r = 0; r < result.annual.size(); ++r)
      Print_matrix(result.annual[r], static_cast<int>(r), result.interval_years);
    Print_scenario(result);
    if (result.totals.negative_areas > 0)
      std::printf("%d areas below 0 were set to 0.\n", result.totals.negative_areas);
    // largest_rescaling is a fraction, hence the factor 100: 0.0123 prints as 1.23 %.
    // year_of_largest counts from the start year, so 7 with a start in 2000 is shown as 2007.
    if (result.totals.largest_rescaling > 0)
      std::printf("Rescaled to the regions' areas by at most %.4g %% (region %d, year %d).\n",
                  100 * result.totals.largest_rescaling, result.totals.region_of_largest,
                  result.start_year + result.totals.year_of_largest);
    else
      std::printf("Every year adds up to its region's area as it is: nothing rescaled.\n");
    Print_whole_cells(result.whole_cells);
    // The file is written after the tables are printed, so they can still be read when the writing
    // fails.
    tools::Write_file(output, Format_demand(result.scenario));
    // These are model years counted from 0, not the calendar years of the tables above.
    std::printf("Wrote %s (years 0 to %d).\n", output.c_str(), result.scenario.last_year);
    // regex_match has to match the whole name: runs/demand.in2 passes, demand.in12 does not, as
    // the last dot stands for exactly one character. Another name only brings a warning; the file
    // is already written and the exit status stays 0.
    if (!std::regex_match(output, std::regex(R"((.*/)?demand\.in.)")))
      std::fprintf(stderr,
                   "Warning: the window lists only files named demand.in? (one character "
                   "after demand.in)\n");
  } catch (const std::exception& e) {
    return tools::Report_failure(PROGRAM, e);
  }
  return 0;
}
