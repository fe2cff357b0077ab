// The region map: which cells take part, their region, and which are
// protected; with the cell count of each region.
#include <utility>

#include "engine/cell_parts.h"
#include "input/input.h"
#include "input/tokens.h"
#include "run/log.h"
#include "state/formatted.h"
#include "state/state.h"

namespace tervano {

namespace {

bool Is_region_code(ModelState& state, int value) {
  if (value == NODATA) return true;
  const int region = Region_of(value);
  return region >= 0 && region < state.n_regions;
}

// The first bad cell of the own rows, at its cell index in the study area
// and with the message one process gives for it; Bad(value) says whether
// a cell's value is bad, Message(value, row, col) words it.
template <class Bad, class Message>
PartFault First_bad_own_cell(const ModelState& state, const IntGrid& grid, Bad bad,
                             Message message) {
  const HeldRows& held = state.held;
  for (int r = held.Own_first_local(); r < held.Own_end_local(); ++r)
    for (int c = 0; c < state.ncols; ++c) {
      if (!bad(r, c)) continue;
      const int row = held.first + r;
      return {static_cast<long long>(row) * state.ncols + c, message(grid[r][c], row, c)};
    }
  return {};
}

// The bad cell one process meets first ends the run, in every part.
void End_at_first_fault(const ModelState& state, RunLog& log, PartFault mine) {
  const PartFault fault = First_fault(Row_parts(state), std::move(mine));
  if (fault.found()) throw Fatal_error(log, fault.message);
}

// Every cell must hold a code the counters and the allocation can address.
void Check_region_codes(ModelState& state, RunLog& log) {
  const auto bad = [&](int r, int c) { return !Is_region_code(state, state.region_map[r][c]); };
  const auto message = [&](int value, int row, int col) {
    return Formatted("\n ERROR in %s: value %d at row %d, column %d is not a region code -- Exit\n",
                     state.region_file_name.c_str(), value, row, col);
  };
  End_at_first_fault(state, log, First_bad_own_cell(state, state.region_map, bad, message));
}

// The own rows' cells, added up over the parts.
void Count_region_cells(ModelState& state) {
  for (int r = 0; r < state.n_regions; ++r) state.cells_in_region[r] = 0;
  for (int r = state.held.Own_first_local(); r < state.held.Own_end_local(); ++r)
    for (int c = 0; c < state.ncols; ++c) {
      const int region = Region_of(state.region_map[r][c]);
      if (region >= 0) ++state.cells_in_region[region];
    }
  if (CellParts* parts = Row_parts(state))
    parts->Sum_counts(state.cells_in_region, state.n_regions);
}

// Every cell that takes part must hold a cover type of this run in the
// land-cover map the year started from.
void Check_cover_types(ModelState& state, RunLog& log) {
  const auto bad = [&](int r, int c) {
    const int cover = state.cover_map[r][c];
    return state.region_map[r][c] != NODATA && (cover < 0 || cover >= state.n_cover);
  };
  const auto message = [&](int value, int row, int col) {
    return Formatted(
        "\n ERROR in cov_all.%d: value %d at row %d, column %d is not a cover type -- Exit\n",
        state.year - 1, value, row, col);
  };
  End_at_first_fault(state, log, First_bad_own_cell(state, state.cover_map, bad, message));
}

}  // namespace

void Read_region(RunContext& run) {
  ModelState& state = run.state;
  RunLog& log = run.log;
  TokenReader reader(log, run.folders.study);
  if (!Open_grid_file(run, reader, state.region_file_name))
    Fatal(log, "no file: %s", state.region_file_name.c_str());
  Read_grid(state, reader, state.region_map);
  Check_region_map(run);
}

void Check_region_map(RunContext& run) {
  ModelState& state = run.state;
  RunLog& log = run.log;
  Check_region_codes(state, log);
  Count_region_cells(state);
  for (int r = 0; r < state.n_regions; ++r)
    Log(log, "\n number of cells in region %d: %d", r, state.cells_in_region[r]);
  Check_cover_types(state, log);
}

}  // namespace tervano
