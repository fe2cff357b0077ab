// Agreement of two categorical maps across resolutions: moving windows of
// w x w cells with Costanza's (1989) weighted total F_t, and aggregation
// into non-overlapping blocks (Pontius 2002; Pontius et al. 2004).
#pragma once

#include <cstdint>
#include <vector>

namespace tervano::analysis {

struct WindowFit {
  int width = 0;
  double fit = 0;            // F_w: mean over the windows of 1 - sum|a1 - a2| / (2 n)
  std::int64_t windows = 0;  // windows with at least one cell with data
};

// Windows of w x w cells at every position that keeps them inside the
// grid (one window covering the whole grid once w reaches its larger
// side); n is the number of cells with data in the window, so a window
// over the whole map gives 1 - quantity disagreement.
std::vector<WindowFit> Moving_window_fit(const std::vector<std::uint8_t>& a,
                                         const std::vector<std::uint8_t>& b, int rows, int cols,
                                         int categories, const std::vector<int>& widths);

// F_t = sum_w F_w e^(-k (w - 1)) / sum_w e^(-k (w - 1)).
double Weighted_fit(const std::vector<WindowFit>& fits, double k);

struct BlockAgreement {
  int block = 0;          // side of a block in cells
  double agreement = 0;   // sum over blocks of n_b sum_i min(p1_i, p2_i), over the sum of n_b
  double quantity = 0;    // the same at every resolution
  double allocation = 0;  // 1 - agreement - quantity
};

// Blocks of 1, 2, 4, 8 ... cells until one block holds the whole grid.
std::vector<BlockAgreement> Block_agreement(const std::vector<std::uint8_t>& a,
                                            const std::vector<std::uint8_t>& b, int rows, int cols,
                                            int categories);

}  // namespace tervano::analysis
