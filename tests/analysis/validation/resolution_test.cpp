// Agreement across resolutions on 4 x 4 maps worked out by hand, and the
// identities with the cell-by-cell measures on random maps.
#include "resolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "agreement.h"
#include "category_maps.h"

namespace tervano::analysis {
namespace {

// Eight cells of each category in both maps (no quantity disagreement),
// twelve of sixteen cells agree.
const std::vector<std::uint8_t> a = {0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1};
const std::vector<std::uint8_t> b = {0, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 0, 1};

TEST(MovingWindows, FourByFour) {
  const auto fits = Moving_window_fit(a, b, 4, 4, 2, {1, 2, 3, 4});
  // F_1: agreeing cells score 1, the others 0; F_2: four of nine windows
  // differ by one cell of eight halves (0.75), five agree (1); F_3: each
  // of four windows differs by one cell (1 - 2/18); F_4: no quantity
  // disagreement.
  const double expected[] = {0.75, 8.0 / 9, 8.0 / 9, 1};
  const std::int64_t windows[] = {16, 9, 4, 1};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(fits[k].fit, expected[k], 1e-15) << fits[k].width;
    EXPECT_EQ(fits[k].windows, windows[k]) << fits[k].width;
  }
  const double w[] = {1, std::exp(-0.1), std::exp(-0.2), std::exp(-0.3)};
  EXPECT_NEAR(Weighted_fit(fits, 0.1),
              (0.75 * w[0] + 8.0 / 9 * w[1] + 8.0 / 9 * w[2] + w[3]) / (w[0] + w[1] + w[2] + w[3]),
              1e-15);
  EXPECT_NEAR(Weighted_fit(fits, 0), (0.75 + 16.0 / 9 + 1) / 4, 1e-15);
}

TEST(Blocks, FourByFour) {
  const auto levels = Block_agreement(a, b, 4, 4, 2);
  ASSERT_EQ(levels.size(), 3u);
  // Blocks of 2: 3 + 3 + 4 + 4 of 16 cells agree in their shares.
  const double expected[] = {0.75, 14.0 / 16, 1};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(levels[k].block, 1 << k);
    EXPECT_DOUBLE_EQ(levels[k].agreement, expected[k]);
    EXPECT_DOUBLE_EQ(levels[k].quantity, 0);
    EXPECT_DOUBLE_EQ(levels[k].allocation, 1 - expected[k]);
  }
}

TEST(Resolution, IdentitiesWithTheCrossTabulation) {
  std::mt19937 random(11);
  for (const auto& [rows, cols] : {std::pair{7, 5}, std::pair{12, 12}, std::pair{3, 17}}) {
    std::vector<std::uint8_t> x(rows * cols), y(rows * cols);
    for (std::size_t i = 0; i < x.size(); ++i) {
      x[i] = static_cast<std::uint8_t>(random() % 4);
      y[i] = random() % 3 == 0 ? static_cast<std::uint8_t>(random() % 4) : x[i];
      if (random() % 10 == 0) x[i] = OUTSIDE;
    }
    const Agreement cells = Compare_categories(Cross_tabulate(x, y, 4));
    const int whole = std::max(rows, cols);
    const auto fits = Moving_window_fit(x, y, rows, cols, 4, {1, whole});
    EXPECT_NEAR(fits[0].fit, cells.agreement, 1e-12);
    EXPECT_NEAR(fits[1].fit, 1 - cells.quantity, 1e-12);
    EXPECT_EQ(fits[1].windows, 1);
    const auto levels = Block_agreement(x, y, rows, cols, 4);
    EXPECT_NEAR(levels.front().agreement, cells.agreement, 1e-12);
    EXPECT_NEAR(levels.back().quantity, cells.quantity, 1e-12);
    EXPECT_NEAR(levels.back().allocation, 0, 1e-12);
    for (std::size_t k = 1; k < levels.size(); ++k)
      EXPECT_GE(levels[k].agreement, levels[k - 1].agreement - 1e-12);
  }
}

}  // namespace
}  // namespace tervano::analysis
