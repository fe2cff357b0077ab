// tervano-batch --mpi under mpirun writes, for every number of ranks, the
// bytes that tervano-batch writes in one process; a rank that fails alone
// ends every rank with its reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "batch_case.h"
#include "child_process.h"
#include "folder_files.h"
#include "log_text.h"
#include "ranks_environment.h"
#include "run/directory_guards.h"
#include "run/run.h"
#include "run/run_error.h"
#include "synthetic_area.h"
#include "test_dir.h"

namespace fs = std::filesystem;

namespace tervano::testing {
namespace {

ProgramEnd Run_batch(const fs::path& dir, const std::vector<std::string>& arguments) {
  ProgramCall call{TERVANO_BATCH, {"-C", dir.string(), "--threads", "1"}};
  call.arguments.insert(call.arguments.end(), arguments.begin(), arguments.end());
  return Run_program(call, 300);
}

// The other ranks' scratch folders go under scratch.
ProgramEnd Run_over_ranks(int ranks, const fs::path& dir, const std::vector<std::string>& arguments,
                          const fs::path& scratch) {
  ProgramCall call{TERVANO_MPIEXEC,
                   {"--oversubscribe", "--allow-run-as-root", "-np", std::to_string(ranks),
                    TERVANO_BATCH, "--mpi", "-C", dir.string(), "--threads", "1"}};
  call.arguments.insert(call.arguments.end(), arguments.begin(), arguments.end());
  call.environment = Ranks_environment(scratch);
  return Run_program(call, 300);
}

class RanksRun : public TempDirTest, public ::testing::WithParamInterface<std::string> {};

// One, two and three ranks on every batch case (three parts of a small
// grid leave some parts few rows or none).
TEST_P(RanksRun, WritesTheBytesOfOneProcess) {
  const fs::path case_dir = fs::path(TERVANO_CASES) / GetParam();
  const BatchCase settings = Read_case(case_dir / "case.txt");
  Copy_folder(case_dir / settings.input, dir_ / "one");
  ASSERT_EQ(Run_batch(dir_ / "one", settings.Arguments()).status, settings.status);
  for (const int ranks : {1, 2, 3}) {
    SCOPED_TRACE(std::to_string(ranks) + " ranks");
    const fs::path dir = dir_ / ("ranks" + std::to_string(ranks));
    Copy_folder(case_dir / settings.input, dir);
    const ProgramEnd end = Run_over_ranks(ranks, dir, settings.Arguments(), dir_);
    EXPECT_EQ(end.status, settings.status) << end.err;
    Expect_same_files(dir_ / "one", dir);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RanksRun, ::testing::ValuesIn(Batch_case_names(TERVANO_CASES)),
                         [](const auto& info) { return info.param; });

// A large study area in one process and over each number of ranks, into
// output folders: the same files.
void Expect_ranks_write_the_bytes_of_one_process(const fs::path& study,
                                                 const std::vector<std::string>& arguments,
                                                 const std::vector<int>& rank_counts,
                                                 const fs::path& dir) {
  std::vector<std::string> one = {"--out", (dir / "one").string()};
  one.insert(one.end(), arguments.begin(), arguments.end());
  ASSERT_EQ(Run_batch(study, one).status, EXIT_COMPLETED);
  for (const int ranks : rank_counts) {
    SCOPED_TRACE(std::to_string(ranks) + " ranks");
    const fs::path out = dir / ("ranks" + std::to_string(ranks));
    std::vector<std::string> over_ranks = {"--out", out.string()};
    over_ranks.insert(over_ranks.end(), arguments.begin(), arguments.end());
    const ProgramEnd end = Run_over_ranks(ranks, study, over_ranks, dir);
    EXPECT_EQ(end.status, EXIT_COMPLETED) << end.err;
    Expect_same_files(dir / "one", out);
  }
}

struct LargeExampleRun {
  std::string solver;
  int ranks = 0;
};

void PrintTo(const LargeExampleRun& run, std::ostream* out) {
  *out << run.solver << " solver, " << run.ranks << " ranks";
}

class LargeExampleOverRanks : public TempDirTest,
                              public ::testing::WithParamInterface<LargeExampleRun> {};

// The large example, two planning regions and a neighbourhood, with the
// classic solver on one, two and three ranks and the fast one on three.
TEST_P(LargeExampleOverRanks, WritesTheBytesOfOneProcess) {
  const fs::path study = fs::path(TERVANO_EXAMPLES) / "olinda-large";
  Expect_ranks_write_the_bytes_of_one_process(
      study, {"--large", "--solver", GetParam().solver, "demand.in1", "region.fil"},
      {GetParam().ranks}, dir_);
}

INSTANTIATE_TEST_SUITE_P(Solvers, LargeExampleOverRanks,
                         ::testing::Values(LargeExampleRun{"classic", 1},
                                           LargeExampleRun{"classic", 2},
                                           LargeExampleRun{"classic", 3},
                                           LargeExampleRun{"fast", 3}),
                         [](const auto& info) {
                           return info.param.solver + "_ranks" + std::to_string(info.param.ranks);
                         });

// The synthetic area of the benchmarks, 2000 x 2000 cells (three regions,
// six factors, the neighbourhood on), on one, two and three ranks.
TEST_F(TempDirTest, SyntheticAreaOverOneToThreeRanksWritesTheBytesOfOneProcess) {
  const fs::path area = dir_ / "area";
  Write_synthetic_area(area, 2000, 2000);
  Expect_ranks_write_the_bytes_of_one_process(area, {"--large", "demand.in1", "region.fil"},
                                              {1, 2, 3}, dir_);
}

// The random-history case with history mode 2, which seeds the generator
// from the clock when the request gives no seed.
fs::path Clock_seeded_case(const fs::path& dir) {
  const fs::path case_dir = fs::path(TERVANO_CASES) / "random_history_absolute";
  Copy_folder(case_dir / "input", dir);
  std::string main1 = Read_file(dir / "main.1");
  std::istringstream lines(main1);
  std::string line, text;
  for (int number = 1; std::getline(lines, line); ++number)
    text += (number == 13 ? std::string("2") : line) + "\n";
  std::ofstream(dir / "main.1", std::ios::binary) << text;
  return dir;
}

// The ranks of a run take rank 0's reading of the clock: the request's
// clock seed is what the generator starts from, as a seed given on the
// command line, and a clock-seeded run over three ranks agrees to its end.
TEST_F(TempDirTest, ClockSeededRandomAgesAreRankZeros) {
  RunRequest request;
  request.demand_file = "demand.in1";
  request.region_file = "region.fil";
  request.study_folder = Clock_seeded_case(dir_ / "clock").string();
  request.clock_seed = 7;
  RunEvents quiet;
  ASSERT_EQ(tervano::Run(request, quiet).Execute().status, EXIT_COMPLETED);
  const fs::path seeded = Clock_seeded_case(dir_ / "seeded");
  ASSERT_EQ(Run_batch(seeded, {"--seed", "7", "demand.in1", "region.fil"}).status, EXIT_COMPLETED);
  Expect_same_files(seeded, dir_ / "clock");

  const ProgramEnd end =
      Run_over_ranks(3, Clock_seeded_case(dir_ / "ranks"), {"demand.in1", "region.fil"}, dir_);
  EXPECT_EQ(end.status, EXIT_COMPLETED) << end.err;
}

// Another run holds the directory: rank 0 ends at once, while ranks 1 and
// 2 (writing into folders of their own) run into their first pass and wait
// there for it. Every rank ends, with rank 0's reason and the status of a
// fatal error, not with a wait for ever.
TEST_F(TempDirTest, RankFailingAloneEndsEveryRankWithItsReason) {
  const fs::path case_dir = fs::path(TERVANO_CASES) / "normal";
  const BatchCase settings = Read_case(case_dir / "case.txt");
  Copy_folder(case_dir / settings.input, dir_ / "run");
  DirectoryLock other_run;
  ASSERT_TRUE(other_run.Take((dir_ / "run").string()));
  const ProgramEnd end = Run_over_ranks(2, dir_ / "run", settings.Arguments(), dir_);
  EXPECT_EQ(end.status, EXIT_FATAL) << end.err;
  EXPECT_NE(end.err.find("another run is using this directory"), std::string::npos) << end.err;
  EXPECT_FALSE(fs::exists(dir_ / "run" / "cov_all.1"));
}

}  // namespace
}  // namespace tervano::testing
