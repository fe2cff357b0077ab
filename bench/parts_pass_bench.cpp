// Passes of a year, each an allocation pass with its demand comparison, on
// the synthetic study area of range(0) x range(0) cells (a large study
// area) split by rows over range(1) parts on threads of one process, each
// part holding its own rows alone and allocating them on one thread
// (range(1) 0: one process, without parts). A pass in parts adds up the
// parts' counts once; the time of a pass is the slowest part's. Per part:
// its rows, its open cells and its best pass; and the best pass of all.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/allocation_plan.h"
#include "engine/engine.h"
#include "held_grids.h"
#include "state/state.h"
#include "study_area.h"
#include "thread_parts.h"

namespace tervano::bench {
namespace {

constexpr int TIMED_PASSES = 50;

using Clock = std::chrono::steady_clock;

double Seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The part's grids keep its own rows of the whole ones (the pass needs no
// halo).
void Keep_own_rows(ModelState& state, int first, int end, CellParts& parts) {
  testing::Keep_held_rows(state, {first, end, first, end, true}, parts);
}

void Pass(RunContext& run) {
  ++run.state.iteration;
  Allocate(run.state, run.log);
  Compare_demand(run.state, run.log);
}

int Open_cells(const ModelState& state) {
  const AllocationPlan& plan = *state.allocation_plan;
  int open = 0;
  for (int e = 0; e < plan.sets; ++e)
    for (int k = 0; k < plan.n_cover; ++k) open += plan.present_count[e][k];
  return open;
}

struct PartPasses {
  int rows = 0;
  int open_cells = 0;
  double best_s = 1e9;
};

// The year's first pass sorts the cells; the passes after it are timed.
void Run_passes(RunContext& run, PartPasses& part) {
  run.state.large = true;
  run.state.threads = 1;
  Pass(run);
  part.rows = run.state.held.Count();
  part.open_cells = Open_cells(run.state);
  for (int pass = 0; pass < TIMED_PASSES; ++pass) {
    const auto start = Clock::now();
    Pass(run);
    part.best_s = std::min(part.best_s, Seconds_since(start));
  }
}

void BM_PassInParts(benchmark::State& st) {
  TempDir dir;
  const int side = static_cast<int>(st.range(0));
  const int n = std::max(1, static_cast<int>(st.range(1)));
  std::vector<PartPasses> parts_passes(n);
  for (auto _ : st) {
    const auto start = Clock::now();
    if (st.range(1) == 0) {
      RunContext run;
      Set_up_study_area(run, side, side);
      Run_passes(run, parts_passes[0]);
    } else {
      testing::ThreadParts parts(n);
      parts.Run_each([&](int p) {
        RunContext run;
        Set_up_study_area(run, side, side);
        Keep_own_rows(run.state, side * p / n, side * (p + 1) / n, parts.Of(p));
        Run_passes(run, parts_passes[p]);
      });
    }
    st.SetIterationTime(Seconds_since(start));
  }
  double slowest = 0;
  for (int p = 0; p < n; ++p) {
    const std::string part = "part" + std::to_string(p) + "_";
    st.counters[part + "rows"] = parts_passes[p].rows;
    st.counters[part + "open"] = parts_passes[p].open_cells;
    st.counters[part + "pass_ms"] = parts_passes[p].best_s * 1e3;
    slowest = std::max(slowest, parts_passes[p].best_s);
  }
  st.counters["pass_ms"] = slowest * 1e3;
}
BENCHMARK(BM_PassInParts)
    ->ArgNames({"side", "parts"})
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Args({2000, 2})
    ->Args({2000, 3})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace tervano::bench
