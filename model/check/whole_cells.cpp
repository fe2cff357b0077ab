/*
 * Converts between areas and whole cell counts. ReachableAreas either multiplies or looks up
 * running sums built once in the constructor, and Nearest_cells searches the same areas that Area
 * returns, so the two agree. The rounding functions share out a region's cells, with
 * Whole_cells_by_year building each year on the counts of the one before.
 */
#include "check/whole_cells.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tervano {

ReachableAreas::ReachableAreas(float cellsize, long long cells, bool large)
    : cellsize_(cellsize), cells_(std::max(cells, 0LL)), large_(large) {
  if (large_) return;
  sums_.resize(static_cast<std::size_t>(cells_) + 1);
  float sum = 0;
  for (float& area : sums_) {
    // Stored before adding, so entry 0 is 0 and entry n holds n additions.
    area = sum;
    sum += cellsize_;
  }
}

double ReachableAreas::Area(long long n) const {
  if (large_) return static_cast<double>(n) * static_cast<double>(cellsize_);
  return sums_[static_cast<std::size_t>(n)];
}

long long ReachableAreas::Nearest_cells(double demand) const {
  // The first count whose area reaches the demand, and the one before it:
  // the areas never fall as the count grows.
  // Without a positive cell area every count covers nothing.
  if (!(cellsize_ > 0)) return 0;
  long long above = 0;
  if (large_) {
    const double cells = cellsize_ > 0 ? std::ceil(demand / cellsize_) : 0;
    // Clamped while still a double, since converting an out-of-range value to an integer is
    // undefined; the two loops then correct a quotient that rounding put off.
    above = std::isnan(cells) ? 0 : static_cast<long long>(std::clamp(cells, 0.0, 1.0 * cells_));
    while (above > 0 && Area(above - 1) >= demand) --above;
    while (above < cells_ && Area(above) < demand) ++above;
  } else {
    above = std::lower_bound(sums_.begin(), sums_.end(), demand,
                             [](float area, double value) { return area < value; }) -
            sums_.begin();
    above = std::min(above, cells_);
  }
  if (above == 0) return 0;
  // A tie takes the lower count: with cells of 1 a demand of 2.5 gives 2. A demand beyond the last
  // area makes the right side negative and gives all cells.
  return demand - Area(above - 1) <= Area(above) - demand ? above - 1 : above;
}

std::vector<long long> Whole_cells(const std::vector<double>& areas, long long cells) {
  const std::size_t n = areas.size();
  std::vector<long long> whole(n, 0);
  double total = 0;
  for (const double area : areas) total += area > 0 ? area : 0;
  if (n == 0 || cells <= 0 || !(total > 0) || !std::isfinite(total)) return whole;
  std::vector<double> remainder(n, 0);
  long long given = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double share = areas[i] > 0 ? areas[i] / total * static_cast<double>(cells) : 0;
    whole[i] = std::min(static_cast<long long>(std::floor(share)), cells - given);
    remainder[i] = share - static_cast<double>(whole[i]);
    given += whole[i];
  }
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return remainder[a] > remainder[b]; });
  // Areas 1, 1 and 2 over 5 cells have shares 1.25, 1.25 and 2.5; the floors give out 4 and the
  // third takes the last cell.
  for (std::size_t k = 0; given < cells; k = (k + 1) % n, ++given) ++whole[order[k]];
  return whole;
}

std::vector<std::vector<long long>> Whole_cells_by_year(
    const std::vector<std::vector<double>>& areas, long long cells) {
  std::vector<std::vector<long long>> whole;
  for (std::size_t y = 0; y < areas.size(); ++y) {
    if (y == 0) {
      whole.push_back(Whole_cells(areas[0], cells));
      continue;
    }
    const std::vector<double>& year = areas[y];
    std::vector<long long> counts(year.size(), 0);
    std::vector<double> changing;
    long long kept = 0;
    for (std::size_t t = 0; t < year.size(); ++t) {
      if (year[t] == areas[y - 1][t]) {
        counts[t] = whole[y - 1][t];
        kept += counts[t];
      } else {
        changing.push_back(year[t]);
      }
    }
    const std::vector<long long> shared = Whole_cells(changing, cells - kept);
    // Must repeat the comparison above, as c walks the shares in the order changing was filled.
    // With 10 cells, areas 5, 5 and then 5, 3 give 5, 5 in both years.
    for (std::size_t t = 0, c = 0; t < year.size(); ++t)
      if (year[t] != areas[y - 1][t]) counts[t] = shared[c++];
    whole.push_back(counts);
  }
  return whole;
}

}  // namespace tervano
