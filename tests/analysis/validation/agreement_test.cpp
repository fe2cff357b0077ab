// The cross-tabulation measures against tables worked out by hand, and
// the identities between them on random maps.
#include "agreement.h"

#include <gtest/gtest.h>

#include <random>

#include "category_maps.h"

namespace tervano::analysis {
namespace {

// The counts are given row by row and must hold size * size values; the total is summed here so
// that it cannot disagree with them.
CrossTab Table(int size, std::vector<std::int64_t> counts) {
  CrossTab t;
  t.size = size;
  t.counts = std::move(counts);
  for (const auto n : t.counts) t.total += n;
  return t;
}

// Rows simulated, columns observed; N = 13, agreement 9. Every category's
// disagreement is a shift (the off-diagonal cells form a cycle 0 -> 1 -> 2).
TEST(Agreement, ThreeByThreeWithShiftOnly) {
  const Agreement a = Compare_categories(Table(3, {4, 2, 0, 0, 3, 1, 1, 0, 2}));
  EXPECT_DOUBLE_EQ(a.agreement, 9.0 / 13);
  EXPECT_DOUBLE_EQ(a.quantity, 1.0 / 13);
  EXPECT_DOUBLE_EQ(a.allocation, 3.0 / 13);
  EXPECT_DOUBLE_EQ(a.exchange, 0);
  EXPECT_DOUBLE_EQ(a.shift, 3.0 / 13);
  // Pe = (6*5 + 4*5 + 3*3) / 169, kappa = 58 / 110.
  EXPECT_DOUBLE_EQ(a.expected_agreement, 59.0 / 169);
  EXPECT_NEAR(a.kappa, 58.0 / 110, 1e-15);
  // In cells of 13. The row sums are 6, 4, 3 and the column sums 5, 5, 3; a category's quantity is
  // the difference of its two sums, its allocation twice the smaller of its off-diagonal row and
  // column sums. For category 0 these are 6 - 5 = 1 and 2 * min(2, 1) = 2. The map's figures are
  // half the sums over the categories: 1 and 3 cells.
  const double q[] = {1, 1, 0}, alloc[] = {2, 2, 2};
  for (int j = 0; j < 3; ++j) {
    EXPECT_DOUBLE_EQ(a.per_category[j].quantity, q[j] / 13) << j;
    EXPECT_DOUBLE_EQ(a.per_category[j].allocation, alloc[j] / 13) << j;
    EXPECT_DOUBLE_EQ(a.per_category[j].exchange, 0) << j;
    EXPECT_DOUBLE_EQ(a.per_category[j].shift, alloc[j] / 13) << j;
  }
  // The producer's accuracy divides the 4 agreeing cells by the observed column's 5, the user's
  // accuracy by the simulated row's 6.
  EXPECT_DOUBLE_EQ(a.per_category[0].producers_accuracy, 4.0 / 5);
  EXPECT_DOUBLE_EQ(a.per_category[0].users_accuracy, 4.0 / 6);
}

// N = 12, agreement 8: categories 0 and 1 swap one cell pair (exchange),
// quantity 2 cells.
TEST(Agreement, ThreeByThreeWithExchange) {
  const Agreement a = Compare_categories(Table(3, {3, 1, 0, 2, 4, 1, 0, 0, 1}));
  EXPECT_DOUBLE_EQ(a.quantity, 2.0 / 12);
  EXPECT_DOUBLE_EQ(a.allocation, 2.0 / 12);
  EXPECT_DOUBLE_EQ(a.exchange, 2.0 / 12);
  // A tolerance around zero, as the shift may carry a rounding error.
  EXPECT_NEAR(a.shift, 0, 1e-16);
  const double q[] = {1, 2, 1}, e[] = {2, 2, 0};
  for (int j = 0; j < 3; ++j) {
    EXPECT_DOUBLE_EQ(a.per_category[j].quantity, q[j] / 12) << j;
    EXPECT_DOUBLE_EQ(a.per_category[j].exchange, e[j] / 12) << j;
  }
}

TEST(Agreement, IdentitiesOnRandomMaps) {
  // The fixed seed makes every run of the test draw the same maps.
  std::mt19937 random(7);
  for (int trial = 0; trial < 20; ++trial) {
    const int size = 2 + trial % 5;
    std::vector<std::uint8_t> s(500), o(500);
    for (std::size_t i = 0; i < s.size(); ++i) {
      o[i] = static_cast<std::uint8_t>(random() % size);
      // About two thirds of the cells copy the observed category, which is why it is drawn first;
      // the maps then agree well beyond chance, yet leave disagreement of each kind to split up.
      s[i] = random() % 3 == 0 ? static_cast<std::uint8_t>(random() % size) : o[i];
      if (random() % 50 == 0) s[i] = OUTSIDE;
    }
    const CrossTab t = Cross_tabulate(s, o, size);
    const Agreement a = Compare_categories(t);
    EXPECT_NEAR(a.disagreement, a.quantity + a.allocation, 1e-12);
    EXPECT_NEAR(a.allocation, a.exchange + a.shift, 1e-12);
    double q = 0, alloc = 0, e = 0, sh = 0;
    for (const auto& c : a.per_category) {
      q += c.quantity;
      alloc += c.allocation;
      e += c.exchange;
      sh += c.shift;
      EXPECT_GE(c.shift, -1e-12);
    }
    // A cell simulated as i and observed as j counts in the disagreement of both categories, so
    // the sums over the categories are twice the map's figures.
    EXPECT_NEAR(q, 2 * a.quantity, 1e-12);
    EXPECT_NEAR(alloc, 2 * a.allocation, 1e-12);
    EXPECT_NEAR(e, 2 * a.exchange, 1e-12);
    EXPECT_NEAR(sh, 2 * a.shift, 1e-12);
  }
}

TEST(IndexMaps, SharedCellsWithDataAndShapes) {
  // The third cell has no data in the first map and the fourth none in the second, so both are
  // OUTSIDE in both results. The codes 3 and 7 become the indices 0 and 1, their places in the
  // sorted list of categories.
  const CodeMap a{2, 2, {3, 7, NO_DATA, 3}}, b{2, 2, {7, 7, 3, NO_DATA}};
  const IndexedMaps m = Index_maps({&a, &b}, {"a.asc", "b.asc"});
  EXPECT_EQ(m.categories, (std::vector<int>{3, 7}));
  EXPECT_EQ(m.cells_with_data, 2);
  EXPECT_EQ(m.maps[0], (std::vector<std::uint8_t>{0, 1, OUTSIDE, OUTSIDE}));
  EXPECT_EQ(m.maps[1], (std::vector<std::uint8_t>{1, 1, OUTSIDE, OUTSIDE}));

  // Also four cells, so a comparison of the cell counts alone would let this map through.
  const CodeMap c{1, 4, {0, 0, 0, 0}};
  try {
    Index_maps({&a, &c}, {"a.asc", "c.asc"});
    FAIL() << "maps of different shape accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "c.asc has 1 rows and 4 columns, a.asc has 2 and 2: compare maps of the same "
                 "grid (resample one first)");
  }
}

}  // namespace
}  // namespace tervano::analysis
