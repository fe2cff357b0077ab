// Every grid file of the synthetic 4000 x 4000 study area read as a run
// reads it in one process (shape checked, header passed, values parsed) on
// range(0) threads.
#include <benchmark/benchmark.h>

#include <chrono>

#include "area_reading.h"
#include "input/tokens.h"
#include "state/state.h"
#include "study_area.h"
#include "synthetic_files.h"

namespace tervano::bench {
namespace {

constexpr int AREA_SIDE = 4000;

void BM_ReadAreaGrids(benchmark::State& st) {
  TempDir dir;
  Write_synthetic_files(AREA_SIDE, AREA_SIDE);
  RunContext run;
  ModelState& state = run.state;
  state.nrows = state.ncols = AREA_SIDE;
  state.output_switch = 1;
  state.year = 1;
  state.threads = static_cast<int>(st.range(0));
  IntGrid codes;
  RealGrid reals;
  codes.allocate(AREA_SIDE, AREA_SIDE);
  reals.allocate(AREA_SIDE, AREA_SIDE);
  for (auto _ : st) {
    const auto start = std::chrono::steady_clock::now();
    for (const AreaGridFile& file : Area_grid_files()) {
      TokenReader reader(run.log, "");
      Open_grid_file(run, reader, file.name);
      if (file.reals)
        Read_grid(state, reader, reals);
      else
        Read_grid(state, reader, codes);
    }
    benchmark::ClobberMemory();
    st.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_ReadAreaGrids)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
}  // namespace tervano::bench
