// tervano-ensemble as a user starts it: its members against single runs of
// their seeds, the same files whatever the jobs, the ranks or the order of
// a job array, the resume after a stop or a kill, failed members, and what
// it refuses.
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "child_process.h"
#include "log_text.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

namespace fs = std::filesystem;

// The timing of a manifest: each member's seconds, and the hash of its log,
// which holds the clock's start and end.
std::string Mask_timing(const std::string& manifest) {
  static const std::regex seconds("\"seconds\": [0-9.]+");
  static const std::regex log_hash("\\{\"file\": \"log.fil\", \"sha256\": \"[0-9a-f]+\"\\}");
  return std::regex_replace(std::regex_replace(manifest, seconds, "\"seconds\": S"), log_hash,
                            "{\"file\": \"log.fil\", \"sha256\": H}");
}

// Every file under the folder by its relative name, the times of the logs
// and the timing of the manifest masked.
std::map<std::string, std::string> Files(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    std::string text = Read_file(entry.path());
    if (name == "log.fil") text = Mask_times(text);
    if (name == "manifest.json") text = Mask_timing(text);
    files[entry.path().lexically_relative(folder).generic_string()] = text;
  }
  return files;
}

class EnsembleProgramTest : public TempDirTest {
 protected:
  // The study area: a small case whose random ages make every seed's run
  // its own.
  void Use_case(const std::string& name) {
    fs::copy(fs::path(TERVANO_CASES) / name / "input", study_, fs::copy_options::recursive);
  }

  void SetUp() override {
    TempDirTest::SetUp();
    study_ = dir_ / "study";
    Use_case("random_history_absolute");
  }

  ProgramCall Call(const std::string& arguments) const {
    ProgramCall call{TERVANO_ENSEMBLE, Words(arguments + " demand.in1 region.fil")};
    call.directory = study_;
    return call;
  }

  ProgramEnd Ensemble(const std::string& arguments) const { return Run_program(Call(arguments)); }

  // OUT/member-k as tervano-batch writes the run of its seed.
  std::map<std::string, std::string> Single_run(unsigned seed) const {
    const fs::path out = dir_ / ("single-" + std::to_string(seed));
    ProgramCall call{TERVANO_BATCH, Words("--threads 1 --seed " + std::to_string(seed) + " --out " +
                                          out.string() + " demand.in1 region.fil")};
    call.directory = study_;
    EXPECT_EQ(Run_program(call).status, 0);
    return Files(out);
  }

  fs::path study_;
};

