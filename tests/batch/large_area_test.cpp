// The large study area option and the thread count of tervano-batch: the
// same files with and without --large on a classic study area, the same
// files on 1, 2 and 3 threads on a large one, usage errors, and a study
// area too large for the memory the program may take.
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "log_text.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

namespace fs = std::filesystem;

// Every file of a run directory by name; the log's clock readings masked.
std::map<std::string, std::string> Files_of(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string text = Read_file(entry.path());
    if (entry.path().filename() == "log.fil") text = Mask_times(text);
    files[entry.path().filename().string()] = text;
  }
  return files;
}

// AddressSanitizer reserves terabytes of address space for its shadow
// memory, so a sanitized child cannot start under an address-space limit;
// there the sanitizer's own allocation limit stands in for it.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TERVANO_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TERVANO_UNDER_ASAN 1
#endif

void Limit_memory(rlim_t bytes) {
#ifdef TERVANO_UNDER_ASAN
  const char* given = std::getenv("ASAN_OPTIONS");
  const std::string options =
      std::string(given != nullptr ? given : "") +
      ":allocator_may_return_null=1:max_allocation_size_mb=" + std::to_string(bytes >> 20);
  setenv("ASAN_OPTIONS", options.c_str(), 1);
#else
  const rlimit limit{bytes, bytes};
  setrlimit(RLIMIT_AS, &limit);
#endif
}

// Runs the batch program with standard output and error thrown away; with
// a memory limit (bytes of address space) when one is given.
int Run_batch(const std::vector<std::string>& arguments, rlim_t memory_limit = 0) {
  ProgramCall call{TERVANO_BATCH_PROGRAM, arguments};
  if (memory_limit > 0) call.in_child = [memory_limit] { Limit_memory(memory_limit); };
  return Run_program(call, 600).status;
}

// A copy of a bundled example in dir, its "main.1" cut to the first
// `years` years.
void Copy_example(const std::string& name, const fs::path& dir, int years) {
  fs::create_directories(dir);
  for (const auto& entry : fs::directory_iterator(fs::path(TERVANO_EXAMPLES) / name))
    fs::copy_file(entry.path(), dir / entry.path().filename());
  fs::remove(dir / "README.md");
  std::string main1 = Read_file(dir / "main.1");
  main1 = std::regex_replace(main1, std::regex("\n2000 2015\n"),
                             "\n2000 " + std::to_string(2000 + years) + "\n");
  std::ofstream(dir / "main.1", std::ios::binary) << main1;
}

using LargeAreaTest = TempDirTest;

TEST_F(LargeAreaTest, ClassicStudyAreaGivesTheSameFilesWithAndWithoutLarge) {
  Copy_example("olinda", "classic", 3);
  Copy_example("olinda", "large", 3);
  ASSERT_EQ(Run_batch({"-C", "classic", "demand.in1", "region.fil"}), 0);
  ASSERT_EQ(Run_batch({"-C", "large", "--large", "demand.in1", "region.fil"}), 0);
  const auto classic = Files_of("classic");
  EXPECT_TRUE(classic.count("cov_all.3"));
  EXPECT_TRUE(classic == Files_of("large"));
}

TEST_F(LargeAreaTest, LargeStudyAreaGivesTheSameFilesOnOneTwoAndThreeThreads) {
  for (const char* threads : {"1", "2", "3"}) {
    const std::string dir = std::string("threads") + threads;
    Copy_example("olinda-large", dir, 2);
    ASSERT_EQ(Run_batch({"-C", dir, "--large", "--threads", threads, "demand.in1", "region.fil"}),
              0)
        << threads << " threads";
  }
  const auto one = Files_of("threads1");
  EXPECT_TRUE(one.count("cov_all.2"));
  EXPECT_TRUE(one == Files_of("threads2"));
  EXPECT_TRUE(one == Files_of("threads3"));
}

TEST_F(LargeAreaTest, LargeStudyAreaIsRefusedWithoutLarge) {
  Copy_example("olinda-large", ".", 1);
  EXPECT_EQ(Run_batch({"demand.in1", "region.fil"}), 1);
  EXPECT_TRUE(
      Read_file("log.fil").ends_with("\n MAXIMUM DIMENSIONS of attribute file EXCEEDED -- Exit"));
}

TEST_F(LargeAreaTest, ThreadCountBelowOneOrNotANumberIsAUsageError) {
  Write_file("main.1", "");
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--threads", "0"},
                                             {"--threads=-2"},
                                             {"--threads", "two"},
                                             {"--threads", "2x"},
                                             {"--threads="},
                                             {"--threads"}}) {
    std::vector<std::string> command = arguments;
    command.insert(command.begin(), {"demand.in1", "region.fil"});
    EXPECT_EQ(Run_batch(command), 64) << arguments.back();
    EXPECT_FALSE(File_exists("log.fil"));
  }
}

// 20000 x 20000 cells need 1.6 GB for each grid; under a limit of 512 MB of
// address space the first grid cannot be had.
TEST_F(LargeAreaTest, StudyAreaTooLargeForMemoryEndsWithTheMakeMatMessage) {
  Write_file(
      "main.1",
      "2 1 0 0\n20000 20000\n1\n0 0\n0 1\n0.5 0.5\n0 1.0 1.0\n2000 2001\n0\n0\n0\n0\n0\n0\n");
  EXPECT_EQ(Run_batch({"--large", "demand.in1", "region.fil"}, rlim_t{512} << 20), 1);
  EXPECT_TRUE(Read_file("log.fil").ends_with(" gridsize: 100.000000 \n\nMake_mat out of memory\n"))
      << Read_file("log.fil");
}

}  // namespace
}  // namespace tervano::testing
