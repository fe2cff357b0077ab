/*
 * Compares two maps of category indices at growing cell neighbourhoods, in two independent ways.
 * The moving windows slide over the grid: a band of per-column counts moves down row by row, and a
 * window moves along it column by column, so that a step updates counts instead of rereading the
 * window. The blocks tile the grid without overlap and are counted afresh for each size. In both,
 * a cell that is OUTSIDE in either map is left out of the counts for both maps.
 */
#include "resolution.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "category_maps.h"

namespace tervano::analysis {

namespace {

// Per column and category, the count in map a minus the count in map b
// over a band of rows, and the cells with data per column.
struct ColumnBand {
  int categories;
  std::vector<std::int64_t> difference;  // [col * categories + category]
  std::vector<std::int64_t> with_data;   // [col]

  ColumnBand(int cols, int k)
      : categories(k),
        difference(static_cast<std::size_t>(cols) * k, 0),
        with_data(static_cast<std::size_t>(cols), 0) {}

  // Called with sign +1 to take a row into the band and with -1 to take the same row out again.
  // The two calls must see the same maps, or the counts no longer describe the rows in the band.
  void Add_row(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int row,
               int cols, int sign) {
    const std::size_t base = static_cast<std::size_t>(row) * cols;
    for (int c = 0; c < cols; ++c) {
      const std::uint8_t x = a[base + c], y = b[base + c];
      if (x == OUTSIDE || y == OUTSIDE) continue;
      // A cell with equal categories adds and subtracts in the same place and leaves the
      // difference unchanged; it still counts as data.
      difference[static_cast<std::size_t>(c) * categories + x] += sign;
      difference[static_cast<std::size_t>(c) * categories + y] -= sign;
      with_data[c] += sign;
    }
  }
};

// The sum of F over the windows of one band of rows, sliding along the
// columns; counts the windows with data.
double Fit_along_band(const ColumnBand& band, int cols, int width, std::int64_t& windows) {
  const int k = band.categories;
  // A window wider than the grid is cut to it, which leaves a single position.
  const int span = std::min(width, cols);
  std::vector<std::int64_t> difference(k, 0);
  std::int64_t with_data = 0;
  const auto add_column = [&](int c, int sign) {
    for (int i = 0; i < k; ++i)
      difference[i] += sign * band.difference[static_cast<std::size_t>(c) * k + i];
    with_data += sign * band.with_data[c];
  };
  for (int c = 0; c < span; ++c) add_column(c, +1);
  double sum = 0;
  for (int left = 0;; ++left) {
    // Windows without data are neither summed nor counted, so they do not pull the mean down and
    // the division below has a positive divisor.
    if (with_data > 0) {
      std::int64_t absolute = 0;
      for (int i = 0; i < k; ++i) absolute += std::llabs(difference[i]);
      // With 4 cells, 3 of type 0 and 1 of type 1 in one map and the reverse in the other, the
      // differences are +2 and -2 and the fit is 1 - 4 / 8 = 0.5.
      sum += 1 - static_cast<double>(absolute) / (2.0 * with_data);
      ++windows;
    }
    // Must come before the shift, since column left + span would lie beyond the band.
    if (left + span >= cols) break;
    add_column(left, -1);
    add_column(left + span, +1);
  }
  return sum;
}

WindowFit Fit_of_width(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                       int rows, int cols, int categories, int width) {
  WindowFit fit;
  fit.width = width;
  const int span = std::min(width, rows);
  ColumnBand band(cols, categories);
  for (int r = 0; r < span; ++r) band.Add_row(a, b, r, cols, +1);
  double sum = 0;
  for (int top = 0;; ++top) {
    // fit.windows goes in by reference and grows over the bands, which makes it the divisor of the
    // mean below.
    sum += Fit_along_band(band, cols, width, fit.windows);
    if (top + span >= rows) break;
    band.Add_row(a, b, top, cols, -1);
    band.Add_row(a, b, top + span, cols, +1);
  }
  fit.fit = fit.windows > 0 ? sum / fit.windows : 0;
  return fit;
}

}  // namespace

std::vector<WindowFit> Moving_window_fit(const std::vector<std::uint8_t>& a,
                                         const std::vector<std::uint8_t>& b, int rows, int cols,
                                         int categories, const std::vector<int>& widths) {
  std::vector<WindowFit> fits;
  for (const int w : widths) fits.push_back(Fit_of_width(a, b, rows, cols, categories, w));
  return fits;
}

double Weighted_fit(const std::vector<WindowFit>& fits, double k) {
  double weighted = 0, weights = 0;
  for (const WindowFit& f : fits) {
    // With k = 0.1, width 1 weighs 1 and width 3 weighs e^-0.2, about 0.819. Fits of 0.6 and 0.8
    // then give about 0.69.
    const double w = std::exp(-k * (f.width - 1));
    weighted += f.fit * w;
    weights += w;
  }
  return weights > 0 ? weighted / weights : 0;
}

namespace {

// Agreement at one block size: each block's share of cells with data times
// the sum over categories of the smaller of the two maps' shares.
double Agreement_at(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                    int rows, int cols, int categories, int block, std::int64_t& cells) {
  // Rounds up so that a partial block at the right edge gets its own counters: 10 columns in
  // blocks of 4 make 3 blocks, the last 2 columns wide.
  const int blocks_across = (cols + block - 1) / block;
  std::vector<std::int64_t> count_a(static_cast<std::size_t>(blocks_across) * categories);
  std::vector<std::int64_t> count_b(count_a.size());
  std::vector<std::int64_t> with_data(blocks_across);
  std::int64_t agreeing = 0;  // sum over blocks of sum_i min(count_a, count_b)
  cells = 0;
  for (int top = 0; top < rows; top += block) {
    std::fill(count_a.begin(), count_a.end(), 0);
    std::fill(count_b.begin(), count_b.end(), 0);
    std::fill(with_data.begin(), with_data.end(), 0);
    for (int r = top; r < std::min(rows, top + block); ++r)
      for (int c = 0; c < cols; ++c) {
        const std::size_t i = static_cast<std::size_t>(r) * cols + c;
        if (a[i] == OUTSIDE || b[i] == OUTSIDE) continue;
        const std::size_t base = static_cast<std::size_t>(c / block) * categories;
        ++count_a[base + a[i]];
        ++count_b[base + b[i]];
        ++with_data[c / block];
      }
    // Weighting a block's shares by its cells cancels their divisor, so whole counts can be summed
    // and divided once at the end.
    for (std::size_t i = 0; i < count_a.size(); ++i) agreeing += std::min(count_a[i], count_b[i]);
    for (const std::int64_t n : with_data) cells += n;
  }
  return cells > 0 ? static_cast<double>(agreeing) / cells : 0;
}

}  // namespace

std::vector<BlockAgreement> Block_agreement(const std::vector<std::uint8_t>& a,
                                            const std::vector<std::uint8_t>& b, int rows, int cols,
                                            int categories) {
  std::vector<BlockAgreement> levels;
  double quantity = 0;
  for (long block = 1;; block *= 2) {
    std::int64_t cells = 0;
    BlockAgreement level;
    level.block = static_cast<int>(block);
    level.agreement = Agreement_at(a, b, rows, cols, categories, level.block, cells);
    levels.push_back(level);
    // A grid of 5 x 3 cells gives blocks of 1, 2, 4 and 8.
    if (block >= rows && block >= cols) {
      quantity = 1 - level.agreement;  // one block: only quantity differs
      break;
    }
  }
  // Needs a second pass because quantity is known only from the last level. If that level agrees
  // at 0.9 and a finer one at 0.7, quantity is 0.1 and the finer level's allocation 0.2.
  for (BlockAgreement& level : levels) {
    level.quantity = quantity;
    level.allocation = 1 - level.agreement - quantity;
  }
  return levels;
}

}  // namespace tervano::analysis
