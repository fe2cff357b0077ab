// The demand scenario of a run directory from observed maps or a table:
// linear trends through the areas of two or more maps, a Markov chain of
// two maps, or areas per year from a CSV file, per region, fitted to the
// regions' areas.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "demand.h"
#include "markov.h"

namespace tervano::analysis {

enum class DemandMethod { linear, markov, table };

struct DemandSettings {
  DemandMethod method = DemandMethod::linear;
  std::vector<std::pair<int, std::string>> maps;  // calendar year, land-cover map
  std::string table_file;                         // CSV: year[,region],<type>...
  std::string initial_file = "cov_all.0";         // start of the Markov chain
  std::string region_file = "region.fil";
};

struct DemandResult {
  DemandScenario scenario{0, 0, 0};
  int start_year = 0;
  std::vector<double> region_area;
  TotalsFit totals;
  WholeCellsFit whole_cells;
  std::vector<AnnualMatrix> annual;  // per region, Markov chain only
  int interval_years = 0;
};

// Reads main.1 and the maps of the current directory. Throws
// std::runtime_error with a message that says what to change.
DemandResult Make_demand(const DemandSettings& settings);

}  // namespace tervano::analysis
