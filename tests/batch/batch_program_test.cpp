// tervano-batch as a user starts it: options, exit statuses and what it
// tells on standard error.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "log_text.h"
#include "study_area.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// "main.1": two cover types on a 2 x 2 grid (or the given dimensions), no
// location factors, random history, the years 2000 to end_year.
std::string Study_area_main(const std::string& dimensions = "2 2", int end_year = 2000) {
  return "2 1 0 0\n" + dimensions + "\n1\n0 0\n0 1\n0.5 0.5\n0 1.0 1.0\n2000 " +
         std::to_string(end_year) + "\n0\n0\n0\n1 3\n0\n0\n";
}

const char* const ALLOW = "1 1\n1 1\n";
const char* const REGION = "0 0\n0 0\n";

class BatchProgramTest : public TempDirTest {
 protected:
  // Runs the program to its end (see Start and Finish).
  Outcome Run(const std::vector<std::string>& arguments) { return Finish(Start(arguments)); }

  // Starts the program in the test directory with standard input empty
  // (see input_) and both output streams caught. With a pause list the
  // program stops itself before it opens each file named there (names
  // separated by ':'; see Wait_for_pause).
  pid_t Start(const std::vector<std::string>& arguments, const std::string& pause_at = "") {
    ProgramCall call{TERVANO_BATCH_PROGRAM, arguments};
    call.input = input_;
    if (!pause_at.empty())
      call.environment = {{"LD_PRELOAD", TERVANO_PAUSE_AT_OPEN}, {"TERVANO_PAUSE_AT", pause_at}};
    return Start_program(call);
  }

  // Waits for the program's end; one still running after a minute has hung:
  // it is killed and the outcome says so (status -1).
  static Outcome Finish(pid_t child) {
    const ProgramEnd end = Finish_program(child);
    return {end.status, end.out, end.err};
  }

  // Waits until the program has stopped itself before opening a file of its
  // pause list; false when it ended (or hung) instead.
  static bool Wait_for_pause(pid_t child) { return Wait_for_stop(child); }

  // Starts a one-year run, interrupts it before it opens its conversion
  // matrix and lets it go on to where it opens its region map; false when
  // the run did not stop there.
  bool Interrupt_while_reading_the_matrix(pid_t& child) {
    Write_one_year_area();
    child = Start({"demand.in1", "region.fil"}, "allow.txt:region.fil");
    if (!Wait_for_pause(child)) return false;
    kill(child, SIGINT);
    kill(child, SIGCONT);
    return Wait_for_pause(child);
  }

  // The files of a one-year run of that study area.
  static void Write_one_year_area() {
    Write_run_directory({{"main.1", Study_area_main("2 2", 2001)},
                         {"cov_all.0", "0 1\n1 0\n"},
                         {"alloc1.reg", "0 0.5 0\n1 -0.5 0\n"},
                         {"demand.in1", "1\n2 2\n2 2\n"},
                         {"allow.txt", ALLOW},
                         {"region.fil", REGION}});
  }

  // The program's standard input.
  std::string input_ = "/dev/null";
};

struct UsageCase {
  std::vector<std::string> arguments;
  int status;
  const char* out;  // expected in standard output
  const char* err;  // expected in standard error
};

