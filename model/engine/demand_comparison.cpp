// The iteration variables: reset at the start of a year, then after every
// allocation pass moved by a damped, randomised step towards the demand,
// with the deviation measures of the convergence test and the iteration
// line of the log.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/allocation_plan.h"
#include "engine/cell_parts.h"
#include "engine/deviation.h"
#include "engine/engine.h"
#include "engine/fast_solver.h"
#include "engine/own_rows.h"
#include "run/log.h"
#include "run/run.h"
#include "state/numeric.h"
#include "state/state.h"

namespace tervano {

namespace {

constexpr float ITER_START = 0.5f;
constexpr float ITER_CEILING = 2.0f;      // above it the variable restarts at ITER_START
constexpr double ITER_NEAR_ZERO = 0.001;  // within it the variable is pushed off zero
constexpr float ITER_OFF_ZERO = 0.01f;
constexpr float ITER_FLOOR = -0.5f;  // below it the variable is set to ITER_FLOOR_RESET
constexpr float ITER_FLOOR_RESET = -0.4f;

bool Quiet(const ModelState& state) {
  return state.output_switch == 2 || state.output_switch == -2;
}

// The areas allocated to each type, cell by cell: the allocation grids
// hold 0 or 1, and each allocated cell adds cellsize to its set's area in
// single precision (adding 0 would leave the sum as it is). No-data cells
// do not count.
void Sum_areas_cell_by_cell(const ModelState& state, Areas& areas) {
  const std::int32_t* region = state.region_map.data();
  const bool by_region = state.region_switch == 1;
  for (int k = 0; k < state.n_cover; ++k) {
    const int c = state.cover_codes[k];
    const std::int32_t* alloc = state.alloc_map[c].data();
    float sum[MAX_REGIONS] = {};
    for (int row = 0; row < state.nrows; ++row) {
      for (int col = 0; col < state.ncols; ++col) {
        const int cell = row * state.ncols + col;
        if (region[cell] == NODATA) continue;
        const int set = by_region ? Region_of(region[cell]) : 0;
        if (alloc[cell] != 0) sum[set] += state.cellsize;
      }
    }
    for (int r = 0; r < Iteration_sets(state); ++r) areas[r][c] = sum[r];
  }
}

// In a large study area a set's area is its whole number of allocated
// cells times the cell area: a single-precision sum over millions of
// cells drifts by percents.
void Count_areas_cell_by_cell(const ModelState& state, Areas& areas) {
  const std::int32_t* region = state.region_map.data();
  const bool by_region = state.region_switch == 1;
  const long long cells = static_cast<long long>(state.nrows) * state.ncols;
  for (int k = 0; k < state.n_cover; ++k) {
    const int c = state.cover_codes[k];
    const std::int32_t* alloc = state.alloc_map[c].data();
    long long count[MAX_REGIONS] = {};
    for (long long cell = 0; cell < cells; ++cell) {
      if (region[cell] == NODATA || alloc[cell] == 0) continue;
      ++count[by_region ? Region_of(region[cell]) : 0];
    }
    for (int r = 0; r < Iteration_sets(state); ++r)
      areas[r][c] = Area_of_whole_cells(state, count[r]);
  }
}

// cellsize added n times in single precision: the area that one process
// sums cell by cell.
float Cell_area_added(float cellsize, long long n) {
  float area = 0;
  for (long long i = 0; i < n; ++i) area += cellsize;
  return area;
}

// The allocated cells of each type in each iteration set over the own rows,
// counts[set * n_cover + position]; cells of other sets are not reported.
void Count_own_cells(const ModelState& state, long long* counts) {
  const std::int32_t* region = state.region_map.data();
  const bool by_region = state.region_switch == 1;
  const int sets = Iteration_sets(state);
  const RowBlock rows = Own_grid_rows(state);
  const long long first = static_cast<long long>(rows.first) * state.ncols;
  const long long end = static_cast<long long>(rows.end) * state.ncols;
  for (int k = 0; k < state.n_cover; ++k) {
    const std::int32_t* alloc = state.alloc_map[state.cover_codes[k]].data();
    for (long long cell = first; cell < end; ++cell) {
      if (region[cell] == NODATA || alloc[cell] == 0) continue;
      const int set = by_region ? Region_of(region[cell]) : 0;
      if (set >= 0 && set < sets) ++counts[set * state.n_cover + k];
    }
  }
}

// The areas of a run whose rows are split: every part's counts added up,
// each area made from its count as one process makes it.
void Measure_own_rows(const ModelState& state, CellParts& parts, Areas& areas) {
  long long counts[MAX_REGIONS * MAX_COVER];
  const int n = Iteration_sets(state) * state.n_cover;
  std::fill(counts, counts + n, 0);
  Count_own_cells(state, counts);
  parts.Sum_counts(counts, n);
  for (int k = 0; k < state.n_cover; ++k) {
    const int c = state.cover_codes[k];
    for (int r = 0; r < Iteration_sets(state); ++r) {
      const long long count = counts[r * state.n_cover + k];
      areas[r][c] =
          state.large ? Area_of_whole_cells(state, count) : Cell_area_added(state.cellsize, count);
    }
  }
}

void Measure_cell_by_cell(const ModelState& state, Areas& areas) {
  if (CellParts* parts = Row_parts(state)) {
    Measure_own_rows(state, *parts, areas);
  } else if (state.large) {
    Count_areas_cell_by_cell(state, areas);
  } else {
    Sum_areas_cell_by_cell(state, areas);
  }
}

// The areas as the pass just made counted them, when it did (the same
// areas, taken from the count of cells); else cell by cell.
void Measure_areas(const ModelState& state, Areas& areas) {
  if (!Areas_of_last_pass(state, areas)) Measure_cell_by_cell(state, areas);
}

void Log_areas(const ModelState& state, RunLog& log, const Areas& areas) {
  const int sets = Iteration_sets(state);
  for (int k = 0; k < state.n_cover; ++k) {
    for (int r = 0; r < sets; ++r) Log(log, "  %8.1f  - ", areas[r][state.cover_codes[k]]);
  }
}

// One damped step of an iteration variable towards the demand, kept within
// its bounds.
void Step_iteration_variable(const ModelState& state, float& iter, double surplus, int n, int cells,
                             float scale) {
  iter = static_cast<float>(iter + (surplus / state.cellsize) /
                                       (n * (cells * static_cast<double>(scale))));
  if (iter > ITER_CEILING) iter = ITER_START;
  if (iter > -ITER_NEAR_ZERO && iter < ITER_NEAR_ZERO) {
    iter = surplus > 0 ? ITER_OFF_ZERO : -ITER_OFF_ZERO;
  }
  if (iter < ITER_FLOOR) iter = ITER_FLOOR_RESET;
}

// A type's deviation in a set joins the largest and the total.
void Add_deviation(ModelState& state, double area, double demand) {
  double dev = 0;
  if (!Deviation_in_mode(state.iteration_mode, area, demand, dev)) return;
  if (dev > state.max_dev) state.max_dev = static_cast<float>(dev);
  state.total_dev = static_cast<float>(state.total_dev + dev);
}

void Set_iterbar_value(ModelState& state, int types_and_sets) {
  const double total = state.total_dev;
  if (state.iteration_mode == 0) {
    // The logarithm of a zero total has no value: the bar then shows 0.
    state.iterbar_value =
        total == 0 ? 0 : Truncate_to_int(std::log(total * 100 / types_and_sets) * 10 - 10);
  } else if (state.iteration_mode == 1) {
    int t = Truncate_to_int(total / types_and_sets - state.max_avg_diff);
    if (t < 1) t = 1;
    state.iterbar_value = Truncate_to_int(std::log(t) * 5);
  }
}

// The classic step of one type in one set: its variable moved by its
// surplus over a random 1 to 101 times its set's cells.
void Classic_step(ModelState& state, const Areas& areas, int r, int c) {
  // The draw is made also for a set without cells, so that the sequence of
  // draws never depends on the data.
  const int n = static_cast<int>(state.random() % 101) + 1;
  if (state.cells_in_region[r] != 0) {
    Step_iteration_variable(state, state.iter[r][c], areas[r][c] - state.demand[r][c], n,
                            state.cells_in_region[r], state.demand_scale[r][c]);
  }
}

// The classic solver: every type stepped, the deviations taken as it goes.
void Step_and_measure(ModelState& state, RunLog& log, const Areas& areas) {
  const bool quiet = Quiet(state);
  for (int k = 0; k < state.n_cover; ++k) {
    const int c = state.cover_codes[k];
    for (int r = 0; r < Iteration_sets(state); ++r) {
      Classic_step(state, areas, r, c);
      if (!quiet) Log(log, " %4.3f   ", state.iter[r][c]);
      Add_deviation(state, areas[r][c], state.demand[r][c]);
    }
    if (!quiet) Log(log, " - ");
  }
}

// The fast solver's step: the deviations first, in the same order; a pass
// that meets the tolerances keeps its variables, so that the year ends with
// the variables of its last pass.
void Measure_and_solve(ModelState& state, RunLog& log, const Areas& areas) {
  for (int k = 0; k < state.n_cover; ++k) {
    const int c = state.cover_codes[k];
    for (int r = 0; r < Iteration_sets(state); ++r)
      Add_deviation(state, areas[r][c], state.demand[r][c]);
  }
  if (!Tolerances_met(state) && !Step_fast_solver(state, areas)) {
    for (int k = 0; k < state.n_cover; ++k)
      for (int r = 0; r < Iteration_sets(state); ++r)
        Classic_step(state, areas, r, state.cover_codes[k]);
  }
  if (Quiet(state)) return;
  for (int k = 0; k < state.n_cover; ++k) {
    for (int r = 0; r < Iteration_sets(state); ++r)
      Log(log, " %4.3f   ", state.iter[r][state.cover_codes[k]]);
    Log(log, " - ");
  }
}

// The comparison with the areas of the pass.
void Compare_areas(ModelState& state, RunLog& log, const Areas& areas) {
  const bool quiet = Quiet(state);
  if (!quiet) {
    Log(log, "\n%d ", state.iteration);
    Log_areas(state, log, areas);
  }

  state.max_dev = 0;
  state.total_dev = 0;
  if (state.solver == Solver::fast) {
    Measure_and_solve(state, log, areas);
  } else {
    Step_and_measure(state, log, areas);
  }

  const int types_and_sets = state.n_cover * Iteration_sets(state);
  if (!quiet) {
    Log(log, " %4.2f %4.2f ", state.max_dev, static_cast<double>(state.total_dev) / types_and_sets);
  }
  Set_iterbar_value(state, types_and_sets);
}

// The areas of the sets in use, from 0.
void Clear_areas(const ModelState& state, Areas& areas) {
  for (int r = 0; r < Iteration_sets(state); ++r) std::fill(areas[r], areas[r] + MAX_COVER, 0.0);
}

}  // namespace

void Reset_iteration(ModelState& state) {
  const int sets = Iteration_sets(state);
  for (int k = 0; k < state.n_cover; ++k) {
    for (int r = 0; r < sets; ++r) state.iter[r][state.cover_codes[k]] = ITER_START;
  }
  state.iteration = 0;
  if (state.solver == Solver::fast) Start_fast_solver_year(state);
}

void Compare_demand(ModelState& state, RunLog& log) {
  Areas areas;
  Clear_areas(state, areas);
  Measure_areas(state, areas);
  Compare_areas(state, log, areas);
}

void Allocated_areas(const ModelState& state, Areas& areas) {
  Clear_areas(state, areas);
  Measure_areas(state, areas);
}

void Compare_demand_reference(ModelState& state, RunLog& log) {
  Areas areas;
  Clear_areas(state, areas);
  Measure_cell_by_cell(state, areas);
  Compare_areas(state, log, areas);
}

}  // namespace tervano
