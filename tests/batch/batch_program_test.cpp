// tervano-batch as a user starts it: options, exit statuses and what it
// tells on standard error.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_dir.h"

namespace tervano::testing {
namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

class BatchProgramTest : public TempDirTest {
 protected:
  // Runs the program in the test directory with standard input empty and
  // both output streams caught in files (so neither is a terminal).
  Outcome Run(const std::vector<std::string>& arguments) {
    const std::string out_file = (dir_ / ".stdout").string();
    const std::string err_file = (dir_ / ".stderr").string();
    const pid_t child = fork();
    if (child == 0) {
      std::vector<char*> argv{const_cast<char*>(TERVANO_BATCH_PROGRAM)};
      for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      dup2(open("/dev/null", O_RDONLY), STDIN_FILENO);
      dup2(open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
      dup2(open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
      execv(argv[0], argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                    Read_file(out_file), Read_file(err_file)};
    std::filesystem::remove(out_file);
    std::filesystem::remove(err_file);
    return outcome;
  }
};

// Two cover types on a 2 x 2 grid, no location factors, random history;
// start and end year are equal, so no year is simulated.
std::string Study_area_main(const std::string& dimensions = "2 2") {
  return "2 1 0 0\n" + dimensions +
         "\n1\n0 0\n0 1\n0.5 0.5\n0 1.0 1.0\n2000 2000\n0\n0\n0\n1 3\n0\n0\n";
}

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
      {{"-C", "missing", "demand.in1", "region.fil"}, 1, "", "cannot change into directory 'missing'"},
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
        << c.name << "\n" << outcome.err;
    EXPECT_EQ(outcome.err.find("Finished"), std::string::npos) << c.name;
    const std::string log = Read_file("log.fil");
    EXPECT_TRUE(log.ends_with(c.log_end)) << c.name << "\n" << log;
  }
}

}  // namespace
}  // namespace tervano::testing
