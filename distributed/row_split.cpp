#include "distributed/row_split.h"

#include "state/state.h"

namespace tervano::distributed {

namespace {

std::vector<long long> Allocatable_before_rows(const std::int32_t* region, int nrows, int ncols) {
  std::vector<long long> before(static_cast<std::size_t>(nrows) + 1, 0);
  for (int row = 0; row < nrows; ++row) {
    const std::int32_t* cells = region + static_cast<long long>(row) * ncols;
    long long n = 0;
    for (int col = 0; col < ncols; ++col) n += cells[col] >= FIRST_ALLOCATABLE ? 1 : 0;
    before[row + 1] = before[row] + n;
  }
  return before;
}

}  // namespace

std::vector<RowBlock> Split_rows(const std::int32_t* region, int nrows, int ncols, int parts) {
  const std::vector<long long> before = Allocatable_before_rows(region, nrows, ncols);
  const long long total = before[nrows];
  std::vector<RowBlock> blocks(parts);
  int row = 0;
  for (int p = 0; p < parts; ++p) {
    blocks[p].first = row;
    if (p + 1 == parts) {
      row = nrows;
    } else if (total == 0) {
      row = static_cast<int>(static_cast<long long>(nrows) * (p + 1) / parts);
    } else {
      while (row < nrows && before[row] * parts < total * (p + 1)) ++row;
    }
    blocks[p].end = row;
  }
  return blocks;
}

}  // namespace tervano::distributed
