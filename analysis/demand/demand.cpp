/*
 * Computes areas by year, fits them to the regions' areas and prints them. The scenario is one
 * table that Project_markov fills a region at a time and that the two fitting functions overwrite
 * in place. Rounding belongs after rescaling, because a later rescaling could turn whole cells
 * back into fractions.
 */
#include "demand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "check/whole_cells.h"

namespace tervano::analysis {

// Needs at least one point, and distinct years, since the slope divides by their difference.
double Piecewise_linear(const std::vector<std::pair<double, double>>& points, double year) {
  if (points.size() == 1) return points[0].second;
  // For points (0, 10), (10, 20), (20, 40) and year 25 the search stops at segment 1, giving 20 +
  // 20 * 15 / 10 = 50.
  std::size_t segment = 0;  // from points[segment] to points[segment + 1]
  while (segment + 2 < points.size() && year > points[segment + 1].first) ++segment;
  const auto& [x0, y0] = points[segment];
  const auto& [x1, y1] = points[segment + 1];
  return y0 + (y1 - y0) * (year - x0) / (x1 - x0);
}

void Project_markov(DemandScenario& scenario, int region, const Eigen::VectorXd& initial,
                    const Eigen::MatrixXd& annual) {
  Eigen::RowVectorXd area = initial.transpose();
  // Storing before multiplying leaves the initial areas in year 0. The areas are a row vector, so
  // row i of `annual` spreads type i over the types it becomes.
  for (int year = 0; year <= scenario.last_year; ++year) {
    for (int t = 0; t < scenario.types; ++t) scenario.at(region, year, t) = area[t];
    area = area * annual;
  }
}

TotalsFit Fit_region_totals(DemandScenario& scenario, const std::vector<double>& region_area) {
  TotalsFit fit;
  for (int r = 0; r < scenario.regions; ++r)
    for (int y = 0; y <= scenario.last_year; ++y) {
      double sum = 0;
      for (int t = 0; t < scenario.types; ++t) {
        double& a = scenario.at(r, y, t);
        if (a < 0) {
          a = 0;
          ++fit.negative_areas;
        }
        sum += a;
      }
      if (!(sum > 0)) {
        // A region without area keeps its zeros; going on would divide 0 by 0.
        if (region_area[r] == 0) continue;
        throw std::runtime_error("region " + std::to_string(r) +
                                 " has no area of any type in year " + std::to_string(y) +
                                 ": check the observed areas");
      }
      // Areas of 30 and 50 in a region of 100 give a factor of 1.25, so 37.5 and 62.5.
      const double factor = region_area[r] / sum;
      for (int t = 0; t < scenario.types; ++t) scenario.at(r, y, t) *= factor;
      // Below 1e-9 it is the rounding of the arithmetic, not a rescaling.
      if (std::fabs(factor - 1) > std::max(fit.largest_rescaling, 1e-9)) {
        fit.largest_rescaling = std::fabs(factor - 1);
        fit.region_of_largest = r;
        fit.year_of_largest = y;
      }
    }
  return fit;
}

WholeCellsFit Round_to_whole_cells(DemandScenario& scenario, const std::vector<double>& region_area,
                                   double cellsize) {
  WholeCellsFit fit;
  fit.cellsize = cellsize;
  for (int r = 0; r < scenario.regions; ++r) {
    // An area of 1000 with cells of 300 gives 3 cells, so the rounded total can differ from the
    // region's area. A cell size of 0 gives no cells.
    const long long cells = cellsize > 0 ? std::llround(region_area[r] / cellsize) : 0;
    fit.region_cells.push_back(cells);
    // A copy of the unrounded areas: the loop below overwrites the scenario while still comparing
    // each year with year 0.
    std::vector<std::vector<double>> years(scenario.last_year + 1,
                                           std::vector<double>(scenario.types));
    for (int y = 0; y <= scenario.last_year; ++y)
      for (int t = 0; t < scenario.types; ++t) years[y][t] = scenario.at(r, y, t);
    const auto whole = Whole_cells_by_year(years, cells);
    for (int t = 0; t < scenario.types; ++t) {
      bool constant = true;
      for (int y = 0; y <= scenario.last_year; ++y) {
        constant = constant && years[y][t] == years[0][t];
        scenario.at(r, y, t) = static_cast<double>(whole[y][t]) * cellsize;
      }
      // Adds 1 for a type whose unrounded area never changes; a scenario of year 0 alone counts
      // none.
      fit.constant_types += constant && scenario.last_year > 0;
    }
  }
  return fit;
}

std::string Format_demand(const DemandScenario& scenario) {
  std::string text = std::to_string(scenario.last_year) + "\n";
  char value[64];
  for (int r = 0; r < scenario.regions; ++r)
    for (int y = 0; y <= scenario.last_year; ++y) {
      for (int t = 0; t < scenario.types; ++t) {
        std::snprintf(value, sizeof value, "%s%.9g", t == 0 ? "" : " ", scenario.at(r, y, t));
        text += value;
      }
      text += "\n";
    }
  return text;
}

}  // namespace tervano::analysis
