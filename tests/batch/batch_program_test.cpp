// tervano-batch as a user starts it: options, exit statuses and what it
// tells on standard error.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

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

  // Starts the program in the test directory with standard input empty and
  // both output streams caught in files (so neither is a terminal).
  pid_t Start(const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>(TERVANO_BATCH_PROGRAM)};
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const std::string out = Out_file(), err = Err_file();
    const pid_t child = fork();
    if (child == 0) {
      dup2(open("/dev/null", O_RDONLY), STDIN_FILENO);
      dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
      dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
      execv(argv[0], argv.data());
      _exit(127);
    }
    return child;
  }

  Outcome Finish(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                    Read_file(Out_file()), Read_file(Err_file())};
    std::filesystem::remove(Out_file());
    std::filesystem::remove(Err_file());
    return outcome;
  }

  // Opens a named pipe for writing once the program has opened it for
  // reading, so the program waits there until the pipe is fed and closed.
  // -1 when the program ended first.
  static int Meet_at_pipe(pid_t child, const std::string& name) {
    for (int tries = 0; tries < 30000; ++tries) {
      const int fd = open(name.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
      }
      int status = 0;
      if (waitpid(child, &status, WNOHANG) == child) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
  }

  static void Feed_and_close(int fd, const std::string& text) {
    EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
  }

  // Starts a one-year run, interrupts it while it waits for its conversion
  // matrix, feeds the matrix and meets the run again where it waits for its
  // region map; gives that pipe, or -1 when the run ended before.
  int Interrupt_while_reading_the_matrix(pid_t& child) {
    Write_one_year_area(true);
    child = Start({"demand.in1", "region.fil"});
    const int allow = Meet_at_pipe(child, "allow.txt");
    if (allow < 0) return -1;
    kill(child, SIGINT);
    Feed_and_close(allow, ALLOW);
    return Meet_at_pipe(child, "region.fil");
  }

  // The files of a one-year run of that study area, but for the two given
  // as named pipes (the conversion matrix and the region map).
  static void Write_one_year_area(bool allow_and_region_as_pipes) {
    Write_file("main.1", Study_area_main("2 2", 2001));
    Write_file("cov_all.0", "0 1\n1 0\n");
    Write_file("alloc1.reg", "0 0.5 0\n1 -0.5 0\n");
    Write_file("demand.in1", "1\n2 2\n2 2\n");
    if (allow_and_region_as_pipes) {
      ASSERT_EQ(mkfifo("allow.txt", 0644), 0);
      ASSERT_EQ(mkfifo("region.fil", 0644), 0);
    } else {
      Write_file("allow.txt", ALLOW);
      Write_file("region.fil", REGION);
    }
  }

  std::string Out_file() const { return (dir_ / ".stdout").string(); }
  std::string Err_file() const { return (dir_ / ".stderr").string(); }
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

struct FailureCase {
  const char* name;
  const char* main_1;   // nullptr: no "main.1"
  const char* log_end;  // the log's last entries
};

TEST_F(BatchProgramTest, FatalErrorsEndWithStatusOne) {
  const std::string malformed = Study_area_main("2 x");
  const FailureCase cases[] = {
      {"missing main.1", nullptr, " region file used: region.fil\n"},
      {"malformed value", malformed.c_str(),
       "\n ERROR in main.1: value 6 \"x\" is not an integer -- Exit\n"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove("main.1");
    if (c.main_1 != nullptr) Write_file("main.1", c.main_1);
    const Outcome outcome = Run({"demand.in1", "region.fil"});
    EXPECT_EQ(outcome.status, 1) << c.name;
    EXPECT_NE(outcome.err.find("Error - see log.fil for details\n"), std::string::npos)
        << c.name << "\n"
        << outcome.err;
    EXPECT_EQ(outcome.err.find("Finished"), std::string::npos) << c.name;
    const std::string log = Read_file("log.fil");
    EXPECT_TRUE(log.ends_with(c.log_end)) << c.name << "\n" << log;
  }
}

TEST_F(BatchProgramTest, PlainLinesWithoutATerminal) {
  Write_one_year_area(false);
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

TEST_F(BatchProgramTest, ProbabilityMapsOnly) {
  Write_one_year_area(false);
  const Outcome outcome = Run({"--prob-only", "demand.in1", "region.fil"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.err.find("Finished: probability maps of year 1 written"), std::string::npos)
      << outcome.err;
  EXPECT_TRUE(File_exists("prob1_0.1"));
  EXPECT_FALSE(File_exists("cov_all.1"));
}

// An interrupt while the run waits for its conversion matrix is taken after
// the year's first pass, as a click on Stop would be.
TEST_F(BatchProgramTest, InterruptStopsTheIterations) {
  pid_t child = 0;
  const int region = Interrupt_while_reading_the_matrix(child);
  ASSERT_GE(region, 0);
  Feed_and_close(region, REGION);
  const Outcome outcome = Finish(child);
  EXPECT_EQ(outcome.status, 2) << outcome.err;
  EXPECT_NE(outcome.err.find("Interrupted: stopping the run"), std::string::npos) << outcome.err;
  EXPECT_TRUE(outcome.err.ends_with("Error - see log.fil for details\n")) << outcome.err;
  EXPECT_TRUE(Read_file("log.fil").ends_with("\nERROR: no solution; program terminated"));
  EXPECT_FALSE(File_exists("cov_all.1"));
}

// The program has taken the first interrupt once it reads on after the
// matrix; a second one ends it at once.
TEST_F(BatchProgramTest, SecondInterruptEndsAtOnce) {
  pid_t child = 0;
  const int region = Interrupt_while_reading_the_matrix(child);
  ASSERT_GE(region, 0);
  kill(child, SIGINT);
  const Outcome outcome = Finish(child);
  close(region);
  EXPECT_EQ(outcome.status, 130) << outcome.err;
  EXPECT_FALSE(Read_file("log.fil").ends_with("program terminated"));
}

}  // namespace
}  // namespace tervano::testing