TEST_F(EnsembleProgramTest, MembersAreSingleRunsOfTheirSeedsWhateverTheJobs) {
  const ProgramEnd two_jobs = Ensemble("-n 3 --seed 7 --jobs 2 -o two");
  ASSERT_EQ(two_jobs.status, 0) << two_jobs.err;
  ASSERT_EQ(Ensemble("-n 3 --seed 7 --jobs 1 -o one").status, 0);
  EXPECT_EQ(Files(study_ / "two"), Files(study_ / "one"));
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(Files(study_ / "two" / ("member-" + std::to_string(k))), Single_run(7 + k)) << k;
  // The fixture shows a wrong seed: the members differ.
  EXPECT_NE(Files(study_ / "two" / "member-0"), Files(study_ / "two" / "member-1"));

  const std::string manifest = Read_file(study_ / "two" / "manifest.json");
  EXPECT_NE(manifest.find("\"index\": 2,\n      \"seed\": 9,"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("\"status\": {\"state\": \"finished\", \"members\": 3, \"finished\": 3, "
                          "\"failed\": 0, \"stopped\": 0}"),
            std::string::npos);
}

TEST_F(EnsembleProgramTest, ResumeKeepsIntactMembersAndRunsTheOthersAgain) {
  ASSERT_EQ(Ensemble("-n 3 -o fresh").status, 0);
  fs::copy(study_ / "fresh", study_ / "damaged", fs::copy_options::recursive);
  fs::remove_all(study_ / "damaged" / "member-1");
  Write_file(study_ / "damaged" / "member-2" / "cov_all.1", "altered");

  const ProgramEnd resumed = Ensemble("-n 3 --resume -o damaged");
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_NE(resumed.err.find("member 0 (seed 1): kept"), std::string::npos) << resumed.err;
  EXPECT_EQ(resumed.err.find("member 2 (seed 3): kept"), std::string::npos) << resumed.err;
  EXPECT_EQ(Files(study_ / "damaged"), Files(study_ / "fresh"));
}

// A kill leaves the manifest of the members finished so far; an interrupt
// or SIGTERM stops the member under way and lists the rest as stopped.
TEST_F(EnsembleProgramTest, KilledOrStoppedEnsembleResumesToTheSameFiles) {
  ASSERT_EQ(Ensemble("-n 3 -o fresh").status, 0);
  for (const int signal : {SIGKILL, SIGTERM, SIGINT}) {
    const std::string out = "cut-" + std::to_string(signal);
    ProgramCall call = Call("-n 3 --jobs 1 -o " + out);
    // Member 1 pauses as its run opens its log.
    call.environment = {{"LD_PRELOAD", TERVANO_PAUSE_AT_OPEN},
                        {"TERVANO_PAUSE_AT", out + "/member-1/log.fil"}};
    const pid_t child = Start_program(call);
    ASSERT_TRUE(Wait_for_stop(child)) << signal;
    kill(child, signal);
    kill(child, SIGCONT);
    const ProgramEnd cut = Finish_program(child);
    const std::string manifest = Read_file(study_ / out / "manifest.json");
    if (signal == SIGKILL) {
      EXPECT_EQ(cut.status, 128 + SIGKILL);
    } else {
      EXPECT_EQ(cut.status, 2) << cut.err;
      EXPECT_NE(manifest.find("\"state\": \"incomplete\", \"members\": 3, \"finished\": 1, "
                              "\"failed\": 0, \"stopped\": 2"),
                std::string::npos)
          << manifest;
    }
    EXPECT_NE(manifest.find("\"status\": \"finished\""), std::string::npos) << signal;

    const ProgramEnd resumed = Ensemble("-n 3 --resume -o " + out);
    EXPECT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_NE(resumed.err.find("member 0 (seed 1): kept"), std::string::npos) << resumed.err;
    EXPECT_EQ(Files(study_ / out), Files(study_ / "fresh")) << signal;
  }
}

TEST_F(EnsembleProgramTest, FailedMembersAreListedWithTheLastLineOfTheirLog) {
  fs::remove_all(study_);
  Use_case("no_solution");
  const ProgramEnd failed = Ensemble("-n 2 -o e");
  EXPECT_EQ(failed.status, 3) << failed.err;
  const std::string log = Read_file(study_ / "e" / "member-1" / "log.fil");
  const std::string last_line = log.substr(log.find_last_of('\n', log.size() - 2) + 1);
  ASSERT_FALSE(last_line.empty());
  const std::string manifest = Read_file(study_ / "e" / "manifest.json");
  EXPECT_NE(manifest.find("\"status\": \"failed\",\n      \"reason\": \"" +
                          last_line.substr(0, last_line.find_last_not_of("\r\n ") + 1) + "\""),
            std::string::npos)
      << manifest;
  EXPECT_NE(manifest.find("\"state\": \"failed members\", \"members\": 2, \"finished\": 0, "
                          "\"failed\": 2"),
            std::string::npos)
      << manifest;
}

TEST_F(EnsembleProgramTest, RefusesWhatItCannotRunWithOneLine) {
  ASSERT_EQ(Ensemble("-n 2 -o done").status, 0);
  fs::create_directories(study_ / "busy");
  Write_file(study_ / "busy" / "notes.txt", "mine");
  struct Case {
    std::string arguments;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"-n 2", 64, "-o OUT is required"},
      {"-o e", 64, "-n N is required"},
      {"-n 0 -o e", 64, "-n"},
      {"-n 2 --vary seed,climate -o e", 64, "seed, coefficients and demand, not 'climate'"},
      {"-n 2 --member 2 -o e", 64, "--member K needs K below N"},
      {"-n 2 -o .", 1, "a folder of its own, not the study folder"},
      {"-n 2 -o busy", 1, "busy is not empty"},
      {"-n 2 --resume -o busy", 1, "busy holds no ensemble to resume"},
      {"-n 2 -o done", 1, "done already holds an ensemble: --resume goes on with it"},
      {"-n 3 --resume -o done", 1, "is the manifest of another ensemble: other options"},
  };
  for (const Case& c : cases) {
    const ProgramEnd end = Ensemble(c.arguments);
    EXPECT_EQ(end.status, c.status) << c.arguments << ": " << end.err;
    EXPECT_NE(end.err.find(c.message), std::string::npos) << c.arguments << ": " << end.err;
  }
  Write_file(study_ / "demand.in1", Read_file(study_ / "demand.in1") + "\n");
  const ProgramEnd changed = Ensemble("-n 2 --resume -o done");
  EXPECT_EQ(changed.status, 1);
  EXPECT_NE(changed.err.find("the study folder's demand.in1 changed"), std::string::npos)
      << changed.err;
}

