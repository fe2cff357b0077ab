// The region map: which cells take part, their region, and which are
// protected; with the cell count of each region.
#include "input/input.h"
#include "input/tokens.h"
#include "run/log.h"
#include "state/state.h"

namespace tervano {

namespace {

bool Is_region_code(ModelState& state, int value) {
  if (value == NODATA) return true;
  const int region = Region_of(value);
  return region >= 0 && region < state.n_regions;
}

// Every cell must hold a code the counters and the allocation can address.
void Check_region_codes(ModelState& state, RunLog& log) {
  for (int r = 0; r < state.nrows; ++r)
    for (int c = 0; c < state.ncols; ++c) {
      const int value = state.region_map[r][c];
      if (!Is_region_code(state, value))
        Fatal(log, "\n ERROR in %s: value %d at row %d, column %d is not a region code -- Exit\n",
              state.region_file_name.c_str(), value, r, c);
    }
}

void Count_region_cells(ModelState& state) {
  for (int r = 0; r < state.n_regions; ++r) state.cells_in_region[r] = 0;
  for (int r = 0; r < state.nrows; ++r)
    for (int c = 0; c < state.ncols; ++c) {
      const int region = Region_of(state.region_map[r][c]);
      if (region >= 0) ++state.cells_in_region[region];
    }
}

// Every cell that takes part must hold a cover type of this run in the
// land-cover map the year started from.
void Check_cover_types(ModelState& state, RunLog& log) {
  for (int r = 0; r < state.nrows; ++r)
    for (int c = 0; c < state.ncols; ++c) {
      if (state.region_map[r][c] == NODATA) continue;
      const int cover = state.cover_map[r][c];
      if (cover < 0 || cover >= state.n_cover)
        Fatal(log,
              "\n ERROR in cov_all.%d: value %d at row %d, column %d is not a cover type -- Exit\n",
              state.year - 1, cover, r, c);
    }
}

}  // namespace

void Read_region(RunContext& run) {
  ModelState& state = run.state;
  RunLog& log = run.log;
  TokenReader reader(log, run.folders.study);
  if (!Open_grid_file(run, reader, state.region_file_name))
    Fatal(log, "no file: %s", state.region_file_name.c_str());
  Read_grid(state, reader, state.region_map);
  Check_region_codes(state, log);
  Count_region_cells(state);
  for (int r = 0; r < state.n_regions; ++r)
    Log(log, "\n number of cells in region %d: %d", r, state.cells_in_region[r]);
  Check_cover_types(state, log);
}

}  // namespace tervano
