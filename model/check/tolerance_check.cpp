/*
 * Tests whether whole cells can meet the tolerances of main.1 for the demands of each year from 1
 * on. For each type and set it takes the nearest reachable area and its deviation, which feed
 * three tests: the type's own tolerance, whether all types of a set fit its cells at once, and the
 * average over the year. Misses are collected while the years run and reported afterwards, so each
 * message can carry its count of later years.
 */
#include "check/tolerance_check.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "check/iteration_sets.h"
#include "check/whole_cells.h"
#include "engine/deviation.h"

namespace tervano::check {

namespace {

// Cells of each iteration set (a protected cell counts for its region).
std::vector<long long> Cells_of_sets(const TextGrid<int>& regions, const MainParameters& m) {
  std::vector<long long> cells(Sets(m), 0);
  for (const int code : regions.values) {
    const int set = Set_of(code, m);
    if (set >= 0 && set < static_cast<int>(cells.size())) ++cells[set];
  }
  return cells;
}

std::string Figure(double value) {
  char text[32];
  (void)std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string Deviation_text(double value, const MainParameters& m) {
  return Figure(value) + (m.iteration_mode == 0 ? " %" : "");
}

std::string Later_years(int later) {
  return later > 0 ? " (and in " + std::to_string(later) + " later years)" : "";
}

// The first year a tolerance is missed in, and how many later ones.
struct Missed {
  int first = 0;
  int later = 0;
  std::string message;
  // Years must come in ascending order, since the first call fixes the message and later ones only
  // count. A first of 0 can mean "none" because the years tested start at 1.
  void Add(int year, const std::string& text) {
    if (first == 0) {
      first = year;
      message = text;
    } else {
      ++later;
    }
  }
};

// The counts of cells around `nearest` whose deviation meets the tolerance
// per type: an interval, since the deviation grows with the distance of
// the area from the demand.
struct Meeting {
  long long least = 0;
  long long most = 0;
};

// Needs nearest to meet the tolerance itself and to lie within 0 to cells, as neither search tests
// its starting point. If counts 3 to 6 of 10 meet and nearest is 4, the first search tries 2 and 3
// and ends at 3; the second tries 7, 5 and 6 and ends at 6.
Meeting Counts_meeting(const ReachableAreas& areas, long long cells, long long nearest,
                       double demand, const MainParameters& m) {
  const auto meets = [&](long long n) {
    double dev = 0;
    Deviation_in_mode(m.iteration_mode, areas.Area(n), demand, dev);
    return !(static_cast<float>(dev) > m.max_ind_diff);
  };
  long long low = 0, high = nearest;  // the first count that meets lies in [low, high]
  while (low < high) {
    const long long mid = low + (high - low) / 2;
    if (meets(mid))
      high = mid;
    else
      low = mid + 1;
  }
  Meeting meeting{low, 0};
  low = nearest;
  high = cells;  // the last count that meets lies in [low, high]
  while (low < high) {
    // Rounded up, unlike the search above: with low 5 and high 6 a middle rounded down would be 5,
    // and low = mid would loop forever.
    const long long mid = high - (high - low) / 2;
    if (meets(mid))
      low = mid;
    else
      high = mid - 1;
  }
  meeting.most = low;
  return meeting;
}

}  // namespace

// Six decimals survive the text, so a float 0.1, slightly more than 0.1 as a double, comes back as
// the double nearest 0.1. The buffer has room for the largest finite float, which has 39 digits
// before the point.
double Demand_as_run_reads_it(float value) {
  char text[64];
  (void)std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  return std::strtod(text, nullptr);
}

void Check_tolerances(const Scenario& scenario, const MainParameters& m,
                      const TextGrid<int>& regions, bool large, const TypeNames& names,
                      CheckReport& report) {
  if (m.iteration_mode != 0 && m.iteration_mode != 1) return;
  const int sets = Sets(m);
  const std::vector<long long> cells = Cells_of_sets(regions, m);
  std::vector<ReachableAreas> reachable;
  for (int r = 0; r < sets; ++r) reachable.emplace_back(m.cellsize, cells[r], large);

  const int last = std::min(scenario.last_year, m.Years());
  std::vector<Missed> per_type(static_cast<std::size_t>(sets) * m.n_cover);
  std::vector<Missed> together(sets);
  Missed average;
  for (int y = 1; y <= last; ++y) {
    float total = 0;  // summed as the demand comparison sums it
    // Per set: the fewest and the most cells the types may take together,
    // each within its tolerance; -1 once a type cannot meet its own.
    std::vector<long long> least(sets, 0), most(sets, 0);
    for (int t = 0; t < m.n_cover; ++t)
      for (int r = 0; r < sets; ++r) {
        const double demand = Demand_as_run_reads_it(scenario.demand[r][y][t]);
        const long long n = reachable[r].Nearest_cells(demand);
        const double area = reachable[r].Area(n);
        double dev = 0;
        Deviation_in_mode(m.iteration_mode, area, demand, dev);
        // Added for types that miss their tolerance too, and rounded to single precision at each
        // step, so the order of the type and region loops can affect the last digits.
        total = static_cast<float>(total + dev);
        if (!(static_cast<float>(dev) > m.max_ind_diff)) {
          if (least[r] < 0) continue;
          const Meeting meeting = Counts_meeting(reachable[r], cells[r], n, demand, m);
          least[r] += meeting.least;
          most[r] += meeting.most;
          continue;
        }
        // Marks the set as settled for this year: further types are still tested on their own, but
        // the joint test below skips the set.
        least[r] = most[r] = -1;
        per_type[static_cast<std::size_t>(r) * m.n_cover + t].Add(
            y, "year " + std::to_string(y) + ": " + names.Type(t) + Of_region(r, sets) +
                   " is to cover " + Figure(demand) + "; the nearest area whole cells reach is " +
                   Figure(area) + " (" + std::to_string(n) + " cells of " + Figure(m.cellsize) +
                   "), a deviation of " + Deviation_text(dev, m) + ", beyond the tolerance of " +
                   Deviation_text(m.max_ind_diff, m) + " per type in main.1");
      }
    for (int r = 0; r < sets; ++r) {
      // The set's cells must lie between the two sums. Three types needing at least 4 cells each
      // make 12, which 10 cells cannot supply; if they may take at most 3 each, 9 leaves one cell
      // over.
      if (least[r] < 0 || (least[r] <= cells[r] && cells[r] <= most[r])) continue;
      // A total beyond the region's area is reported on its own.
      const double area = static_cast<double>(cells[r]) * m.cellsize;
      if (Beyond(std::fabs(Demand_total(scenario, r, y, m.n_cover) - area), area, m.max_avg_diff,
                 m))
        continue;
      together[r].Add(y, "year " + std::to_string(y) + ": the " + std::to_string(cells[r]) +
                             " cells" + Of_region(r, sets) +
                             " cannot meet every type's tolerance at once: within their tolerances "
                             "the types cover " +
                             (least[r] > cells[r] ? "at least " + std::to_string(least[r])
                                                  : "at most " + std::to_string(most[r])) +
                             " cells");
    }
    // Each type has its nearest area here regardless of whether the counts add up to the region's
    // cells, so an actual allocation can only do as well or worse.
    const double mean = static_cast<double>(total) / (m.n_cover * m.n_regions);
    if (mean > m.max_avg_diff)
      average.Add(y, "year " + std::to_string(y) +
                         ": the smallest average deviation whole cells reach is " +
                         Deviation_text(mean, m) + ", beyond the average tolerance of " +
                         Deviation_text(m.max_avg_diff, m) + " in main.1");
  }
  for (const Missed& missed : per_type)
    if (missed.first > 0)
      report.errors.push_back(
          {scenario.file, 0, -1, -1, missed.message + Later_years(missed.later)});
  for (const Missed& missed : together)
    if (missed.first > 0)
      report.errors.push_back(
          {scenario.file, 0, -1, -1, missed.message + Later_years(missed.later)});
  if (average.first > 0)
    report.errors.push_back(
        {scenario.file, 0, -1, -1, average.message + Later_years(average.later)});
}

}  // namespace tervano::check
