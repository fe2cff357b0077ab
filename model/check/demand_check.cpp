/*
 * Reads a demand scenario into a table by region set, year and type, then compares it with the
 * cells that could meet it. Read_scenario sets read only once the table is complete and covers the
 * run's years. Check_demand counts cells per set from the region and cover grids and tests totals,
 * rises and falls against those counts and the conversion matrix. Masks and ages narrow the counts
 * of year 1 only. Faults go to report.errors under the scenario's file name, surplus input to
 * report.notes.
 */
#include "check/demand_check.h"

#include <cmath>
#include <cstdio>

#include "check/checked_reader.h"
#include "check/iteration_sets.h"

namespace tervano::check {

namespace {

// The range runs from -9998 up to but not including -9900. Set_of subtracts the same base, so
// -9996 is a protected cell of region 2.
bool Is_protected(int code) { return code >= PROTECTED_BASE_CODE && code < PROTECTED_LIMIT_CODE; }

std::string Area(double value) {
  char text[32];
  (void)std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// Whether a cell of type from may hold type to in the first year under the
// conversion entry (mask of a factor, ages of age.0); masks of other grids
// and ages drawn at random are taken as permitting.
bool Admitted(int entry, std::size_t cell, const TextGrid<int>* ages,
              const std::vector<std::optional<TextGrid<float>>>& factors) {
  if (entry == 0) return false;
  if (entry >= 2 && entry <= 99) {
    if (entry < static_cast<int>(factors.size()) && factors[entry])
      return factors[entry]->values[cell] != 0;
    return true;
  }
  // The age bound is the entry less 101: 103 admits cells of age 2 or more, and -103 on the next
  // line those of age 2 or less. Without an age grid both fall through to true.
  if (entry > 100 && ages != nullptr) return ages->values[cell] >= entry - 101;
  if (entry < -100 && ages != nullptr) return ages->values[cell] <= -entry - 101;
  return true;
}

// Which type may become which in any number of years (entries that are not
// 0 taken as permitting).
std::vector<std::vector<bool>> Reachable_types(const std::vector<std::vector<int>>& allow) {
  const int n = static_cast<int>(allow.size());
  std::vector<std::vector<bool>> reach(n, std::vector<bool>(n, false));
  for (int i = 0; i < n; ++i) {
    reach[i][i] = true;
    for (int j = 0; j < n; ++j) reach[i][j] = reach[i][j] || allow[i][j] != 0;
  }
  // Transitive closure: k, the type passed through, has to be the outermost loop, or longer chains
  // could be missed. With 0 to 1 and 1 to 2 allowed, k = 1 adds 0 to 2.
  for (int k = 0; k < n; ++k)
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) reach[i][j] = reach[i][j] || (reach[i][k] && reach[k][j]);
  return reach;
}

}  // namespace

// Callers choose the sign: an absolute value tests both directions, a signed one a shortage alone.
// In mode 0 a difference of 5 on a reference of 200 is 2.5 percent; with a reference of 0 or less
// a positive difference is beyond without a division.
bool Beyond(double difference, double reference, float tolerance, const MainParameters& m) {
  if (difference <= 0) return false;
  if (m.iteration_mode == 0) return reference <= 0 || 100 * difference / reference > tolerance;
  return difference > tolerance;
}

double Demand_total(const Scenario& scenario, int set, int year, int types) {
  double total = 0;
  for (int t = 0; t < types; ++t) total += scenario.demand[set][year][t];
  return total;
}

Scenario Read_scenario(const std::string& demand_file, const MainParameters& m,
                       const TypeNames& names, CheckReport& report) {
  Scenario scenario;
  scenario.file = demand_file;
  CheckedReader in;
  if (!in.Open(demand_file, report.errors) || !in.Int(scenario.last_year)) return scenario;
  if (scenario.last_year < 0 || scenario.last_year > 100) {
    in.Fail("last year " + std::to_string(scenario.last_year) + " is outside 0 to 100");
    return scenario;
  }
  // One year more than last_year, because year 0 is stored too as the base that year 1 rises or
  // falls from.
  scenario.demand.assign(Sets(m), std::vector<std::vector<float>>(scenario.last_year + 1,
                                                                  std::vector<float>(m.n_cover)));
  int r = 0, y = 0, t = 0;
  // The lambda refers to r, y and t themselves, so the loops below must use these variables and
  // not declare their own, or a fault would name the wrong place.
  in.Set_context(
      [&] { return "year " + std::to_string(y) + ", " + names.Type(t) + Of_region(r, Sets(m)); });
  for (r = 0; r < Sets(m); ++r)
    for (y = 0; y <= scenario.last_year; ++y)
      for (t = 0; t < m.n_cover; ++t)
        if (!in.Real(scenario.demand[r][y][t])) return scenario;
  in.Set_context(nullptr);
  // The table is full here, yet read stays false, which tells the caller that it is too short for
  // the run.
  if (scenario.last_year < m.Years()) {
    report.errors.push_back({demand_file, 0, -1, -1,
                             "the scenario ends with year " + std::to_string(scenario.last_year) +
                                 ", the run needs years up to " + std::to_string(m.Years()) + " (" +
                                 std::to_string(m.end_year) + ")"});
    return scenario;
  }
  if (scenario.last_year > m.Years())
    report.notes.push_back({demand_file, 0, -1, -1,
                            "not used: years " + std::to_string(m.Years() + 1) + " to " +
                                std::to_string(scenario.last_year) +
                                " of the scenario lie past the end year " +
                                std::to_string(m.end_year)});
  if (!in.At_end())
    report.notes.push_back({demand_file, 0, -1, -1, "not used: values after the last year"});
  scenario.read = true;
  return scenario;
}

// Needs a scenario whose table is filled up to the last year tested, since demand is indexed
// without a guard. Cover and ages must match regions cell for cell.
void Check_demand(const Scenario& scenario, const MainParameters& m, const TextGrid<int>& cover,
                  const TextGrid<int>& regions, const TextGrid<int>* ages,
                  const std::vector<std::vector<int>>& allow,
                  const std::vector<std::optional<TextGrid<float>>>& factors,
                  const TypeNames& names, CheckReport& report) {
  const int sets = Sets(m);
  const int types = m.n_cover;
  const double cell = m.cellsize;
  // Cells of each set; cells that may hold each type in year 1, and in any
  // year.
  std::vector<long long> cells(sets, 0);
  std::vector<std::vector<long long>> first_year(sets, std::vector<long long>(types, 0));
  std::vector<std::vector<long long>> any_year = first_year;
  const auto reach = Reachable_types(allow);
  for (std::size_t i = 0; i < regions.values.size(); ++i) {
    const int set = Set_of(regions.values[i], m);
    if (set < 0 || set >= sets) continue;
    // Counted before the cover code is tested, so a cell whose type is out of range still adds to
    // the set's area.
    ++cells[set];
    const int from = cover.values[i];
    if (from < 0 || from >= types) continue;
    for (int to = 0; to < types; ++to) {
      // A protected cell keeps its type, so it counts only towards the type it already has, in
      // year 1 and later.
      if (Is_protected(regions.values[i])) {
        first_year[set][to] += from == to;
        any_year[set][to] += from == to;
        continue;
      }
      first_year[set][to] += Admitted(allow[from][to], i, ages, factors);
      any_year[set][to] += reach[from][to];
    }
  }

  const int last = std::min(scenario.last_year, m.Years());
  const auto where = [&](int set) { return Of_region(set, sets); };
  std::vector<InputProblem> found;
  for (int r = 0; r < sets; ++r) {
    const double area = static_cast<double>(cells[r]) * cell;
    int first_total = 0, later_totals = 0;
    for (int y = 1; y <= last; ++y) {
      const double total = Demand_total(scenario, r, y, types);
      if (!Beyond(std::fabs(total - area), area, m.max_avg_diff, m)) continue;
      if (first_total == 0)
        first_total = y;
      else
        ++later_totals;
    }
    if (first_total > 0) {
      const double total = Demand_total(scenario, r, first_total, types);
      found.push_back(
          {"", 0, -1, -1,
           "year " + std::to_string(first_total) + ": the demand" + where(r) + " totals " +
               Area(total) + ", its area is " + Area(area) + " (" + std::to_string(cells[r]) +
               " cells of " + Area(cell) + "), beyond the tolerance of main.1" +
               (later_totals > 0 ? " (and in " + std::to_string(later_totals) + " later years)"
                                 : "")});
    }
    for (int t = 0; t < types; ++t) {
      for (int y = 1; y <= last; ++y) {
        const double demand = scenario.demand[r][y][t];
        // Year 1 allows a single step from the present cover. Later years use the closure, which
        // leaves out ages and masks and so gives a looser limit.
        const long long may = y == 1 ? first_year[r][t] : any_year[r][t];
        // Only a rise is tested. With cells of 25, a demand of 500 and 16 cells able to hold the
        // type, 100 is lacking, which mode 0 takes as 20 percent of the demand.
        if (demand > scenario.demand[r][y - 1][t] &&
            Beyond(demand - may * cell, demand, m.max_ind_diff, m)) {
          found.push_back({"", 0, -1, -1,
                           "year " + std::to_string(y) + ": " + names.Type(t) + " is to reach " +
                               Area(demand) + where(r) + ", but only " + std::to_string(may) +
                               " cells (" + Area(may * cell) +
                               ") may hold it under allow.txt, the masks, the ages and the "
                               "protected cells"});
          break;
        }
      }
      for (int y = 1; y <= last; ++y) {
        if (!(scenario.demand[r][y][t] < scenario.demand[r][y - 1][t])) continue;
        bool taken = false;
        for (int k = 0; k < types; ++k) taken = taken || (k != t && allow[t][k] != 0);
        if (!taken)
          found.push_back({"", 0, -1, -1,
                           "year " + std::to_string(y) + ": the demand of " + names.Type(t) +
                               where(r) + " falls, but allow.txt lets no " +
                               "other type take its cells" +
                               (m.staticity[t] == 1 ? " (staticity 1)" : "")});
        // Stops at the first fall whether or not it was reported: allow is the same for every
        // year, so later falls would give the same answer.
        break;
      }
    }
  }
  for (InputProblem& problem : found) {
    problem.file = scenario.file;
    report.errors.push_back(std::move(problem));
  }
}

}  // namespace tervano::check
