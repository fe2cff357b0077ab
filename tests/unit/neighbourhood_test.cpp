#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "recording_events.h"
#include "run/log.h"
#include "state/state.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

class NeighbourhoodTest : public TempDirTest {
 protected:
  // A map of rows x cols cells, all in region 0, two cover types (or as
  // many as asked), the neighbourhood grids after one location factor
  // (slots 1 and 2).
  void Set_map(int rows, int cols, const std::vector<int>& cover, int n_cover = 2) {
    state.nrows = rows;
    state.ncols = cols;
    state.n_cover = n_cover;
    for (int t = 0; t < n_cover; ++t) state.cover_codes[t] = t;
    state.n_total_factors = 1;
    state.neigh_switch = 1;
    state.fraction[0] = 1;
    state.fraction[1] = 1;
    Make_mat(run_.state, run_.log);
    for (int i = 0; i < rows * cols; ++i) state.cover_map[i / cols][i % cols] = cover[i];
  }

  // Runs Calc_neigh with this "neighmat.txt" and returns the log.
  std::string Run(const std::string& neighmat) {
    Write_file("neighmat.txt", neighmat);
    run_.log.Open("log.fil", ".");
    Calc_neigh(run_);
    run_.log.Close();
    return Read_file("log.fil");
  }

  // Runs Calc_neigh expecting a fatal error; returns the log.
  std::string Fail(const std::string* neighmat) {
    if (neighmat != nullptr) Write_file("neighmat.txt", *neighmat);
    run_.log.Open("log.fil", ".");
    EXPECT_EQ(Exit_status_of([&] { Calc_neigh(run_); }), 1);
    return Read_file("log.fil");
  }

  std::vector<float> Grid_of(int t) {
    std::vector<float> cells;
    const RealGrid& grid = state.grids[state.n_total_factors + t];
    for (int r = 0; r < state.nrows; ++r)
      for (int c = 0; c < state.ncols; ++c) cells.push_back(grid[r][c]);
    return cells;
  }
};

TEST_F(NeighbourhoodTest, HalfWidthZeroGivesTheCellsOwnTypeOverItsShare) {
  Set_map(2, 2, {0, 1, 1, 1});
  state.fraction[0] = 0.25f;
  state.fraction[1] = 0.75f;
  Run("0.5 0.5\n0\n1\n0\n1\n");
  EXPECT_EQ(Grid_of(0), (std::vector<float>{4, 0, 0, 0}));
  EXPECT_EQ(Grid_of(1), (std::vector<float>{0, 1 / 0.75f, 1 / 0.75f, 1 / 0.75f}));
}

TEST_F(NeighbourhoodTest, NineEqualWeightsCountTheTypeInTheClippedWindow) {
  // Type 1 on the diagonal of a 3 x 3 map.
  Set_map(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  Run("1 1\n1\n1 1 1 1 1 1 1 1 1\n1\n1 1 1 1 1 1 1 1 1\n");
  // Corners see four cells, edges six, the centre nine.
  EXPECT_EQ(Grid_of(1), (std::vector<float>{2 / 4.f, 2 / 6.f, 1 / 4.f,  //
                                            2 / 6.f, 3 / 9.f, 2 / 6.f,  //
                                            1 / 4.f, 2 / 6.f, 2 / 4.f}));
  EXPECT_EQ(Grid_of(0)[4], static_cast<float>(6 / 9.));
}

TEST_F(NeighbourhoodTest, WindowRowsRunFromAboveTheCellAndColumnsFromItsLeft) {
  // Only the weight of the neighbour right above the cell is set.
  Set_map(3, 3, {1, 0, 0, 0, 0, 0, 0, 0, 0});
  Run("1 1\n-1\n1\n0 1 0 0 0 0 0 0 0\n");
  EXPECT_EQ(Grid_of(1), (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 0, 0}));
}

TEST_F(NeighbourhoodTest, NoDataNeighboursDoNotCountProtectedOnesDo) {
  Set_map(1, 3, {1, 0, 1});
  state.region_map[0][0] = -9998;  // protected: counts
  state.region_map[0][2] = -9999;  // no data: counts nowhere
  Run("1 1\n-1\n1\n1 1 1 1 1 1 1 1 1\n");
  EXPECT_EQ(Grid_of(1), (std::vector<float>{1 / 2.f, 1 / 2.f, -9999}));
  EXPECT_EQ(Grid_of(0)[2], -9999);
}

