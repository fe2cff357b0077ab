// Figure of merit and the Kappa Simulation family on 4 x 4 maps worked
// out by hand.
#include "change.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tervano::analysis {
namespace {

// Initial, observed and simulated maps (row by row).
const std::vector<std::uint8_t> initial = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2};
// Four cells change from the initial map, counting from 0: cells 1 and 2 to category 1, cell 9 to
// 2 and cell 15 to 0.
const std::vector<std::uint8_t> observed = {0, 1, 1, 0, 0, 0, 1, 1, 1, 2, 1, 1, 2, 2, 2, 0};
// Six cells change: 1 and 9 as observed (hits), 15 to another category than observed (wrong hit),
// and 3, 5 and 10 where nothing changed (false alarms). Cell 2 stays as it was and is the miss.
const std::vector<std::uint8_t> simulated = {0, 1, 0, 1, 0, 2, 1, 1, 1, 2, 2, 1, 2, 2, 2, 1};

TEST(Change, FigureOfMeritAndItsParts) {
  const ChangeTable table = Tabulate_change(initial, observed, simulated, 3);
  const ChangeCounts c = Count_change(table);
  EXPECT_EQ(c.misses, 1);
  EXPECT_EQ(c.hits, 2);
  EXPECT_EQ(c.wrong_hits, 1);
  EXPECT_EQ(c.false_alarms, 3);
  EXPECT_EQ(c.null_successes, 9);
  // Hits over all cells that changed in either map: 2 / (1 + 2 + 1 + 3).
  EXPECT_DOUBLE_EQ(c.figure_of_merit(), 2.0 / 7);
  EXPECT_DOUBLE_EQ(c.producers_accuracy(), 2.0 / 4);
  EXPECT_DOUBLE_EQ(c.users_accuracy(), 2.0 / 6);
}

TEST(Change, PartsPerCategoryAddUp) {
  const ChangeTable table = Tabulate_change(initial, observed, simulated, 3);
  struct Expected {
    int category;
    std::int64_t misses, hits, wrong_hits, false_alarms;
  };
  // Misses, hits and wrong hits go to the category observed, false alarms to the one simulated.
  // Cell 15, observed as 0 and simulated as 1, is therefore a wrong hit of category 0.
  const Expected cases[] = {{0, 0, 0, 1, 0}, {1, 1, 1, 0, 1}, {2, 0, 1, 0, 2}};
  for (const Expected& e : cases) {
    const ChangeCounts c = Count_change_into(table, e.category);
    EXPECT_EQ(c.misses, e.misses) << e.category;
    EXPECT_EQ(c.hits, e.hits) << e.category;
    EXPECT_EQ(c.wrong_hits, e.wrong_hits) << e.category;
    EXPECT_EQ(c.false_alarms, e.false_alarms) << e.category;
  }
}

// P(o) = 11/16; P(E) = 6/16 * 16/36 + 6/16 * 22/36 + 4/16 * 9/16 = 1236/2304;
// P(max) = 6/16 * 5/6 + 6/16 * 5/6 + 4/16 * 3/4 = 13/16.
TEST(Change, KappaSimulationFamily) {
  const KappaSimulation k = Kappa_simulation(Tabulate_change(initial, observed, simulated, 3));
  EXPECT_DOUBLE_EQ(k.observed_agreement, 11.0 / 16);
  EXPECT_NEAR(k.expected_transition, 1236.0 / 2304, 1e-15);
  EXPECT_DOUBLE_EQ(k.max_transition, 13.0 / 16);
  // (11/16 - P(E)) / (1 - P(E)) = (1584 - 1236) / (2304 - 1236) = 348 / 1068.
  EXPECT_NEAR(k.kappa_simulation, 29.0 / 89, 1e-14);
  EXPECT_NEAR(k.k_transition, 53.0 / 89, 1e-14);
  EXPECT_NEAR(k.k_transloc, 29.0 / 53, 1e-14);
  EXPECT_NEAR(k.k_transition * k.k_transloc, k.kappa_simulation, 1e-14);
}

TEST(Change, NoChangeAnywhereHasNoFigureOfMerit) {
  const std::vector<std::uint8_t> same = {0, 1, 1, 0};
  const ChangeCounts c = Count_change(Tabulate_change(same, same, same, 2));
  EXPECT_EQ(c.null_successes, 4);
  // With no change in either map the figure would be 0 / 0; it is reported as NaN, not as a
  // perfect or a failed score.
  EXPECT_TRUE(std::isnan(c.figure_of_merit()));
}

}  // namespace
}  // namespace tervano::analysis
