// BM_Ensemble: 16 members of the Olinda example with their summaries, on J
// jobs (1, 2 and one per core), each member on one thread. J = 1 runs one
// member after another: the yardstick, so each run beside it reports its
// speed-up over it (J = 1 runs first, in the same program run).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "ensemble/run/ensemble.h"
#include "ensemble/summary/ensemble_summary.h"
#include "scratch_dir.h"

namespace tervano::bench {
namespace {

constexpr int MEMBERS = 16;

class QuietEvents : public ensemble::EnsembleEvents {};

double One_after_another_seconds = 0;

void BM_Ensemble(benchmark::State& state) {
  const int jobs = static_cast<int>(state.range(0));
  const testing::ScratchDir scratch;
  std::filesystem::copy(TERVANO_EXAMPLES "/olinda", "olinda");
  ensemble::EnsembleConfig config;
  config.options.demand_file = "demand.in1";
  config.options.region_file = "region.fil";
  config.options.members = MEMBERS;
  config.study_folder = "olinda";
  config.jobs = jobs;
  const ensemble::NoVariation variation;
  QuietEvents events;
  int round = 0;
  double seconds = 0;
  for (auto _ : state) {
    config.out = "olinda/ensemble-" + std::to_string(round++);
    ensemble::EnsembleSummary summary(
        {config.study_folder, config.out, "demand.in1", "region.fil", MEMBERS, false, false});
    const auto start = std::chrono::steady_clock::now();
    const auto end = ensemble::Run_ensemble(config, summary, variation, events);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (end.finished != MEMBERS) state.SkipWithError("a member did not finish");
  }
  seconds /= static_cast<double>(state.iterations());
  if (jobs == 1) One_after_another_seconds = seconds;
  state.counters["members_per_s"] = MEMBERS / seconds;
  if (One_after_another_seconds > 0)
    state.counters["speedup_over_one_job"] = One_after_another_seconds / seconds;
}

void Job_counts(benchmark::internal::Benchmark* benchmark) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  benchmark->Arg(1)->Arg(2);
  if (cores > 2) benchmark->Arg(cores);
}

BENCHMARK(BM_Ensemble)
    ->Apply(Job_counts)
    ->ArgName("jobs")
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace
}  // namespace tervano::bench
