// An interrupt of tervano-batch --mpi under mpirun: a SIGINT or SIGTERM to
// any rank (mpirun passes its own interrupt on to every rank as SIGTERM),
// or a SIGUSR1 to mpirun (which passes it on as it is), stops every rank at
// the same point, with the status and the closing line of a run stopped in
// one process.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "files.h"
#include "folder_files.h"
#include "ranks_environment.h"
#include "run/run_error.h"
#include "synthetic_area.h"
#include "test_dir.h"

namespace fs = std::filesystem;

namespace tervano::testing {
namespace {

// The large example over three ranks, into an output folder; the ranks'
// scratch folders go under scratch.
pid_t Start_over_three_ranks(const fs::path& output, const fs::path& scratch) {
  ProgramCall call{TERVANO_MPIEXEC,
                   {"--oversubscribe", "--allow-run-as-root", "-np", "3", TERVANO_BATCH, "--mpi",
                    "-C", (fs::path(TERVANO_EXAMPLES) / "olinda-large").string(), "--threads", "1",
                    "--large", "--out", output.string(), "demand.in1", "region.fil"}};
  call.environment = Ranks_environment(scratch);
  return Start_program(call);
}

// The process id of a rank: mpirun's child whose environment names it.
pid_t Rank_process(pid_t mpirun, int rank) {
  const std::string wanted = "OMPI_COMM_WORLD_RANK=" + std::to_string(rank);
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // pid (command) state ppid ...
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2) continue;
    if (parent != mpirun) continue;
    const std::string environment = Read_file(entry.path() / "environ");
    for (std::size_t at = 0; at < environment.size(); at = environment.find('\0', at) + 1) {
      if (environment.compare(at, wanted.size() + 1, wanted + '\0') == 0)
        return static_cast<pid_t>(std::stoi(name));
      if (environment.find('\0', at) == std::string::npos) break;
    }
  }
  return -1;
}

// Waits until the run's log names the year's simulation: the ranks are in
// their year loop.
bool Wait_for_year(const fs::path& log, int year) {
  const std::string heading = "simulation for year " + std::to_string(year) + " ";
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < until) {
    if (fs::exists(log) && Read_file(log).find(heading) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

struct SignalCase {
  std::string name;
  int signal;
  std::vector<int> ranks;  // the ranks that get it; -1: mpirun, which passes it on
};

class RanksStop : public TempDirTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(RanksStop, EveryRankStopsAsOneProcessDoes) {
  const SignalCase& c = GetParam();
  const fs::path output = dir_ / "out";
  const fs::path scratch = dir_ / "scratch";
  fs::create_directories(scratch);
  const pid_t mpirun = Start_over_three_ranks(output, scratch);
  ASSERT_TRUE(Wait_for_year(output / "log.fil", 2));
  for (const int rank : c.ranks) {
    const pid_t process = rank < 0 ? mpirun : Rank_process(mpirun, rank);
    ASSERT_GT(process, 0) << "rank " << rank;
    kill(process, c.signal);
  }
  const ProgramEnd end = Finish_program(mpirun, 300);

  EXPECT_EQ(end.status, EXIT_NO_SOLUTION) << end.err;
  EXPECT_NE(end.err.find("Run stopped in year "), std::string::npos) << end.err;
  EXPECT_TRUE(Read_file(output / "log.fil").ends_with("\nERROR: no solution; program terminated"));
  // Every rank ended its run: none was ended by MPI_Abort, which leaves
  // its scratch folder behind.
  EXPECT_TRUE(fs::is_empty(scratch));
}

INSTANTIATE_TEST_SUITE_P(Signals, RanksStop,
                         ::testing::Values(SignalCase{"TermToOneRank", SIGTERM, {1}},
                                           SignalCase{"InterruptToTheLastRank", SIGINT, {2}},
                                           SignalCase{"TermToEveryRank", SIGTERM, {0, 1, 2}},
                                           SignalCase{"UserSignalToMpirun", SIGUSR1, {-1}}),
                         [](const auto& info) { return info.param.name; });

// Ctrl-C to mpirun: OpenMPI passes it on to the ranks as SIGTERM once its
// kill timeout has passed and kills them when it passes again; every rank
// stops alike at its next pass, long before. The year of 2000 x 2000 cells
// has tolerances no pass meets, so that it is still running then however
// busy the machine, and the timeout leaves a busy machine's ranks time to
// end. mpirun itself, interrupted, ends with a failure of its own, not the
// ranks' status.
TEST_F(TempDirTest, InterruptToMpirunStopsEveryRank) {
  const fs::path area = dir_ / "area";
  Write_synthetic_area(area, 2000, 2000);
  std::string main1 = Read_file(area / "main.1");
  std::istringstream lines(main1);
  std::string line, text;
  for (int number = 1; std::getline(lines, line); ++number)
    text += (number == 7 ? std::string("0 -1 -1") : line) + "\n";
  Write_file(area / "main.1", text);
  const fs::path output = dir_ / "out";
  const fs::path scratch = dir_ / "scratch";
  fs::create_directories(scratch);
  ProgramCall call{TERVANO_MPIEXEC,
                   {"--oversubscribe", "--allow-run-as-root", "-np", "3", TERVANO_BATCH, "--mpi",
                    "-C", area.string(), "--threads", "1", "--large", "--out", output.string(),
                    "demand.in1", "region.fil"}};
  call.environment = Ranks_environment(scratch);
  call.environment.emplace_back("OMPI_MCA_odls_base_sigkill_timeout", "5");
  const pid_t mpirun = Start_program(call);
  ASSERT_TRUE(Wait_for_year(output / "log.fil", 1));
  kill(mpirun, SIGINT);
  const ProgramEnd end = Finish_program(mpirun, 300);

  EXPECT_NE(end.status, EXIT_COMPLETED) << end.err;
  EXPECT_NE(end.err.find("Run stopped in year 1 of 1"), std::string::npos) << end.err;
  EXPECT_TRUE(Read_file(output / "log.fil").ends_with("\nERROR: no solution; program terminated"));
  EXPECT_TRUE(fs::is_empty(scratch));
}

}  // namespace
}  // namespace tervano::testing
