// An input that is not a regular file (a FIFO, a device, a directory) is
// handled as a missing one: the same message and status, and nothing
// blocks or reads without end. Every step runs in a child process with a
// time limit, so that one that would hang fails instead.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>

#include "child_process.h"
#include "engine/engine.h"
#include "input/input.h"
#include "log_text.h"
#include "run/run.h"
#include "state/state.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

struct InputCase {
  const char* file;  // the input put in place
  std::function<void()> prepare;
  std::function<void(RunContext&)> step;
};

enum class Kind { missing, fifo, directory, zero_device, null_device };

const char* Kind_name(Kind kind) {
  switch (kind) {
    case Kind::missing:
      return "missing";
    case Kind::fifo:
      return "FIFO";
    case Kind::directory:
      return "directory";
    case Kind::zero_device:
      return "link to /dev/zero";
    case Kind::null_device:
      return "link to /dev/null";
  }
  return "?";
}

void Put_in_place(Kind kind, const std::string& name) {
  std::filesystem::remove_all(name);
  switch (kind) {
    case Kind::missing:
      break;
    case Kind::fifo:
      ASSERT_EQ(mkfifo(name.c_str(), 0644), 0);
      break;
    case Kind::directory:
      std::filesystem::create_directory(name);
      break;
    case Kind::zero_device:
      std::filesystem::create_symlink("/dev/zero", name);
      break;
    case Kind::null_device:
      std::filesystem::create_symlink("/dev/null", name);
      break;
  }
}

class SpecialInputTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    Make_mat(run_.state, run_.log);
    state.n_cover = 2;
    state.n_regions = 1;
    state.n_total_factors = 1;
    state.n_changing = 1;
    state.nrows = 2;
    state.ncols = 2;
    state.cellsize = 1;
    state.region_file_name = "region.fil";
    state.demand_file_name = "demand.in1";
    state.year = 1;
  }

  // The step's end in a child: its status and its log (the times masked).
  struct Ending {
    ChildEnd end;
    std::string log;
  };
  Ending Run(const std::function<void()>& step) {
    const ChildEnd end = Run_step_in_child(
        [&] {
          // The readers' progress lines would only clutter the test output.
          const int null = open("/dev/null", O_WRONLY);
          dup2(null, STDOUT_FILENO);
          run_.log.Open("log.fil", ".");
          step();
        },
        run_.log, 20);
    return {end, Mask_times(Read_file("log.fil"))};
  }
};

const InputCase kInputs[] = {
    {"main.1", [] {}, [](RunContext& run) { Read_main(run); }},
    {"cov_all.0", [] {}, [](RunContext& run) { Read_cover(run); }},
    {"sc1gr0.fil", [] {}, [](RunContext& run) { Read_factors(run); }},
    {"sc1gr0.1", [] {}, [](RunContext& run) { Update_drivers(run); }},
    {"locspec0.fil", [] {}, [](RunContext& run) { Read_locspec(run); }},
    {"alloc1.reg", [] {}, [](RunContext& run) { Read_regression(run); }},
    {"alloc2.reg", [] {}, [](RunContext& run) { Read_neigh_regression(run); }},
    {"allow.txt", [] {}, [](RunContext& run) { Read_allow(run); }},
    {"region.fil", [] {}, [](RunContext& run) { Read_region(run); }},
    {"demand.in1", [] {}, [](RunContext& run) { Read_demand(run); }},
    {"demand.1", [] { std::ofstream("demand.2") << "0 1.0\n1 1.0\n"; },
     [](RunContext& run) {
       run.state.year = 2;
       Read_demand(run);
     }},
    {"neighmat.txt", [] {}, [](RunContext& run) { Calc_neigh(run); }},
    {"age.0", [] {},
     [](RunContext& run) {
       run.state.year = 0;
       Set_initial_ages(run);
     }},
};

TEST_F(SpecialInputTest, EndsAsAMissingFileWithoutBlocking) {
  for (const auto& input : kInputs) {
    input.prepare();
    Put_in_place(Kind::missing, input.file);
    const Ending missing = Run([&] { input.step(run_); });
    ASSERT_EQ(missing.end.status, 1) << input.file << ": " << missing.end.Describe();
    for (const Kind kind : {Kind::fifo, Kind::directory, Kind::zero_device, Kind::null_device}) {
      Put_in_place(kind, input.file);
      const Ending special = Run([&] { input.step(run_); });
      EXPECT_EQ(special.end.status, 1)
          << input.file << " as " << Kind_name(kind) << ": " << special.end.Describe();
      // A reason that tells a missing file from one that cannot be read.
      const std::string expected =
          std::regex_replace(missing.log, std::regex(" not found in [^\n]*"), " cannot be read");
      EXPECT_EQ(special.log, expected) << input.file << " as " << Kind_name(kind);
    }
    std::filesystem::remove_all(input.file);
  }
}

}  // namespace
}  // namespace tervano::testing