TEST_F(EnsembleProgramTest, JobArrayTasksGatherToTheFilesOfOneRun) {
  ASSERT_EQ(Ensemble("-n 3 -o local").status, 0);
  for (const int k : {2, 0, 1})
    ASSERT_EQ(Ensemble("-n 3 --member " + std::to_string(k) + " -o array").status, 0);
  ProgramCall gather{TERVANO_ENSEMBLE, {"--gather", "array"}};
  gather.directory = study_;
  const ProgramEnd gathered = Run_program(gather);
  EXPECT_EQ(gathered.status, 0) << gathered.err;
  EXPECT_EQ(Files(study_ / "array"), Files(study_ / "local"));
}

#ifndef TERVANO_MPIRUN
// Built without MPI, copies started by mpirun would each run the whole
// ensemble into the one folder.
TEST_F(EnsembleProgramTest, WithoutMpiRefusesToRunUnderAnMpiLauncher) {
  ProgramCall call = Call("-n 2 -o e");
  call.environment = {{"OMPI_COMM_WORLD_SIZE", "2"}};
  const ProgramEnd end = Run_program(call);
  EXPECT_EQ(end.status, 1);
  EXPECT_NE(end.err.find("built without MPI"), std::string::npos) << end.err;
  EXPECT_FALSE(fs::exists(study_ / "e"));
}
#else
TEST_F(EnsembleProgramTest, MpiRanksWriteTheFilesOfOneProcess) {
  ASSERT_EQ(Ensemble("-n 4 -o local").status, 0);
  for (const int ranks : {1, 2, 3}) {
    const std::string out = "ranks-" + std::to_string(ranks);
    ProgramCall call{TERVANO_MPIRUN, Words("--oversubscribe --allow-run-as-root -np " +
                                           std::to_string(ranks) + " " + TERVANO_ENSEMBLE +
                                           " -n 4 --jobs 1 -o " + out + " demand.in1 region.fil")};
    call.directory = study_;
#ifdef TERVANO_UNDER_ASAN
    // OpenMPI leaves its own allocations behind at MPI_Finalize, in
    // components it has unloaded by then; the program's leaks are checked
    // by the runs without MPI.
    const char* given = std::getenv("ASAN_OPTIONS");
    call.environment = {
        {"ASAN_OPTIONS", std::string(given != nullptr ? given : "") + ":detect_leaks=0"}};
#endif
    const ProgramEnd end = Run_program(call);
    EXPECT_EQ(end.status, 0) << ranks << ": " << end.err;
    EXPECT_EQ(Files(study_ / out), Files(study_ / "local")) << ranks;
  }
}
#endif

}  // namespace
}  // namespace tervano::testing
