// The yearly work around the passes: the neighbourhood grids of a year and
// the reading of a full-size grid file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "engine/engine.h"
#include "input/tokens.h"
#include "state/state.h"
#include "study_area.h"

namespace tervano::bench {
namespace {

// A "neighmat.txt" of five 5 x 5 windows, all alike (shared) or each its own.
void Write_neighmat(bool shared) {
  std::FILE* file = std::fopen("neighmat.txt", "w");
  std::fprintf(file, "0 0.3 0.3 0.2 0.2\n");
  for (int t = 0; t < 5; ++t) {
    std::fprintf(file, "2\n");
    for (int i = 0; i < 25; ++i) std::fprintf(file, "%g ", shared ? 1.0 : 0.1 * (i % (t + 2)));
    std::fprintf(file, "\n");
  }
  std::fclose(file);
}

// range(0): 0 the synthetic 108 x 128 study area with shared windows, 1 the
// same with five different windows, 2 the bundled example's first year.
void BM_CalcNeigh(benchmark::State& st) {
  TempDir dir;
  RunContext run;
  ModelState& state = run.state;
  if (st.range(0) == 2) {
    if (!Set_up_example_first_year(run, dir.path())) {
      st.SkipWithError("example not found");
      return;
    }
  } else {
    Set_up_study_area(run, CLASSIC_CAPACITIES.rows, CLASSIC_CAPACITIES.cols);
    for (int t = 0; t < 5; ++t) state.fraction[t] = 0.2f;
    Write_neighmat(st.range(0) == 0);
  }
  for (auto _ : st) {
    Calc_neigh(run);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CalcNeigh)->ArgName("area")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// A 108 x 128 grid file with its header: range(0) 0 reals with three
// decimals, 1 integer codes.
void BM_ReadGrid(benchmark::State& st) {
  TempDir dir;
  RunContext run;
  ModelState& state = run.state;
  Set_up_study_area(run, CLASSIC_CAPACITIES.rows, CLASSIC_CAPACITIES.cols);
  state.output_switch = 1;
  const bool reals = st.range(0) == 0;
  std::FILE* file = std::fopen("grid.txt", "w");
  std::fprintf(file,
               "ncols 128\nnrows 108\nxllcorner 0\nyllcorner 0\ncellsize 90\n"
               "NODATA_value -9999\n");
  std::mt19937 random(3);
  for (int r = 0; r < CLASSIC_CAPACITIES.rows; ++r) {
    for (int c = 0; c < CLASSIC_CAPACITIES.cols; ++c) {
      if (reals)
        std::fprintf(file, "%.3f ", random() % 100000 / 1000.0);
      else
        std::fprintf(file, "%d ", random() % 8 == 0 ? -9999 : static_cast<int>(random() % 5));
    }
    std::fprintf(file, "\n");
  }
  std::fclose(file);
  TokenReader reader(run.log, "");
  for (auto _ : st) {
    Open_grid_file(run, reader, "grid.txt");
    if (reals)
      Read_grid(state, reader, state.grids[0]);
    else
      Read_grid(state, reader, state.cover_map);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ReadGrid)->ArgName("integers")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tervano::bench
