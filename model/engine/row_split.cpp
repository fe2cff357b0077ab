/*
 * Decides which rows a part works on and which it only holds around them. Split_rows_of_run gets
 * the allocatable counts by row, Held_rows_of_part picks this part's block and widens it by the
 * halo, and state.held is set before the fit check runs. Each part computes the whole split from
 * the counts, so equal counts give blocks that meet without gaps or overlaps.
 */
#include "engine/row_split.h"

#include <algorithm>
#include <cstddef>

#include "input/input.h"
#include "input/neighmat.h"
#include "state/held_rows_memory.h"

namespace tervano {

namespace {

// before[row]: the allocatable cells of the rows above row.
std::vector<long long> Allocatable_before_rows(const std::vector<long long>& by_row) {
  std::vector<long long> before(by_row.size() + 1, 0);
  for (std::size_t row = 0; row < by_row.size(); ++row) before[row + 1] = before[row] + by_row[row];
  return before;
}

}  // namespace

std::vector<RowBlock> Split_rows(const std::vector<long long>& allocatable_by_row, int parts) {
  const int nrows = static_cast<int>(allocatable_by_row.size());
  const std::vector<long long> before = Allocatable_before_rows(allocatable_by_row);
  const long long total = before[nrows];
  std::vector<RowBlock> blocks(parts);
  // row carries over, so each block begins where the last one ended. Multiplying instead of
  // dividing keeps the comparison exact: counts {4, 0, 4, 4} over 3 parts give the rows 0 to 1, 1
  // to 3 and 3 to 4, ends excluded. One row holding several parts' shares can leave a following
  // block empty.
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

HeldRows Held_rows_of_part(const std::vector<long long>& allocatable_by_row, int part, int parts,
                           int halo) {
  const int nrows = static_cast<int>(allocatable_by_row.size());
  const RowBlock own = Split_rows(allocatable_by_row, parts)[part];
  return {std::max(0, own.first - halo), std::min(nrows, own.end + halo), own.first, own.end, true};
}

int Halo_rows(const ModelState& state) { return state.neigh_switch > 0 ? MAX_HALF_WIDTH : 0; }

void Split_rows_of_run(RunContext& run) {
  ModelState& state = run.state;
  if (state.parts == nullptr) return;
  state.allocatable_by_row = Allocatable_cells_by_row(run);
  state.held = Held_rows_of_part(state.allocatable_by_row, state.parts->Part(),
                                 state.parts->Parts(), Halo_rows(state));
  Check_held_rows_fit(state, run.log);
}

}  // namespace tervano
