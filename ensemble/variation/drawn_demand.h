// The members' demand drawn from the scenarios: one uniform draw u per
// member moves every year, region and type alike, either between a low and
// a high scenario file (low + u (high - low)) or along the scenario's
// change from year 0 (year 0 + f (year - year 0), f between two factors).
// Being one weighted mean for the whole table, a draw keeps each year's
// total where both scenarios have it; it is then shared out in whole
// cells of each region, as tervano-demand writes a scenario, so that the
// totals are the regions' areas and the tolerances can be met.
#pragma once

#include <utility>
#include <vector>

#include "demand.h"

namespace tervano::ensemble {

class DemandDraw {
 public:
  // Between two scenarios of the same years.
  static DemandDraw Between(analysis::DemandScenario low, analysis::DemandScenario high,
                            std::vector<long long> region_cells, double cell_area);
  // The scenario's change from year 0 times a factor from low to high.
  static DemandDraw Along_change(const analysis::DemandScenario& scenario,
                                 std::pair<double, double> factors,
                                 std::vector<long long> region_cells, double cell_area);

  // The scenario of the draw u in [0, 1), in whole cells.
  analysis::DemandScenario Draw(double u) const;
  // What u means: the factor of the change, or u itself between scenarios.
  double Weight(double u) const { return first_weight_ + u * (last_weight_ - first_weight_); }

 private:
  DemandDraw(analysis::DemandScenario from, analysis::DemandScenario to, double first_weight,
             double last_weight, std::vector<long long> region_cells, double cell_area);

  analysis::DemandScenario from_, to_;  // drawn: from + w (to - from)
  double first_weight_, last_weight_;
  std::vector<long long> region_cells_;
  double cell_area_;
};

}  // namespace tervano::ensemble
