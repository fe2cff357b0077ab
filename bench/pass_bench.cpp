// One iteration of a year: an allocation pass and the demand comparison on a
// full-size grid with five types, whose inputs reach every rule class.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/engine.h"
#include "state/state.h"

namespace tervano {
namespace {

constexpr int TYPES = 5;
constexpr int MASK_A = 2;
constexpr int MASK_B = 3;

// Staticity below 1, exactly 1 with falling and with rising demand, above 1.
constexpr float STATICITY[TYPES] = {0.3f, 1, 0.5f, 1, 1.5f};
constexpr int DIRECTION[TYPES] = {1, -1, 1, 1, -1};

// Every class of conversion value: free, barred, masks, minimum and maximum
// ages. Staying is always allowed, so no cell is left without a type.
constexpr int ALLOW[TYPES][TYPES] = {
    {1, 105, 1, MASK_A, -110}, {1, 1, MASK_B, 0, 101},  {101, 1, 1, -50, 0},
    {1, 1, 1, 1, 1},           {1, 0, -120, MASK_A, 1},
};

void Set_up_study_area() {
  Reset_state();
  state.n_cover = TYPES;
  state.n_regions = 1;
  state.n_total_factors = 4;
  state.nrows = MAX_ROWS;
  state.ncols = MAX_COLS;
  state.cellsize = 1;
  state.iteration_mode = 0;
  state.output_switch = 2;  // no iteration lines
  Make_mat();

  std::mt19937 gen(20240601);
  std::uniform_real_distribution<float> unit(0, 1);
  int cells = 0;
  for (int row = 0; row < MAX_ROWS; ++row) {
    for (int col = 0; col < MAX_COLS; ++col) {
      const float draw = unit(gen);
      state.region_map[row][col] = draw < 0.05f ? NODATA : draw < 0.10f ? PROTECTED_BASE : 0;
      if (state.region_map[row][col] != NODATA) ++cells;
      state.cover_map[row][col] = static_cast<int>(gen() % TYPES);
      state.age_map[row][col] = static_cast<int>(gen() % 30);
      state.grids[MASK_A][row][col] = gen() % 4 == 0 ? 0.0f : 1.0f;
      state.grids[MASK_B][row][col] = gen() % 2 == 0 ? 0.0f : 0.5f;
      for (int k = 0; k < TYPES; ++k) state.prob_map[k][row][col] = unit(gen);
    }
  }
  state.cells_in_region[0] = cells;
  for (int k = 0; k < TYPES; ++k) {
    state.cover_codes[k] = k;
    state.staticity[k] = STATICITY[k];
    state.demand_direction[0][k] = DIRECTION[k];
    state.demand_scale[0][k] = 1;
    state.demand[0][k] = cells * (0.1 + 0.05 * k);
    for (int j = 0; j < TYPES; ++j) state.allow[k][j] = ALLOW[k][j];
  }
  Reset_iteration();
}

void BM_AllocationPass(benchmark::State& st) {
  Set_up_study_area();
  for (auto _ : st) {
    Allocate();
    Compare_demand();
  }
  Free_mat();
}
BENCHMARK(BM_AllocationPass);

void BM_Allocate(benchmark::State& st) {
  Set_up_study_area();
  for (auto _ : st) Allocate();
  Free_mat();
}
BENCHMARK(BM_Allocate);

void BM_CompareDemand(benchmark::State& st) {
  Set_up_study_area();
  Allocate();
  for (auto _ : st) Compare_demand();
  Free_mat();
}
BENCHMARK(BM_CompareDemand);

}  // namespace
}  // namespace tervano