TEST_F(BatchProgramTest, CommandLineOutsideARun) {
  const UsageCase cases[] = {
      {{"--help"}, 0, "Usage: tervano-batch [options] DEMAND_FILE REGION_FILE", ""},
      {{"--version"},
       0,
       "tervano-batch (The Tervano model) file version 2.3.0.0, product version 1.0.0.0\n",
       ""},
      {{"--frobnicate", "demand.in1", "region.fil"}, 64, "", "unknown option '--frobnicate'"},
      {{"-x", "demand.in1", "region.fil"}, 64, "", "Usage: tervano-batch"},
      {{}, 64, "", "Usage: tervano-batch"},
      {{"demand.in1"}, 64, "", "Usage: tervano-batch"},
      {{"demand.in1", "region.fil", "more"}, 64, "", "Usage: tervano-batch"},
      {{"demand.in1", "region.fil", "-C"}, 64, "", "needs a directory"},
      {{"--seed", "-1", "demand.in1", "region.fil"}, 64, "", "from 0 to 4294967295, not '-1'"},
      {{"--seed", "4294967296", "demand.in1", "region.fil"}, 64, "", "not '4294967296'"},
      {{"--seed", "7x", "demand.in1", "region.fil"}, 64, "", "not '7x'"},
      {{"--seed=", "demand.in1", "region.fil"}, 64, "", "--seed"},
      {{"--solver", "newton", "demand.in1", "region.fil"},
       64,
       "",
       "needs 'classic' or 'fast', not 'newton'"},
      {{"demand.in1", "region.fil", "--solver"}, 64, "", "needs a solver"},
      {{"-C", "missing", "demand.in1", "region.fil"},
       1,
       "",
       "cannot change into directory 'missing'"},
  };
  Write_file("main.1", Study_area_main());
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& argument : c.arguments) shown += argument + " ";
    const Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.status, c.status) << shown;
    EXPECT_NE(outcome.out.find(c.out), std::string::npos) << shown << "\n" << outcome.out;
    EXPECT_NE(outcome.err.find(c.err), std::string::npos) << shown << "\n" << outcome.err;
    EXPECT_FALSE(File_exists("log.fil")) << shown << ": no run may start";
  }
}

