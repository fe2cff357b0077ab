// What whole cells can reach: the nearest area against a search of every
// count, and demands rounded to whole cells.
#include "check/whole_cells.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace tervano::testing {
namespace {

// The count whose area lies nearest, by trying every count.
long long Nearest_by_search(const ReachableAreas& areas, long long cells, double demand) {
  long long best = 0;
  for (long long n = 1; n <= cells; ++n)
    if (std::fabs(areas.Area(n) - demand) < std::fabs(areas.Area(best) - demand)) best = n;
  return best;
}

TEST(ReachableAreasTest, AreasAreTheRunsMeasures) {
  // 71423 cells of 0.081225: 5799.1 added up in single precision, 5801.3
  // as whole cells times the cell area.
  const ReachableAreas classic(0.081225f, 80000, false);
  const ReachableAreas large(0.081225f, 80000, true);
  float sum = 0;
  for (int i = 0; i < 71423; ++i) sum += 0.081225f;
  EXPECT_EQ(classic.Area(71423), sum);
  EXPECT_EQ(large.Area(71423), 71423 * static_cast<double>(0.081225f));
  EXPECT_NEAR(classic.Area(71423), 5799.12, 0.01);
  EXPECT_NEAR(large.Area(71423), 5801.33, 0.01);
  EXPECT_EQ(large.Nearest_cells(5801.333), 71423);
  EXPECT_EQ(classic.Nearest_cells(5801.333), 71450);  // the sum lags 27 cells behind
}

TEST(ReachableAreasTest, NearestCountAgreesWithASearchOfEveryCount) {
  std::mt19937 draws(7);
  for (const float cell : {0.09f, 0.081225f, 900.0f, 1.0f, 0.25f}) {
    for (const bool large : {false, true}) {
      const long long cells = 3000;
      const ReachableAreas areas(cell, cells, large);
      std::uniform_real_distribution<double> demand(-2.0 * cell, (cells + 2.0) * cell);
      for (int i = 0; i < 200; ++i) {
        const double d = demand(draws);
        const long long n = areas.Nearest_cells(d);
        const long long best = Nearest_by_search(areas, cells, d);
        EXPECT_EQ(std::fabs(areas.Area(n) - d), std::fabs(areas.Area(best) - d))
            << cell << " " << large << " " << d;
      }
    }
  }
}

TEST(WholeCellsTest, LargestRemaindersFillTheCells) {
  struct Case {
    std::vector<double> areas;
    long long cells;
    std::vector<long long> whole;
  };
  const Case cases[] = {
      {{1, 1, 1}, 10, {4, 3, 3}},       // equal remainders: the lower position first
      {{2.5, 2.5, 5}, 10, {3, 2, 5}},   // 2.5 and 2.5: the first half goes first
      {{0.45, 0.63}, 12, {5, 7}},       // scaled from hectares to the 12 cells
      {{0.2, 0.2, 0.6}, 7, {2, 1, 4}},  // 1.4, 1.4, 4.2: the remainders .4 .4 .2
      {{-1, 3, 1}, 4, {0, 3, 1}},       // a negative area counts as none
      {{0, 0}, 5, {0, 0}},              // nothing to share out
      {{1e-300, 1}, 3, {0, 3}},         // a share far below a cell
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Whole_cells(c.areas, c.cells), c.whole) << c.areas[0] << " " << c.cells;
  }
}

TEST(WholeCellsTest, TypeConstantInTheTableStaysConstant) {
  // Year 1's table is a hair off the area (20.00001 for 20 cells): scaled
  // each year on its own, type 0 would get 11 cells, then 10.
  const std::vector<std::vector<double>> table{{10.5, 9.5}, {10.5, 9.50001}, {10.5, 5.5}};
  EXPECT_EQ(Whole_cells(table[1], 20), (std::vector<long long>{10, 10}));
  EXPECT_EQ(Whole_cells_by_year(table, 20),
            (std::vector<std::vector<long long>>{{11, 9}, {11, 9}, {11, 9}}));
  // The others share the cells the constant types leave.
  const std::vector<std::vector<double>> growing{{4, 3, 3}, {4, 2, 4}, {4, 1, 5}};
  EXPECT_EQ(Whole_cells_by_year(growing, 7),
            (std::vector<std::vector<long long>>{{3, 2, 2}, {3, 1, 3}, {3, 1, 3}}));
}

}  // namespace
}  // namespace tervano::testing
