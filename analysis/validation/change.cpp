/*
 * Tabulates three maps of category indices in one pass over the cells, then draws the change
 * counts and the Kappa Simulation figures from that table without touching the maps again.
 * Tabulate_change therefore comes first, and its table can be handed to the counting functions in
 * whatever order is wanted. The counters share one rule, Add, for what counts as a hit or a miss.
 * Ratios without a positive denominator come out as NaN, so a reader of the results must be ready
 * for it.
 */
#include "change.h"

#include <algorithm>
#include <limits>

#include "category_maps.h"

namespace tervano::analysis {

namespace {

double Ratio(double numerator, double denominator) {
  return denominator > 0 ? numerator / denominator : std::numeric_limits<double>::quiet_NaN();
}

// Adds the cells of one (initial, observed, simulated) combination.
void Add(ChangeCounts& c, int initial, int observed, int simulated, std::int64_t n) {
  // Change is judged against the initial category. With initial 0 and observed 1, a simulated 0 is
  // a miss, 1 a hit and 2 a wrong hit.
  const bool observed_change = observed != initial;
  const bool simulated_change = simulated != initial;
  if (observed_change && !simulated_change)
    c.misses += n;
  else if (observed_change && simulated == observed)
    c.hits += n;
  else if (observed_change)
    c.wrong_hits += n;
  else if (simulated_change)
    c.false_alarms += n;
  else
    c.null_successes += n;
}

}  // namespace

double ChangeCounts::figure_of_merit() const {
  return Ratio(hits, misses + hits + wrong_hits + false_alarms);
}
double ChangeCounts::producers_accuracy() const { return Ratio(hits, misses + hits + wrong_hits); }
double ChangeCounts::users_accuracy() const {
  return Ratio(hits, hits + wrong_hits + false_alarms);
}

// The three vectors run in parallel: the loop takes its length from initial, so the other two must
// be at least as long. An index that is not OUTSIDE must be below size, as nothing checks it
// before it addresses the table.
ChangeTable Tabulate_change(const std::vector<std::uint8_t>& initial,
                            const std::vector<std::uint8_t>& observed,
                            const std::vector<std::uint8_t>& simulated, int size) {
  ChangeTable table;
  table.size = size;
  table.counts.assign(static_cast<std::size_t>(size) * size * size, 0);
  for (std::size_t i = 0; i < initial.size(); ++i) {
    if (initial[i] == OUTSIDE || observed[i] == OUTSIDE || simulated[i] == OUTSIDE) continue;
    // With size 3, the combination (1, 2, 0) lands at (1 * 3 + 2) * 3 + 0 = 15.
    ++table.counts[(static_cast<std::size_t>(initial[i]) * size + observed[i]) * size +
                   simulated[i]];
    ++table.total;
  }
  return table;
}

ChangeCounts Count_change(const ChangeTable& table) {
  ChangeCounts c;
  for (int i = 0; i < table.size; ++i)
    for (int o = 0; o < table.size; ++o)
      for (int s = 0; s < table.size; ++s) Add(c, i, o, s, table.at(i, o, s));
  return c;
}

// Summed over the categories, these counts give those of Count_change, since a changed cell is
// booked under the category it went to.
ChangeCounts Count_change_into(const ChangeTable& table, int category) {
  ChangeCounts c;
  for (int i = 0; i < table.size; ++i)
    for (int o = 0; o < table.size; ++o)
      for (int s = 0; s < table.size; ++s) {
        const std::int64_t n = table.at(i, o, s);
        const bool observed_gain = o == category && i != category;
        const bool simulated_gain = s == category && i != category;
        // Add can only pick misses, hits or wrong hits here, because the observed map did change.
        if (observed_gain)
          Add(c, i, o, s, n);
        else if (simulated_gain && o == i)
          c.false_alarms += n;
        else if (i == category && o == category && s == category)
          c.null_successes += n;
      }
  return c;
}

// P(E_transition) = sum_j p(o=j) sum_i p(a=i|o=j) p(s=i|o=j) and
// P(max_transition) = sum_j p(o=j) sum_i min(p(a=i|o=j), p(s=i|o=j)),
// with o the initial, a the observed and s the simulated map.
KappaSimulation Kappa_simulation(const ChangeTable& table) {
  KappaSimulation k;
  // An empty table returns the zeros of the struct, not NaN.
  if (table.total == 0) return k;
  const int n = table.size;
  const double total = static_cast<double>(table.total);
  for (int j = 0; j < n; ++j) {
    // For initial category j, these are the cells that went to each category in the observed and
    // in the simulated map.
    std::vector<double> to_observed(n, 0), to_simulated(n, 0);
    double from = 0;
    for (int a = 0; a < n; ++a)
      for (int s = 0; s < n; ++s) {
        const double cells = static_cast<double>(table.at(j, a, s));
        to_observed[a] += cells;
        to_simulated[s] += cells;
        from += cells;
        if (a == s) k.observed_agreement += cells / total;
      }
    if (from == 0) continue;
    // If 10 cells go (8, 2) observed and (6, 4) simulated, expected is 0.8 * 0.6 + 0.2 * 0.4 =
    // 0.56 and most is 0.6 + 0.2 = 0.8.
    double expected = 0, most = 0;
    for (int i = 0; i < n; ++i) {
      expected += (to_observed[i] / from) * (to_simulated[i] / from);
      most += std::min(to_observed[i], to_simulated[i]) / from;
    }
    k.expected_transition += from / total * expected;
    k.max_transition += from / total * most;
  }
  k.kappa_simulation =
      Ratio(k.observed_agreement - k.expected_transition, 1 - k.expected_transition);
  k.k_transition = Ratio(k.max_transition - k.expected_transition, 1 - k.expected_transition);
  k.k_transloc =
      Ratio(k.observed_agreement - k.expected_transition, k.max_transition - k.expected_transition);
  return k;
}

}  // namespace tervano::analysis
