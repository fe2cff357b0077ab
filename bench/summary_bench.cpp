// BM_Summary_add and BM_Summary_write: the ensemble's summaries of the
// large example (350 x 349 cells, six types, two regions, 15 years) on
// eight members made for the purpose: each year's map is the year before
// with 1 % of the land cells given another type, from the member's own
// random stream. Adding a member reads its 15 maps and counts them; writing
// makes the maps, areas.csv and agreement.csv's 28 pairs.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "ensemble/summary/ensemble_summary.h"
#include "input/text_grid.h"
#include "output/grid_writer.h"
#include "scratch_dir.h"

namespace tervano::bench {
namespace {

namespace fs = std::filesystem;

constexpr int MEMBERS = 8;
constexpr int YEARS = 15;
constexpr int TYPES = 6;

// The study folder and its members, made once for every benchmark here.
struct LargeEnsemble {
  testing::ScratchDir scratch;
  bool ready = false;

  LargeEnsemble() {
    const fs::path example = TERVANO_EXAMPLES "/olinda-large";
    if (!fs::exists(example / "main.1")) return;
    fs::copy(example, "study", fs::copy_options::recursive);
    TextGrid<int> initial;
    if (Read_text_grid("study/cov_all.0", {}, initial)) return;
    const GridPlacement header{initial.ncols, initial.nrows, *initial.header.xll,
                               *initial.header.yll, *initial.header.cellsize};
    for (int k = 0; k < MEMBERS; ++k) {
      const fs::path folder = "out/member-" + std::to_string(k);
      fs::create_directories(folder);
      std::mt19937 random(static_cast<unsigned>(k) + 1);
      std::vector<int> map = initial.values;
      for (int year = 1; year <= YEARS; ++year) {
        for (int& cell : map)
          if (cell >= 0 && random() % 100 == 0) cell = static_cast<int>(random() % TYPES);
        Write_text_grid((folder / ("cov_all." + std::to_string(year))).string(), header, map);
      }
    }
    ready = true;
  }
};

LargeEnsemble& Ensemble() {
  static LargeEnsemble ensemble;
  return ensemble;
}

ensemble::EnsembleFolders Folders() {
  return {Ensemble().scratch.path() / "study",
          Ensemble().scratch.path() / "out",
          "demand.in1",
          "region.fil",
          MEMBERS,
          false,
          true};
}

void Add_members(ensemble::EnsembleSummary& summary) {
  for (int k = 0; k < MEMBERS; ++k)
    summary.Add({k, Ensemble().scratch.path() / "out" / ("member-" + std::to_string(k))});
}

void BM_Summary_add(benchmark::State& state) {
  if (!Ensemble().ready) return state.SkipWithError("no examples/olinda-large");
  for (auto _ : state) {
    ensemble::EnsembleSummary summary(Folders());
    Add_members(summary);
  }
  state.counters["members_per_s"] =
      benchmark::Counter(MEMBERS, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Summary_write(benchmark::State& state) {
  if (!Ensemble().ready) return state.SkipWithError("no examples/olinda-large");
  ensemble::EnsembleSummary summary(Folders());
  Add_members(summary);
  for (auto _ : state) summary.Write();
}

BENCHMARK(BM_Summary_add)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Summary_write)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tervano::bench
