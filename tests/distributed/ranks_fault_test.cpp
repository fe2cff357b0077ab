// Faults of tervano-batch --mpi that one rank meets alone: a grid value
// that only the last rank's rows hold, or a rank killed in the year loop.
// The first ends every rank with the message, status and files of one
// process; the second ends the run instead of leaving the others waiting.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "folder_files.h"
#include "ranks_environment.h"
#include "run/run_error.h"
#include "test_dir.h"

namespace fs = std::filesystem;

namespace tervano::testing {
namespace {

const std::vector<std::string> LARGE_EXAMPLE = {"--threads", "1", "--large", "demand.in1",
                                                "region.fil"};

ProgramCall Batch_call(const fs::path& study, const fs::path& output) {
  ProgramCall call{TERVANO_BATCH, {"-C", study.string(), "--out", output.string()}};
  call.arguments.insert(call.arguments.end(), LARGE_EXAMPLE.begin(), LARGE_EXAMPLE.end());
  return call;
}

ProgramCall Ranks_call(int ranks, const fs::path& study, const fs::path& output,
                       const fs::path& scratch) {
  ProgramCall call{TERVANO_MPIEXEC,
                   {"--oversubscribe", "--allow-run-as-root", "-np", std::to_string(ranks),
                    TERVANO_BATCH, "--mpi", "-C", study.string(), "--out", output.string()}};
  call.arguments.insert(call.arguments.end(), LARGE_EXAMPLE.begin(), LARGE_EXAMPLE.end());
  call.environment = Ranks_environment(scratch);
  return call;
}

// The file's text with the value at (row, column) of its grid (after the
// six header lines) replaced; an empty value removes the rows from there.
std::string With_value(const std::string& text, int row, int column, const std::string& value) {
  std::istringstream lines(text);
  std::string line, result;
  for (int number = 0; std::getline(lines, line); ++number) {
    if (number == 6 + row) {
      if (value.empty()) break;
      std::istringstream words(line);
      std::string word;
      std::vector<std::string> values;
      while (words >> word) values.push_back(word);
      values.at(column) = value;
      line.clear();
      for (const std::string& each : values) line += each + " ";
    }
    result += line + "\n";
  }
  return result;
}

// The first line of standard error that tells an error.
std::string Error_line(const std::string& err) {
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("Error")) return line;
  return "";
}

struct ValueFault {
  std::string name;
  std::string file;
  std::string value;  // empty: the file ends before the row
};

class RankFault : public TempDirTest, public ::testing::WithParamInterface<ValueFault> {};

// Row 340 of 350 lies in the last of three ranks' own rows.
TEST_P(RankFault, ValueOfTheLastRanksRowsEndsEveryRankAsOneProcess) {
  const ValueFault& c = GetParam();
  const fs::path study = dir_ / "study";
  Copy_folder(fs::path(TERVANO_EXAMPLES) / "olinda-large", study);
  const fs::path file = study / c.file;
  const std::string text = With_value(Read_file(file), 340, 100, c.value);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;

  // Both runs write into the same folder, so that their messages name the
  // same log; the one process's files are moved aside.
  const ProgramEnd one = Run_program(Batch_call(study, dir_ / "out"), 300);
  ASSERT_EQ(one.status, EXIT_FATAL) << one.err;
  fs::rename(dir_ / "out", dir_ / "one");
  const fs::path scratch = dir_ / "scratch";
  fs::create_directories(scratch);
  const ProgramEnd ranks = Run_program(Ranks_call(3, study, dir_ / "out", scratch), 300);
  EXPECT_EQ(ranks.status, one.status) << ranks.err;
  const std::string error = Error_line(one.err);
  EXPECT_FALSE(error.empty()) << one.err;
  EXPECT_EQ(Error_line(ranks.err), error) << ranks.err;
  Expect_same_files(dir_ / "one", dir_ / "out");
  // Every rank ended its run and removed its scratch folder.
  EXPECT_TRUE(fs::is_empty(scratch));
}

INSTANTIATE_TEST_SUITE_P(Files, RankFault,
                         ::testing::Values(ValueFault{"FactorNotANumber", "sc1gr1.fil", "x"},
                                           ValueFault{"FactorCutShort", "sc1gr2.fil", ""},
                                           ValueFault{"CoverNotANumber", "cov_all.0", "1.5x"},
                                           ValueFault{"CoverCutShort", "cov_all.0", ""},
                                           ValueFault{"RegionNotAnInteger", "region.fil", "0.5"},
                                           ValueFault{"RegionCutShort", "region.fil", ""},
                                           ValueFault{"RegionOfNoPlanningRegion", "region.fil",
                                                      "57"},
                                           ValueFault{"CoverOfNoType", "cov_all.0", "9"}),
                         [](const auto& info) { return info.param.name; });

// A rank killed while the run goes on: the others do not wait for it for
// ever, and the run ends with a failure.
TEST_F(TempDirTest, KilledRankEndsTheRun) {
  const fs::path scratch = dir_ / "scratch";
  fs::create_directories(scratch);
  const fs::path output = dir_ / "out";
  const pid_t mpirun =
      Start_program(Ranks_call(3, fs::path(TERVANO_EXAMPLES) / "olinda-large", output, scratch));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < until &&
         !(fs::exists(output / "log.fil") &&
           Read_file(output / "log.fil").find("simulation for year 2 ") != std::string::npos))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // mpirun's children are the ranks; any one of them but the first.
  pid_t victim = -1;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(line.c_str() + line.rfind(')') + 1, " %c %d", &state, &parent) != 2) continue;
    const pid_t pid = static_cast<pid_t>(std::atoi(entry.path().filename().c_str()));
    if (parent == mpirun &&
        Read_file(entry.path() / "environ").find("OMPI_COMM_WORLD_RANK=0") == std::string::npos)
      victim = pid;
  }
  ASSERT_GT(victim, 0);
  kill(victim, SIGKILL);
  const ProgramEnd end = Finish_program(mpirun, 120);
  EXPECT_NE(end.status, -1) << "still running: " << end.err;
  EXPECT_NE(end.status, EXIT_COMPLETED) << end.err;
  EXPECT_FALSE(Read_file(output / "log.fil").find("End of simulation") != std::string::npos);
}

// Rank 1 cannot make its scratch folder and fails before its run begins,
// while the others go into theirs: every rank ends, with rank 1's reason
// and the status of a fatal error.
TEST_F(TempDirTest, RankAfterTheFirstFailingAloneEndsEveryRankWithItsReason) {
  const fs::path scratch = dir_ / "scratch";
  fs::create_directories(scratch);
  const fs::path study = fs::path(TERVANO_EXAMPLES) / "olinda-large";
  ProgramCall call = Ranks_call(1, study, dir_ / "out", scratch);
  // mpirun's second and third programs: rank 1 with a scratch folder that
  // cannot be made, rank 2 as rank 0.
  const std::vector<std::string> rank = {call.arguments.begin() + 4, call.arguments.end()};
  call.arguments.insert(call.arguments.end(), {":", "-np", "1", "-x", "TMPDIR=/nonexistent"});
  call.arguments.insert(call.arguments.end(), rank.begin(), rank.end());
  call.arguments.insert(call.arguments.end(), {":", "-np", "1"});
  call.arguments.insert(call.arguments.end(), rank.begin(), rank.end());
  const ProgramEnd end = Run_program(call, 120);
  EXPECT_EQ(end.status, EXIT_FATAL) << end.err;
  EXPECT_NE(end.err.find("rank 1: cannot make a scratch folder for rank 1"), std::string::npos)
      << end.err;
}

}  // namespace
}  // namespace tervano::testing
