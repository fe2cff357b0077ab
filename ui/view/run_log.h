// What a run's log.fil tells about the run: its parameters and, for every
// simulated year, the demand of each type and region and every iteration
// line (the allocated areas and the deviations of each pass).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tervano {

// One iteration line of the log.
struct Pass_record {
  int pass = 0;
  // Allocated area per iteration set and type position, as logged.
  std::vector<std::vector<double>> allocated;
  double largest_deviation = 0;
  double average_deviation = 0;
};

struct Year_record {
  int index = 0;  // 1 for the first simulated year
  // Demand per region and type number, as logged ("%8.1lf").
  std::vector<std::vector<double>> demand;
  std::vector<Pass_record> passes;  // empty when the log holds no iteration lines
};

struct Run_log {
  // The echo of the main parameters, name and value, in the log's order.
  std::vector<std::pair<std::string, std::string>> parameters;
  std::string demand_file, region_file;
  int n_cover = 0;
  int n_regions = 1;
  int nrows = 0, ncols = 0;
  int start_year = 0, end_year = 0;
  int output_switch = 0;
  int region_switch = 0;
  bool percentage_deviations = true;  // iteration mode 0; areas otherwise
  double average_allowed = 0;         // the tolerances of the deviations
  double largest_allowed = 0;
  double cellsize = 0;  // the area of one cell
  double xll = 0, yll = 0;
  double gridsize = 0;  // the side of one cell
  std::vector<int> cover_codes;
  std::vector<Year_record> years;
  bool finished = false;   // the end line was written
  std::string error_line;  // the first line that reports an error, if any

  // The number of iteration sets: one per region with region-specific
  // regressions, one otherwise.
  int Sets() const { return region_switch == 1 ? n_regions : 1; }
  int Calendar_year(int index) const { return start_year + index; }
};

// A year's figures by type position, summed over the regions: the demand
// and the allocated area of the last pass, with the number of passes and
// the last pass's deviations (all 0 without iteration lines).
struct Year_totals {
  int index = 0;
  std::vector<double> demand, allocated;
  int passes = 0;
  double largest_deviation = 0, average_deviation = 0;
  bool has_passes = false;
};
Year_totals Totals_of(const Year_record& year, int n_cover);

// Reads the log text. Lines it does not know are passed over, so that a log
// of a run still in progress or cut short reads as far as it goes.
Run_log Parse_run_log(const std::string& text);

// Reads a log file; nothing when it cannot be read (the reason in `error`).
std::optional<Run_log> Read_run_log(const std::string& path, std::string& error);

}  // namespace tervano
