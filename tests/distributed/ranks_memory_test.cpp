// tervano-batch --mpi under an address-space limit on every rank: a study
// area whose rows do not fit one rank ends at once with the ranks it needs,
// and runs to its end on that many.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "child_process.h"
#include "ranks_environment.h"
#include "run/run_error.h"
#include "synthetic_area.h"
#include "test_dir.h"

namespace fs = std::filesystem;

namespace tervano::testing {
namespace {

// The synthetic area over `ranks` ranks, each under an address-space limit
// of `limit` bytes, into an output folder.
ProgramEnd Run_over_ranks_within(int ranks, long long limit, const fs::path& area,
                                 const fs::path& output, const fs::path& scratch) {
  const std::string kilobytes = std::to_string(limit / 1024);
  ProgramCall call{TERVANO_MPIEXEC,
                   {"--oversubscribe", "--allow-run-as-root", "-np", std::to_string(ranks), "sh",
                    "-c", "ulimit -v " + kilobytes + " && exec \"$0\" \"$@\"", TERVANO_BATCH,
                    "--mpi", "-C", area.string(), "--threads", "1", "--large", "--out",
                    output.string(), "demand.in1", "region.fil"}};
  call.environment = Ranks_environment(scratch);
  return Run_program(call, 300);
}

struct RowsDoNotFit {
  long long needs = 0;
  long long can_have = 0;
  int ranks_needed = 0;
};

// The figures of the message of a rank whose rows do not fit; none found
// leaves them 0.
RowsDoNotFit Figures_of(const std::string& err) {
  static const std::regex message(
      "rank \\d+'s rows need (\\d+) bytes for their grids and allocation pass, more than the "
      "(\\d+) bytes this rank can "
      "have: this study area needs (\\d+) ranks");
  std::smatch found;
  if (!std::regex_search(err, found, message)) return {};
  return {std::stoll(found[1]), std::stoll(found[2]), std::stoi(found[3])};
}

// The limit is made from a first run on one rank under a limit too small
// for its rows, which tells what the rank has mapped before its grids (the
// limit less what it can have): then three quarters of the rows' bytes on
// top of that leave one rank short and fit a part of two or more.
TEST_F(TempDirTest, AreaThatDoesNotFitOneRankRunsOnTheRanksItNeeds) {
#ifdef TERVANO_UNDER_ASAN
  GTEST_SKIP() << "the sanitizer's shadow memory leaves no address-space limit to set";
#endif
  const fs::path area = dir_ / "area";
  Write_synthetic_area(area, 2000, 2000);
  const fs::path scratch = dir_ / "scratch";
  fs::create_directories(scratch);

  constexpr long long PROBE = 500LL << 20;
  const ProgramEnd probe = Run_over_ranks_within(1, PROBE, area, dir_ / "probe", scratch);
  ASSERT_EQ(probe.status, EXIT_FATAL) << probe.err;
  const RowsDoNotFit first = Figures_of(probe.err);
  ASSERT_GT(first.needs, first.can_have) << probe.err;
  const long long mapped = PROBE - first.can_have;

  const long long limit = mapped + first.needs * 3 / 4;
  const ProgramEnd one = Run_over_ranks_within(1, limit, area, dir_ / "one", scratch);
  EXPECT_EQ(one.status, EXIT_FATAL) << one.err;
  const RowsDoNotFit short_of = Figures_of(one.err);
  EXPECT_EQ(short_of.needs, first.needs) << one.err;
  ASSERT_GE(short_of.ranks_needed, 2) << one.err;
  EXPECT_LE(short_of.ranks_needed, 3) << one.err;
  // The same message ends the log.
  EXPECT_NE(Read_file(dir_ / "one" / "log.fil").find("this study area needs"), std::string::npos);

  const ProgramEnd enough =
      Run_over_ranks_within(short_of.ranks_needed, limit, area, dir_ / "enough", scratch);
  EXPECT_EQ(enough.status, EXIT_COMPLETED) << enough.err;
  EXPECT_NE(enough.err.find("Finished: 1 year simulated"), std::string::npos) << enough.err;
}

}  // namespace
}  // namespace tervano::testing
