// One iteration of a year, an allocation pass with its demand comparison
// (as the year loop makes it: the iteration counted up first), against the
// floor of a pass on the same data: on a synthetic study area that reaches
// every rule class, at three sizes, and on the first year of the bundled
// example (with its iteration lines in the log, as its main.1 asks). The
// ratio pass / floor and a whole worst-case year are reported too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>

#include "engine/engine.h"
#include "floor.h"
#include "state/state.h"
#include "study_area.h"

namespace tervano::bench {
namespace {

constexpr int WORST_CASE_PASSES = 20000;

void Pass(RunContext& run) {
  ++run.state.iteration;
  Allocate(run.state, run.log);
  Compare_demand(run.state, run.log);
}

void Floor(const ModelState& state) {
  int counts[FLOOR_TYPES];
  Floor_pass(Floor_input_of_state(state), counts);
  benchmark::DoNotOptimize(counts);
}

// Study area 0 is the synthetic one of the size of the arguments; study
// area 1 the bundled example's first year.
bool Set_up(benchmark::State& st, RunContext& run, const TempDir& dir) {
  if (st.range(0) == 0) {
    Set_up_study_area(run, static_cast<int>(st.range(1)), static_cast<int>(st.range(2)));
    return true;
  }
  if (Set_up_example_first_year(run, dir.path())) return true;
  st.SkipWithError("the bundled example is missing");
  return false;
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"area", "rows", "cols"});
  b->Args({0, 27, 32})->Args({0, 54, 64})->Args({0, 108, 128})->Args({1, 0, 0});
}

void BM_Pass(benchmark::State& st) {
  TempDir dir;
  RunContext run;
  if (!Set_up(st, run, dir)) return;
  for (auto _ : st) Pass(run);
}
BENCHMARK(BM_Pass)->Apply(Sizes);

void BM_Floor(benchmark::State& st) {
  TempDir dir;
  RunContext run;
  if (!Set_up(st, run, dir)) return;
  for (auto _ : st) Floor(run.state);
}
BENCHMARK(BM_Floor)->Apply(Sizes);

template <class Work>
double Batch_microseconds(Work work, int batch) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < batch; ++i) work();
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / batch;
}

// Passes and floors in alternating batches; the fastest batch of each
// gives its time per pass (the one least disturbed by the rest of the
// machine).
void BM_PassOverFloor(benchmark::State& st) {
  TempDir dir;
  RunContext run;
  if (!Set_up(st, run, dir)) return;
  constexpr int BATCH = 50;
  double pass = std::numeric_limits<double>::max();
  double floor = std::numeric_limits<double>::max();
  for (auto _ : st) {
    const double p = Batch_microseconds([&] { Pass(run); }, BATCH);
    const double f = Batch_microseconds([&] { Floor(run.state); }, BATCH);
    pass = std::min(pass, p);
    floor = std::min(floor, f);
    st.SetIterationTime((p + f) * BATCH * 1e-6);
  }
  st.counters["pass_us"] = pass;
  st.counters["floor_us"] = floor;
  st.counters["pass/floor"] = pass / floor;
}
BENCHMARK(BM_PassOverFloor)
    ->ArgNames({"area", "rows", "cols"})
    ->Args({0, 108, 128})
    ->Args({1, 0, 0})
    ->UseManualTime()
    ->MinTime(1.0);

// A year that finds no solution: 20000 passes on the full-size synthetic
// area, with the iteration lines written to the log (1) or not (0).
void BM_WorstCaseYear(benchmark::State& st) {
  TempDir dir;
  RunContext run;
  for (auto _ : st) {
    st.PauseTiming();
    Set_up_study_area(run, CLASSIC_CAPACITIES.rows, CLASSIC_CAPACITIES.cols,
                      st.range(0) == 1 ? "log.fil" : nullptr);
    st.ResumeTiming();
    while (run.state.iteration < WORST_CASE_PASSES) Pass(run);
  }
}
BENCHMARK(BM_WorstCaseYear)
    ->ArgName("logged")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace tervano::bench