TEST_F(BatchProgramTest, CompletedRunInAnotherDirectory) {
  std::filesystem::create_directory("area");
  Write_file("area/main.1", Study_area_main());
  const Outcome outcome = Run({"--dir", "area", "demand.in1", "region.fil"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.err.find("Finished: 0 years simulated; log in "), std::string::npos)
      << outcome.err;
  EXPECT_EQ(outcome.err.find("Error"), std::string::npos) << outcome.err;
  EXPECT_FALSE(File_exists("log.fil"));
  const std::string log = Read_file("area/log.fil");
  EXPECT_NE(log.find(" demand file used: demand.in1\n region file used: region.fil\n"),
            std::string::npos);
  EXPECT_NE(log.find("-- End of simulation at: "), std::string::npos) << log;
}

// A seeded run names its seed in its closing line (the largest seed too);
// its log has no line for it.
TEST_F(BatchProgramTest, ClosingLineNamesTheSeed) {
  Write_one_year_area();
  Outcome outcome = Run({"--seed", "4294967295", "demand.in1", "region.fil"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.err.find("Finished: 1 year simulated; seed 4294967295; log in "),
            std::string::npos)
      << outcome.err;
  EXPECT_EQ(Read_file("log.fil").find("seed"), std::string::npos);

  Write_file("demand.in1", "1\n2 2\n");
  outcome = Run({"--seed=0", "demand.in1", "region.fil"});
  EXPECT_EQ(outcome.status, 1) << outcome.err;
  EXPECT_NE(outcome.err.find("; seed 0\n"), std::string::npos) << outcome.err;
}

struct FailureCase {
  const char* name;
  bool study_area;     // false: an empty directory
  std::string main_1;  // replaces the study area's "main.1" when not empty
  std::vector<std::string> arguments;
  std::string reason;   // the line on standard error, {dir} for the directory
  const char* log_end;  // the log's last entries
};

// Every failure tells its reason on standard error, with the log's place
// when the log holds it too.
TEST_F(BatchProgramTest, FatalErrorsEndWithStatusOneAndTheirReason) {
  const std::vector<std::string> files = {"demand.in1", "region.fil"};
  const FailureCase cases[] = {
      {"empty directory", false, "", files, "Error: main.1 not found in {dir}\n",
       " region file used: region.fil\n"},
      {"malformed value", true, Study_area_main("2 x"), files,
       "Error in main.1: value 6 \"x\" is not an integer (see {dir}/log.fil)\n",
       "\n ERROR in main.1: value 6 \"x\" is not an integer -- Exit\n"},
      {"missing demand file",
       true,
       "",
       {"demand.in9", "region.fil"},
       "Error: demand file demand.in9 not found in {dir} (see {dir}/log.fil)\n",
       "\n demand file demand.in9 not found in {dir}\n"},
      {"swapped arguments",
       true,
       "",
       {"region.fil", "demand.in1"},
       " (see {dir}/log.fil)\nThe two file arguments may be swapped: the demand file comes "
       "first, then the region file (tervano-batch DEMAND_FILE REGION_FILE).\n",
       "-- Exit\n"},
  };
  for (const auto& c : cases) {
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      std::filesystem::remove(entry.path());
    if (c.study_area) Write_one_year_area();
    if (!c.main_1.empty()) Write_file("main.1", c.main_1);
    const Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.status, 1) << c.name;
    std::string reason = c.reason;
    for (std::size_t at; (at = reason.find("{dir}")) != std::string::npos;)
      reason.replace(at, 5, dir_.string());
    EXPECT_TRUE(outcome.err.ends_with(reason)) << c.name << "\n" << outcome.err;
    EXPECT_EQ(outcome.out, "") << c.name << ": nothing of the model on standard output";
    std::string log_end = c.log_end;
    for (std::size_t at; (at = log_end.find("{dir}")) != std::string::npos;)
      log_end.replace(at, 5, dir_.string());
    const std::string log = Read_file("log.fil");
    EXPECT_TRUE(log.ends_with(log_end)) << c.name << "\n" << log;
  }
}

TEST_F(BatchProgramTest, PlainLinesWithoutATerminal) {
  Write_one_year_area();
  const Outcome outcome = Run({"demand.in1", "region.fil"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // The entry's status, one line for the year, the summary: never a line
  // per pass.
  EXPECT_EQ(outcome.err,
            "Loading...\n"
            "year 1 of 1: 1 pass, largest deviation 0.00, average deviation 0.00\n"
            "Finished: 1 year simulated; log in " +
                (dir_ / "log.fil").string() + "\n");
}

// From the second year on, a year's line ends with the time left, which
// needs the passes of a completed year.
TEST_F(BatchProgramTest, PlainYearLinesTellTheTimeLeftOnceAYearIsCompleted) {
  Write_one_year_area();
  Write_file("main.1", Study_area_main("2 2", 2003));
  Write_file("demand.in1", "3\n2 2\n2 2\n2 2\n2 2\n");
  const Outcome outcome = Run({"demand.in1", "region.fil"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::regex expected(
      "Loading...\n"
      "year 1 of 3: 1 pass, largest deviation 0.00, average deviation 0.00\n"
      "year 2 of 3: 1 pass, largest deviation 0.00, average deviation 0.00; "
      "(less than|about) [0-9]+ (s|min|h) left\n"
      "year 3 of 3: 1 pass, largest deviation 0.00, average deviation 0.00; "
      "(less than|about) [0-9]+ (s|min|h) left\n"
      "Finished: 3 years simulated; log in .*\n");
  EXPECT_TRUE(std::regex_match(outcome.err, expected)) << outcome.err;
}

TEST_F(BatchProgramTest, ProbabilityMapsOnly) {
  Write_one_year_area();
  const Outcome outcome = Run({"--prob-only", "demand.in1", "region.fil"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.err.find("Finished: probability maps of year 1 written"), std::string::npos)
      << outcome.err;
  EXPECT_TRUE(File_exists("prob1_0.1"));
  EXPECT_FALSE(File_exists("cov_all.1"));
}

// "main.1" asks for two years, the scenario has one: the second year ends
// the run for want of its demand, though a file of that name lies on disk
// from an earlier run.
TEST_F(BatchProgramTest, StaleYearlyDemandFileIsNotUsed) {
  Write_one_year_area();
  Write_file("main.1", Study_area_main("2 2", 2002));
  Write_file("demand.2", "0 2.000000\t\n1 2.000000\t\n");
  const Outcome outcome = Run({"demand.in1", "region.fil"});
  EXPECT_EQ(outcome.status, 1) << outcome.err;
  EXPECT_TRUE(Read_file("log.fil").ends_with("\n no file: demand.2 \n"));
  EXPECT_FALSE(File_exists("cov_all.2"));
}

// An interrupt while the run reads its conversion matrix is taken after
// the year's first pass, as a click on Stop would be.
TEST_F(BatchProgramTest, InterruptStopsTheIterations) {
  pid_t child = 0;
  ASSERT_TRUE(Interrupt_while_reading_the_matrix(child));
  kill(child, SIGCONT);
  const Outcome outcome = Finish(child);
  EXPECT_EQ(outcome.status, 2) << outcome.err;
  EXPECT_NE(outcome.err.find("Interrupted: stopping the run"), std::string::npos) << outcome.err;
  EXPECT_TRUE(
      outcome.err.ends_with("Run stopped in year 1 of 1; the maps of the years before are "
                            "written; log in " +
                            (dir_ / "log.fil").string() + "\n"))
      << outcome.err;
  EXPECT_EQ(outcome.err.find("Error"), std::string::npos) << outcome.err;
  EXPECT_TRUE(Read_file("log.fil").ends_with("\nERROR: no solution; program terminated"));
  EXPECT_FALSE(File_exists("cov_all.1"));
}

// An interrupt between two years ends the run before it reads anything of
// the next year: a later year's map that an earlier run left behind (here
// one that could not be read) is never opened.
TEST_F(BatchProgramTest, InterruptBetweenYearsStopsBeforeTheNextYear) {
  Write_one_year_area();
  Write_file("main.1", Study_area_main("2 2", 2003));
  Write_file("demand.in1", "3\n2 2\n2 2\n2 2\n2 2\n");
  Write_file("cov_all.2", "0 1\n1 stale\n");
  const pid_t child = Start({"demand.in1", "region.fil"}, "age.1");
  ASSERT_TRUE(Wait_for_pause(child)) << "the run did not write the first year's maps";
  kill(child, SIGINT);
  kill(child, SIGCONT);
  const Outcome outcome = Finish(child);
  EXPECT_EQ(outcome.status, 2) << outcome.err;
  EXPECT_TRUE(
      outcome.err.ends_with("Run stopped in year 2 of 3; the maps of the years before are "
                            "written; log in " +
                            (dir_ / "log.fil").string() + "\n"))
      << outcome.err;
  EXPECT_EQ(outcome.err.find("cov_all"), std::string::npos) << outcome.err;
  const std::string log = Read_file("log.fil");
  EXPECT_TRUE(log.ends_with("0.00 0.00 \nERROR: no solution; program terminated")) << log;
  EXPECT_NE(log.find("simulation for year 1"), std::string::npos) << log;
  EXPECT_EQ(log.find("simulation for year 2"), std::string::npos) << log;
  EXPECT_TRUE(File_exists("cov_all.1"));
  EXPECT_EQ(Read_file("cov_all.2"), "0 1\n1 stale\n");
  EXPECT_FALSE(File_exists("cov_all.3"));
}

// The program has not taken the first interrupt yet when it reads on after
// the matrix; a second one ends it at once.
TEST_F(BatchProgramTest, SecondInterruptEndsAtOnce) {
  pid_t child = 0;
  ASSERT_TRUE(Interrupt_while_reading_the_matrix(child));
  kill(child, SIGINT);
  kill(child, SIGCONT);
  const Outcome outcome = Finish(child);
  EXPECT_EQ(outcome.status, 130) << outcome.err;
  EXPECT_FALSE(Read_file("log.fil").ends_with("program terminated"));
}

// --check reads the inputs and writes nothing: no log, no maps, no yearly
// demand files; its status tells whether a run may go.
TEST_F(BatchProgramTest, CheckReportsWithoutWriting) {
  Write_one_year_area();
  const auto files_before = std::distance(std::filesystem::directory_iterator(dir_), {});
  const Outcome clean = Run({"--check", "demand.in1", "region.fil"});
  EXPECT_EQ(clean.status, 0) << clean.out;
  EXPECT_EQ(clean.out, "");

  Write_file("cov_all.0", "0 1\n1 x\n");
  Write_file("demand.in1", "2\n2 2\n2 2\n2 2\n");
  const Outcome faulty = Run({"--check", "demand.in1", "region.fil"});
  EXPECT_EQ(faulty.status, 1);
  EXPECT_EQ(faulty.out,
            "cov_all.0: row 1, column 1: \"x\" is not an integer\n"
            "note: demand.in1: not used: years 2 to 2 of the scenario lie past the end year "
            "2001\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), files_before);
}

// A grid whose header or length disagrees with main.1 is read as before
// and named in a warning on standard error, once for a file read every
// year; the log and the maps are those of the same run without the fault.
TEST_F(BatchProgramTest, GridsThatDisagreeWithMainAreWarnedOf) {
  const std::string header =
      "ncols 4\nnrows 3\nxllcorner 0\nyllcorner 0\ncellsize 100\nNODATA_value -9999\n";
  const std::string values = "1 2 3 4\n5 6 7 8\n9 10 11 12\n";
  Write_file("main.1",
             "2 1 1 1\n3 4\n1\n0 0\n0 1\n0.5 0.5\n0 1.0 1.0\n2000 2002\n0\n1\n0\n1 3\n0\n0\n");
  Write_file("cov_all.0", header + "0 0 1 1\n0 0 1 1\n0 1 1 1\n");
  Write_file("sc1gr0.fil", header + values);
  Write_file("region.fil", header + "0 0 0 0\n0 0 0 0\n0 0 0 0\n");
  Write_file("alloc1.reg", "0 0.5 1\n -0.1 0\n1 -0.5 1\n 0.1 0\n");
  Write_file("allow.txt", ALLOW);
  Write_file("demand.in1", "2\n5 7\n5 7\n5 7\n");
  const auto outputs = [] {
    return std::vector<std::string>{Mask_times(Read_file("log.fil")), Read_file("cov_all.2"),
                                    Read_file("age.2")};
  };
  const Outcome clean = Run({"demand.in1", "region.fil"});
  ASSERT_EQ(clean.status, 0) << clean.err;
  EXPECT_EQ(clean.err.find("warning"), std::string::npos);
  const auto clean_outputs = outputs();

  Write_file(
      "sc1gr0.fil",
      "ncols 5\nnrows 3\nxllcorner 0\nyllcorner 0\ncellsize 100\nNODATA_value -9999\n" + values);
  Write_file("region.fil", header + "0 0 0 0\n0 0 0 0\n0 0 0 0\n0\n");
  const Outcome warned = Run({"demand.in1", "region.fil"});
  ASSERT_EQ(warned.status, 0) << warned.err;
  EXPECT_NE(warned.err.find("warning: sc1gr0.fil: the header gives 3 x 5 cells (rows x columns), "
                            "main.1 3 x 4\n"),
            std::string::npos)
      << warned.err;
  const std::string region_warning =
      "warning: region.fil: it holds 13 values, more than the 3 x 4 cells of main.1\n";
  const auto first = warned.err.find(region_warning);
  EXPECT_NE(first, std::string::npos) << warned.err;
  EXPECT_EQ(warned.err.find(region_warning, first + 1), std::string::npos) << warned.err;
  EXPECT_EQ(outputs(), clean_outputs);
}

// What a directory holds: every name with its bytes, or with its kind when
// it is no regular file.
std::map<std::string, std::string> Contents(const std::filesystem::path& directory) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const auto status = entry.symlink_status();
    std::string& held = contents[entry.path().filename().string()];
    if (std::filesystem::is_symlink(status))
      held = "link to " + std::filesystem::read_symlink(entry.path()).string();
    else if (std::filesystem::is_fifo(status))
      held = "FIFO";
    else if (std::filesystem::is_directory(status))
      held = "directory";
    else
      held = Read_file(entry.path());
  }
  return contents;
}

// A demand, region or regression file named like a file the run writes
// ends the run before it writes or removes anything; the same name in
// another directory is no file of the run's.
TEST_F(BatchProgramTest, InputNamedLikeARunFileEndsTheRunUntouched) {
  const struct {
    const char* demand;
    const char* region;
    const char* named;
    const char* regression = "";  // --regression
  } cases[] = {
      {"demand.1", "region.fil", "demand.1"},
      {"demand.in1", "./age.1", "./age.1"},
      {"demand.in1", "log.fil", "log.fil"},
      {"demand.in1", "region.fil", "age.1", "age.1"},
  };
  for (const auto& c : cases) {
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      std::filesystem::remove_all(entry.path());
    Write_one_year_area();
    std::filesystem::copy_file("demand.in1", "demand.1");
    std::filesystem::copy_file("region.fil", "age.1");
    std::filesystem::copy_file("region.fil", "log.fil");
    const auto before = Contents(dir_);
    std::vector<std::string> arguments = {c.demand, c.region};
    if (*c.regression) arguments.insert(arguments.begin(), {"--regression", c.regression});
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.status, 1) << c.named;
    EXPECT_EQ(outcome.err, "Loading...\nError: " + std::string(c.named) +
                               " would be overwritten by the run's own files; rename it\n");
    EXPECT_EQ(Contents(dir_), before) << c.named;
  }

  std::filesystem::create_directory("scenarios");
  std::filesystem::rename("demand.1", "scenarios/demand.1");
  const Outcome elsewhere = Run({"scenarios/demand.1", "region.fil"});
  EXPECT_EQ(elsewhere.status, 0) << elsewhere.err;
  EXPECT_EQ(Read_file("scenarios/demand.1"), Read_file("demand.in1"));
}

// With --out the guards of the run's files are the output folder's: an
// input there named like a run file is refused, one in the study folder is
// not; the lock is the output folder's; the end names the log there; an
// output folder whose parent is missing is refused and nothing is made.
TEST_F(BatchProgramTest, OutputFolderTakesTheGuardsTheLockAndTheLog) {
  Write_one_year_area();
  std::filesystem::create_directories("runs/a");
  std::filesystem::copy_file("region.fil", "runs/a/age.1");
  std::filesystem::copy_file("region.fil", "age.1");
  const Outcome refused = Run({"--out", "runs/a", "demand.in1", "runs/a/age.1"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "Loading...\nError: runs/a/age.1 would be overwritten by the run's own files; "
            "rename it\n");
  EXPECT_EQ(Contents("runs/a").size(), 1u);

  const pid_t first = Start({"--out", "runs/b", "demand.in1", "age.1"}, "runs/b/log.fil");
  ASSERT_TRUE(Wait_for_pause(first)) << "the first run did not reach its log";
  const Outcome second = Run({"--out", "runs/b", "demand.in1", "region.fil"});
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.err, "Loading...\nError: another run is using this directory (" +
                            (dir_ / "runs/b").string() + ")\n");
  kill(first, SIGCONT);
  const Outcome done = Finish(first);
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_NE(done.err.find("; log in " + (dir_ / "runs/b/log.fil").string() + "\n"),
            std::string::npos)
      << done.err;
  EXPECT_EQ(Read_file("age.1"), Read_file("region.fil"));
  EXPECT_TRUE(File_exists("runs/b/age.1"));
  EXPECT_FALSE(File_exists("log.fil"));

  const Outcome nowhere = Run({"--out", "nowhere/deeper", "demand.in1", "region.fil"});
  EXPECT_EQ(nowhere.status, 1);
  EXPECT_EQ(nowhere.err,
            "Loading...\nError: cannot make the output folder nowhere/deeper: No such file or "
            "directory\n");
  EXPECT_FALSE(File_exists("nowhere"));
}

// A second run in a directory where a run is under way ends at once and
// writes nothing; the first goes on undisturbed and leaves the directory
// free for the next.
TEST_F(BatchProgramTest, SecondRunInADirectoryInUseEndsAtOnce) {
  std::filesystem::create_directory("area");
  std::filesystem::current_path("area");
  Write_one_year_area();
  std::filesystem::current_path(dir_);
  const std::vector<std::string> arguments = {"--dir", "area", "demand.in1", "region.fil"};
  const pid_t first = Start(arguments, "log.fil");
  ASSERT_TRUE(Wait_for_pause(first)) << "the first run did not reach its log";
  const auto before = Contents("area");

  const Outcome second = Run(arguments);
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.err, "Loading...\nError: another run is using this directory (" +
                            (dir_ / "area").string() + ")\n");
  EXPECT_EQ(Contents("area"), before);

  kill(first, SIGCONT);
  const Outcome first_outcome = Finish(first);
  EXPECT_EQ(first_outcome.status, 0) << first_outcome.err;
  EXPECT_TRUE(File_exists("area/cov_all.1"));
  const Outcome next = Run(arguments);
  EXPECT_EQ(next.status, 0) << next.err;
}

// A "log.fil" that is no regular file is a log that cannot be opened: the
// run ends at once with status 1 and leaves it as it was. Nothing may
// block, neither the open of a FIFO nor a wait for a key on a terminal.
TEST_F(BatchProgramTest, LogThatIsNoRegularFileCannotBeOpened) {
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  input_ = ptsname(terminal);
  const struct {
    const char* kind;
    std::function<void()> make;
  } cases[] = {
      {"FIFO", [] { ASSERT_EQ(mkfifo("log.fil", 0644), 0); }},
      {"directory", [] { std::filesystem::create_directory("log.fil"); }},
      {"link to a device", [] { std::filesystem::create_symlink("/dev/full", "log.fil"); }},
      {"link to a file",
       [] {
         std::filesystem::create_directory("elsewhere");
         Write_file("elsewhere/log", "kept\n");
         std::filesystem::create_symlink("elsewhere/log", "log.fil");
       }},
  };
  for (const auto& c : cases) {
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      std::filesystem::remove_all(entry.path());
    Write_one_year_area();
    c.make();
    const auto before = Contents(dir_);
    const Outcome outcome = Run({"demand.in1", "region.fil"});
    EXPECT_EQ(outcome.status, 1) << c.kind << (outcome.status == -1 ? ": hung" : "");
    EXPECT_EQ(outcome.err, "Loading...\nError: cannot open log.fil in " + dir_.string() + "\n")
        << c.kind;
    EXPECT_EQ(Contents(dir_), before) << c.kind;
    if (File_exists("elsewhere/log")) {
      EXPECT_EQ(Read_file("elsewhere/log"), "kept\n") << c.kind;
    }
  }
  close(terminal);
}

// Links and FIFOs at the names of the run's maps and yearly demand files
// give way to the run's own files: the run ends as a run without them
// does, nothing outside the run directory changes and nothing waits for a
// reader. A yearly demand file's link is removed at the end, its target
// kept.
TEST_F(BatchProgramTest, LinksAndFifosAtOutputNamesGiveWayToTheRunsFiles) {
  for (const char* run : {"clean", "laid"}) {
    std::filesystem::create_directory(run);
    std::filesystem::current_path(run);
    Write_one_year_area();
    Write_file("main.1", Study_area_main("2 2", 2003));
    Write_file("demand.in1", "3\n2 2\n2 2\n2 2\n2 2\n");
    std::filesystem::current_path(dir_);
  }
  std::filesystem::create_directory("outside");
  Write_file("outside/map", "kept map\n");
  Write_file("outside/demand", "kept demand\n");
  std::filesystem::create_symlink("../outside/map", "laid/cov_all.1");
  std::filesystem::create_symlink("../outside/demand", "laid/demand.3");
  std::filesystem::create_symlink("../outside/missing", "laid/cov_all.3");
  std::filesystem::create_symlink("/dev/full", "laid/age.1");
  ASSERT_EQ(mkfifo("laid/age.2", 0644), 0);

  const Outcome clean = Run({"--dir", "clean", "demand.in1", "region.fil"});
  ASSERT_EQ(clean.status, 0) << clean.err;
  const Outcome laid = Run({"--dir", "laid", "demand.in1", "region.fil"});
  EXPECT_EQ(laid.status, 0) << (laid.status == -1 ? "hung" : laid.err);
  auto expected = Contents(dir_ / "clean");
  auto found = Contents(dir_ / "laid");
  EXPECT_EQ(Mask_times(found["log.fil"]), Mask_times(expected["log.fil"]));
  expected.erase("log.fil");
  found.erase("log.fil");
  EXPECT_EQ(found, expected);
  EXPECT_EQ(Contents(dir_ / "outside"), (std::map<std::string, std::string>{
                                            {"demand", "kept demand\n"}, {"map", "kept map\n"}}));
}

// A log that cannot be written ends the run with status 1 and the reason,
// never "Finished": a write that fails during the run ends it at the end
// of that year, one that fails at the last flush after the last year. The
// log is held to a size limit, set while the program waits to open it:
// below the buffer of the log's first write.
TEST_F(BatchProgramTest, FailedLogWriteEndsTheRun) {
  constexpr int YEARS = 20;
  Write_one_year_area();
  Write_file("main.1", Study_area_main("2 2", 2000 + YEARS));
  std::string demand = std::to_string(YEARS) + "\n";
  for (int year = 0; year <= YEARS; ++year) demand += "2 2\n";
  Write_file("demand.in1", demand);
  const Outcome whole = Run({"demand.in1", "region.fil"});
  ASSERT_EQ(whole.status, 0) << whole.err;
  struct stat log {};
  ASSERT_EQ(stat("log.fil", &log), 0);
  const auto log_size = static_cast<rlim_t>(log.st_size);

  const std::string last_map = "cov_all." + std::to_string(YEARS);
  const struct {
    const char* when;
    rlim_t limit;
    bool last_year_written;
  } cases[] = {
      {"during the run", 2048, false},
      {"at the last flush", log_size - 1, true},
  };
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  for (const auto& c : cases) {
    if (!c.last_year_written && log.st_blksize * 2 > log.st_size) {
      ADD_FAILURE() << "the log's buffer (" << log.st_blksize << " bytes) is too large to fail "
                    << c.when;
      continue;
    }
    std::filesystem::remove(last_map);
    const pid_t child = Start({"demand.in1", "region.fil"}, "log.fil");
    ASSERT_TRUE(Wait_for_pause(child)) << c.when;
    const rlimit limit{c.limit, c.limit};
    ASSERT_EQ(prlimit(child, RLIMIT_FSIZE, &limit, nullptr), 0);
    kill(child, SIGCONT);
    const Outcome outcome = Finish(child);
    EXPECT_EQ(outcome.status, 1) << c.when << "\n" << outcome.err;
    EXPECT_TRUE(outcome.err.ends_with("\nError: cannot write log.fil in " + dir_.string() +
                                      ": File too large\n"))
        << c.when << "\n"
        << outcome.err;
    EXPECT_EQ(outcome.err.find("Finished"), std::string::npos) << c.when;
    EXPECT_EQ(File_exists(last_map), c.last_year_written) << c.when;
  }
  std::signal(SIGXFSZ, previous_handler);
}

}  // namespace
}  // namespace tervano::testing