TEST_F(NeighbourhoodTest, AbsentTypeDividesByNineAndEmptyWindowsGiveZero) {
  Set_map(1, 2, {0, 1});
  state.fraction[1] = 9;  // the share given to a type the year's map lacks
  Run("1 1\n-3\n0\n1\n");
  // Type 0: a negative half-width has no window and reads no weights.
  EXPECT_EQ(Grid_of(0), (std::vector<float>{0, 0}));
  EXPECT_EQ(Grid_of(1), (std::vector<float>{0, 1 / 9.f}));
  Run("1 1\n0\n0\n0\n0\n");  // all weights 0
  EXPECT_EQ(Grid_of(1), (std::vector<float>{0, 0}));
}

TEST_F(NeighbourhoodTest, SumsAreFloatAndTheQuotientIsRoundedOnce) {
  struct Case {
    const char* weights;  // of type 1's 1 x 3 window
    float fraction;
    float expected;  // at the middle cell, which alone is of type 1
  };
  const Case cases[] = {
      // part 1, total 3: 1/3 rounded to float first would give 1.66666675.
      {"1 1 1", 0.2f, 1.66666663f},
      // 16777216 + 1 is 16777216 in float: the quotient is 1/16777216.
      {"0 1 16777216", 1, 1 / 16777216.f},
  };
  for (const auto& c : cases) {
    Set_map(1, 3, {0, 1, 0});
    state.fraction[1] = c.fraction;
    Run(std::string("1 1\n0\n1\n1\n0 0 0 ") + c.weights + " 0 0 0\n");
    EXPECT_EQ(Grid_of(1)[1], c.expected) << c.weights;
  }
}

TEST_F(NeighbourhoodTest, ConfigurationIsEchoedToTheLog) {
  Set_map(1, 1, {0});
  EXPECT_EQ(Run("0.5 1\n1\n0 .25 0 1 1 1 0 0 0\n-1\n"),
            "\n NEIGHBORHOOD CONFIGURATION\n"
            "\n weights for neighborhood function:  0.50  1.00 "
            "\n land use: 0\n kernel size: 1\n"
            "0.00 0.25 0.00 \n1.00 1.00 1.00 \n0.00 0.00 0.00 \n"
            "\n land use: 1\n kernel size: -1\n");
  EXPECT_EQ(state.neigh_weight[0], 0.5f);
  EXPECT_EQ(state.neigh_weight[1], 1.0f);
}

// Every negative half-width, the most negative int among them, means no
// window: no weights follow it in the file and the type's grid is 0.
TEST_F(NeighbourhoodTest, AnyNegativeHalfWidthHasNoWindowAndNoWeights) {
  Set_map(1, 2, {0, 1});
  EXPECT_EQ(Run("1 1\n-2147483648\n-1\n"),
            "\n NEIGHBORHOOD CONFIGURATION\n"
            "\n weights for neighborhood function:  1.00  1.00 "
            "\n land use: 0\n kernel size: -2147483648\n"
            "\n land use: 1\n kernel size: -1\n");
  EXPECT_EQ(Grid_of(0), (std::vector<float>{0, 0}));
  EXPECT_EQ(Grid_of(1), (std::vector<float>{0, 0}));
  // Beside a type with a window.
  EXPECT_EQ(Run("1 1\n-2147483648\n0\n2\n"),
            "\n NEIGHBORHOOD CONFIGURATION\n"
            "\n weights for neighborhood function:  1.00  1.00 "
            "\n land use: 0\n kernel size: -2147483648\n"
            "\n land use: 1\n kernel size: 0\n2.00 \n");
  EXPECT_EQ(Grid_of(0), (std::vector<float>{0, 0}));
  EXPECT_EQ(Grid_of(1), (std::vector<float>{0, 1}));
}

TEST_F(NeighbourhoodTest, FailuresEndTheRun) {
  Set_map(1, 1, {0});
  EXPECT_EQ(Fail(nullptr), "no file: neighmat.txt");
  const std::string too_wide = "1 1\n0\n1\n25\n";
  EXPECT_EQ(Fail(&too_wide),
            "\n NEIGHBORHOOD CONFIGURATION\n"
            "\n weights for neighborhood function:  1.00  1.00 "
            "\n land use: 0\n kernel size: 0\n1.00 \n"
            "\n ERROR in neighmat.txt: kernel size 25 of land use 1 is above 24 -- Exit\n");
}

TEST_F(NeighbourhoodTest, HalfWidth24FitsTheTable) {
  Set_map(1, 1, {1});
  std::string neighmat = "1 1\n0\n1\n24\n";
  for (int i = 0; i < 49 * 49; ++i) neighmat += "1 ";
  Run(neighmat);
  EXPECT_EQ(Grid_of(1)[0], 1);
}

