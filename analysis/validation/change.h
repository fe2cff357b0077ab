// Measures of simulated change against observed change from an initial
// map: the figure of merit with its four parts and producer's and user's
// accuracy (Pontius et al. 2008), and Kappa Simulation with KTransition and
// KTransloc (van Vliet et al. 2011).
#pragma once

#include <cstdint>
#include <vector>

namespace tervano::analysis {

// Cells by what the observed and the simulated map did with the initial
// map's category.
struct ChangeCounts {
  std::int64_t misses = 0;          // observed change, simulated persistence
  std::int64_t hits = 0;            // both changed, to the same category
  std::int64_t wrong_hits = 0;      // both changed, to different categories
  std::int64_t false_alarms = 0;    // observed persistence, simulated change
  std::int64_t null_successes = 0;  // both persisted

  double figure_of_merit() const;     // hits / (misses + hits + wrong hits + false alarms)
  double producers_accuracy() const;  // hits / (misses + hits + wrong hits)
  double users_accuracy() const;      // hits / (hits + wrong hits + false alarms)
};

struct KappaSimulation {
  double observed_agreement = 0;   // P(o): simulated = observed
  double expected_transition = 0;  // P(E_transition)
  double max_transition = 0;       // P(max_transition)
  double kappa_simulation = 0;     // (P(o) - P(E)) / (1 - P(E))
  double k_transition = 0;         // (P(max) - P(E)) / (1 - P(E))
  double k_transloc = 0;           // (P(o) - P(E)) / (P(max) - P(E))
};

// The three-way table of the initial, observed and simulated categories:
// counts[(initial * size + observed) * size + simulated].
struct ChangeTable {
  int size = 0;
  std::vector<std::int64_t> counts;
  std::int64_t total = 0;

  std::int64_t at(int initial, int observed, int simulated) const {
    return counts[(static_cast<std::size_t>(initial) * size + observed) * size + simulated];
  }
};

ChangeTable Tabulate_change(const std::vector<std::uint8_t>& initial,
                            const std::vector<std::uint8_t>& observed,
                            const std::vector<std::uint8_t>& simulated, int size);

// All categories together.
ChangeCounts Count_change(const ChangeTable& table);
// The changes into one category: misses, hits and wrong hits of observed
// gains of the category, false alarms of simulated gains of it where the
// observed map kept the initial category; null successes are cells of the
// category in all three maps.
ChangeCounts Count_change_into(const ChangeTable& table, int category);

KappaSimulation Kappa_simulation(const ChangeTable& table);

}  // namespace tervano::analysis
