// What whole cells can reach: the areas a whole number of a region's cells
// covers as the demand comparison measures them, and demands rounded to
// whole cells.
#pragma once

#include <vector>

namespace tervano {

// The areas of 0 to `cells` cells of one cell area: whole cells times the
// cell area in double precision in a large study area, the cell area added
// cell by cell in single precision otherwise.
class ReachableAreas {
 public:
  ReachableAreas(float cellsize, long long cells, bool large);

  double Area(long long n) const;
  // The number of cells whose area lies nearest to the demand.
  long long Nearest_cells(double demand) const;

 private:
  float cellsize_;
  long long cells_;
  bool large_;
  std::vector<float> sums_;  // without large: the sum of n cell areas
};

// Areas rounded to `cells` whole cells in all: the areas are scaled to
// add up to `cells` (negative ones count as none), each takes the whole
// cells below its share, and the cells left over go to the largest
// remainders (the lower position first among equal ones). Returns the
// cells of each; none when no area is above 0.
std::vector<long long> Whole_cells(const std::vector<double>& areas, long long cells);

// The areas of a region year by year (years x types) rounded to its
// `cells` whole cells: year 0 by Whole_cells, and every later year keeps
// the cells of the year before for each type whose area is the same as
// the year before, the others sharing the rest by Whole_cells. A type
// that is constant in the table stays exactly constant, however the
// table's totals stray from the region's area.
std::vector<std::vector<long long>> Whole_cells_by_year(
    const std::vector<std::vector<double>>& areas, long long cells);

}  // namespace tervano