// The plain cell-at-a-time computation of one cell of type t's grid,
// written straight from the rules: the reference for the computation over
// many cells at once.
float Plain_enrichment(const ModelState& state, const std::vector<std::vector<float>>& kernel,
                       int s, int t, int row, int col) {
  if (state.region_map[row][col] == -9999) return -9999;
  float total = 0;
  float part = 0;
  for (int a = -s; a <= s; ++a) {
    for (int b = -s; b <= s; ++b) {
      const int r = row + a;
      const int c = col + b;
      if (r < 0 || r >= state.nrows || c < 0 || c >= state.ncols) continue;
      if (state.region_map[r][c] <= -9999) continue;
      const float w = kernel[a + s][b + s];
      total = static_cast<float>(static_cast<double>(total) + w);
      if (state.cover_map[r][c] == t) part = static_cast<float>(static_cast<double>(part) + w);
    }
  }
  if (total > 0) return static_cast<float>(static_cast<double>(part) / total / state.fraction[t]);
  return 0;
}

TEST_F(NeighbourhoodTest, GridsMatchThePlainCellByCellComputationToTheBit) {
  std::mt19937 random(11);
  auto uniform = [&](int n) { return static_cast<int>(random() % n); };
  // Weights: small integers, fractions that round, negatives, zeros and
  // large values whose sums lose digits (and may cancel to 0).
  auto weight = [&]() {
    std::string w;
    switch (uniform(6)) {
      case 0:
        w = "0";
        break;
      case 1:
        w = std::to_string(uniform(5));
        break;
      case 2:
        w = std::to_string(-uniform(3)) + '.' + std::to_string(uniform(1000));
        break;
      case 3:
        w = std::to_string(uniform(100000)) + "e-5";
        break;
      case 4:
        w = std::to_string(uniform(20000000)) + 'e' + std::to_string(uniform(9) - 4);
        break;
      default:
        w = "1";
    }
    return w;
  };
  for (int round = 0; round < 12; ++round) {
    const bool full_size = round % 3 == 0;
    Set_map(full_size ? CLASSIC_CAPACITIES.rows : 1 + uniform(12),
            full_size ? CLASSIC_CAPACITIES.cols : 1 + uniform(15),
            std::vector<int>(CLASSIC_CAPACITIES.rows * CLASSIC_CAPACITIES.cols, 0), 5);
    for (int t = 0; t < 5; ++t) state.fraction[t] = 0.05f + 0.1f * uniform(10);
    for (int r = 0; r < state.nrows; ++r) {
      for (int c = 0; c < state.ncols; ++c) {
        state.cover_map[r][c] = uniform(6);  // 5 is of no type
        const int kind = uniform(10);
        state.region_map[r][c] = kind == 0   ? -9999
                                 : kind == 1 ? -9998 - uniform(99)
                                 : kind == 2 ? -10000
                                             : 0;
      }
    }
    // Kernels of sizes -1 to 4; some types share one, so their totals are
    // summed together.
    std::vector<std::vector<std::vector<float>>> kernels(5);
    int sizes[5];
    std::string neighmat = "1 1 1 1 1\n";
    std::string previous;
    for (int t = 0; t < 5; ++t) {
      std::string block;
      if (t > 0 && uniform(3) == 0) {
        sizes[t] = sizes[t - 1];
        kernels[t] = kernels[t - 1];
        block = previous;
      } else {
        sizes[t] = uniform(6) - 1;
        block = std::to_string(sizes[t]) + "\n";
        kernels[t].assign(std::max(0, 2 * sizes[t] + 1), {});
        for (auto& kernel_row : kernels[t]) {
          for (int j = 0; j <= 2 * sizes[t]; ++j) {
            const std::string w = weight();
            kernel_row.push_back(std::strtof(w.c_str(), nullptr));
            block += w + " ";
          }
          block += "\n";
        }
      }
      neighmat += block;
      previous = block;
    }
    Run(neighmat);
    for (int t = 0; t < 5; ++t) {
      const RealGrid& grid = state.grids[state.n_total_factors + t];
      for (int r = 0; r < state.nrows; ++r) {
        for (int c = 0; c < state.ncols; ++c) {
          const float expected = Plain_enrichment(state, kernels[t], sizes[t], t, r, c);
          ASSERT_EQ(std::bit_cast<std::uint32_t>(grid[r][c]),
                    std::bit_cast<std::uint32_t>(expected))
              << "round " << round << " type " << t << " size " << sizes[t] << " cell " << r << ","
              << c << ": " << grid[r][c] << " vs " << expected;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tervano::testing
