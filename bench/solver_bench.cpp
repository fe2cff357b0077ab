// BM_Solver: the passes and the time of both solvers, year by year, on the
// synthetic 1000 x 1000 area (one year) and on the large bundled example
// (fifteen years), each a whole run from its files as tervano-batch makes
// it (--large, quiet). The time of a year's passes runs from the start of
// its iterations to its solution; the run's time includes the reading and
// the writing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "host/run_events.h"
#include "run/run.h"
#include "study_area.h"

namespace tervano::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Counts each year's passes and times its iterations.
class YearTimer : public RunEvents {
 public:
  void Iterations_started(const IterationStart&) override { start_ = Clock::now(); }
  void Year_solved(const YearReport& report) override {
    seconds += std::chrono::duration<double>(Clock::now() - start_).count();
    passes += report.passes;
    most_passes = std::max(most_passes, report.passes);
    ++years;
  }
  void Run_failed(const RunFailure& failure) override { failed = failure.reason; }

  double seconds = 0;
  long passes = 0;
  int most_passes = 0;
  int years = 0;
  std::string failed;

 private:
  Clock::time_point start_;
};

// range(0): 0 the synthetic area, 1 the large example; range(1): 0 the
// classic solver, 1 the fast one; range(2): threads.
void BM_Solver(benchmark::State& st) {
  TempDir dir;
  if (!Write_large_area(st.range(0) == 1, dir.path())) {
    st.SkipWithError("the large example is missing");
    return;
  }
  RunRequest request;
  request.demand_file = "demand.in1";
  request.region_file = "region.fil";
  request.output_folder = "out";
  request.unattended = true;
  request.large = true;
  request.threads = static_cast<int>(st.range(2));
  request.solver = st.range(1) == 1 ? Solver::fast : Solver::classic;
  YearTimer timer;
  for (auto _ : st) {
    std::filesystem::remove_all("out");
    timer = YearTimer{};
    const auto start = Clock::now();
    Execute_run(request, timer);
    st.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  if (!timer.failed.empty() || timer.years == 0) {
    st.SkipWithError(timer.failed.empty() ? "no year solved" : timer.failed.c_str());
    return;
  }
  st.counters["years"] = timer.years;
  st.counters["passes"] = static_cast<double>(timer.passes);
  st.counters["passes/year"] = static_cast<double>(timer.passes) / timer.years;
  st.counters["most_passes"] = timer.most_passes;
  st.counters["passes_s/year"] = timer.seconds / timer.years;
  st.counters["ms/pass"] = timer.seconds * 1e3 / static_cast<double>(timer.passes);
}
BENCHMARK(BM_Solver)
    ->ArgNames({"area", "fast", "threads"})
    ->ArgsProduct({{0, 1}, {0, 1}, {2}})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace
}  // namespace tervano::bench
