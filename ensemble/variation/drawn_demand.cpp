/*
 * Blends two demand tables into one member's table. Both factories reduce their case to a pair of
 * tables and a range of weights; Draw turns u into a weight, blends entry by entry and rounds the
 * result to whole cells.
 */
#include "drawn_demand.h"

#include <stdexcept>

namespace tervano::ensemble {

DemandDraw::DemandDraw(analysis::DemandScenario from, analysis::DemandScenario to,
                       double first_weight, double last_weight, std::vector<long long> region_cells,
                       double cell_area)
    : from_(std::move(from)),
      to_(std::move(to)),
      first_weight_(first_weight),
      last_weight_(last_weight),
      region_cells_(std::move(region_cells)),
      cell_area_(cell_area) {}

DemandDraw DemandDraw::Between(analysis::DemandScenario low, analysis::DemandScenario high,
                               std::vector<long long> region_cells, double cell_area) {
  // Draw walks both tables with one index, so their dimensions must agree.
  if (low.last_year != high.last_year || low.regions != high.regions || low.types != high.types)
    throw std::runtime_error("the low and the high scenario cover different years (" +
                             std::to_string(low.last_year) + " and " +
                             std::to_string(high.last_year) + ")");
  // Weights from 0 to 1 make the weight equal to u: u = 0.25 between 100 and 200 gives 125.
  return {std::move(low), std::move(high), 0, 1, std::move(region_cells), cell_area};
}

DemandDraw DemandDraw::Along_change(const analysis::DemandScenario& scenario,
                                    std::pair<double, double> factors,
                                    std::vector<long long> region_cells, double cell_area) {
  // from: year 0 in every year; to: the scenario; weight: the factor.
  analysis::DemandScenario initial = scenario;
  // Each year of the start table repeats year 0, so to - from is the change since then. With 100
  // in year 0, 150 later and a factor of 1.2, Draw gives 100 + 1.2 * 50 = 160; year 0 itself stays
  // as it is.
  for (int r = 0; r < scenario.regions; ++r)
    for (int y = 0; y <= scenario.last_year; ++y)
      for (int t = 0; t < scenario.types; ++t) initial.at(r, y, t) = scenario.at(r, 0, t);
  return {std::move(initial),      scenario, factors.first, factors.second,
          std::move(region_cells), cell_area};
}

analysis::DemandScenario DemandDraw::Draw(double u) const {
  const double w = Weight(u);
  analysis::DemandScenario drawn = from_;
  for (std::size_t i = 0; i < drawn.area.size(); ++i)
    drawn.area[i] = from_.area[i] + w * (to_.area[i] - from_.area[i]);
  std::vector<double> region_area;
  for (const long long cells : region_cells_)
    region_area.push_back(static_cast<double>(cells) * cell_area_);
  // Rounding comes after the blend, since a weighted mean of whole cells is in general not whole.
  analysis::Round_to_whole_cells(drawn, region_area, cell_area_);
  return drawn;
}

}  // namespace tervano::ensemble
