// Demand scenarios: areas per region, year and cover type, made from
// observed areas or a Markov chain, fitted to the regions' areas and
// written in the layout the model reads.
#pragma once

#include <Eigen/Core>
#include <string>
#include <utility>
#include <vector>

namespace tervano::analysis {

struct DemandScenario {
  int last_year = 0;  // N: the years 0 to N
  int regions = 0;
  int types = 0;
  std::vector<double> area;  // [(region * (N + 1) + year) * types + type]

  DemandScenario(int n, int r, int t)
      : last_year(n), regions(r), types(t), area(static_cast<std::size_t>(r) * (n + 1) * t, 0) {}
  double& at(int region, int year, int type) {
    return area[(static_cast<std::size_t>(region) * (last_year + 1) + year) * types + type];
  }
  double at(int region, int year, int type) const {
    return area[(static_cast<std::size_t>(region) * (last_year + 1) + year) * types + type];
  }
};

// The value at `year` of the line through (year, value) points sorted by
// year: interpolated between neighbours, extrapolated along the first or
// last segment; one point gives a constant.
double Piecewise_linear(const std::vector<std::pair<double, double>>& points, double year);

// Areas from year 0: area(year + 1) = area(year) P, with P the region's
// annual transition matrix.
void Project_markov(DemandScenario& scenario, int region, const Eigen::VectorXd& initial,
                    const Eigen::MatrixXd& annual);

struct TotalsFit {
  int negative_areas = 0;        // areas below 0, set to 0
  double largest_rescaling = 0;  // largest |factor - 1| over the years and regions
  int region_of_largest = 0;
  int year_of_largest = 0;
};

// Sets areas below 0 to 0, then rescales each year of each region so that
// its areas add up to the region's area. Throws std::runtime_error when a
// year of a region with area has no area left to rescale.
TotalsFit Fit_region_totals(DemandScenario& scenario, const std::vector<double>& region_area);

struct WholeCellsFit {
  double cellsize = 0;
  std::vector<long long> region_cells;  // the cells each region's years add up to
  int constant_types = 0;               // types of a region the same in every year
};

// Rounds each region's years to whole cells of `cellsize` (largest
// remainders, the region's cells in all every year, a type that is the
// same as the year before keeping its cells): each area becomes its cells
// times the cell area. Areas below 0 count as none.
WholeCellsFit Round_to_whole_cells(DemandScenario& scenario, const std::vector<double>& region_area,
                                   double cellsize);

// The scenario file: N, then per region and year one line of the types'
// areas.
std::string Format_demand(const DemandScenario& scenario);

}  // namespace tervano::analysis
