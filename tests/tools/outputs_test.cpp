// The tools never overwrite the study area they work on: an output that is
// one of its inputs, by name or through a link, is refused with the reason
// and leaves the input as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "child_process.h"
#include "files.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

struct Refusal {
  const char* what;
  const char* program;
  const char* arguments;  // separated by blanks
  const char* input;      // the input of run/ that must stay as it was
  const char* reason;     // the start of the message after the program's name
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.what; }

class OutputRefused : public TempDirTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(OutputRefused, LeavesTheInputAsItWas) {
  const Refusal& refusal = GetParam();
  std::filesystem::copy(TERVANO_OLINDA, "run", std::filesystem::copy_options::recursive);
  std::filesystem::create_symlink("main.1", "run/link.csv");
  std::filesystem::create_hard_link("run/cov_all.0", "run/hard.json");
  Write_file("run/areas.csv", "year,0,1,2,3,4\n2000,1,1,1,1,1\n2015,1,1,1,1,1\n");
  const std::string before = Read_file(std::string("run/") + refusal.input);

  const ProgramEnd end = Run_program({refusal.program, Words(refusal.arguments)}, 600);
  EXPECT_EQ(end.status, 1) << end.err;
  EXPECT_NE(end.err.find(refusal.reason), std::string::npos) << end.err;
  EXPECT_EQ(Read_file(std::string("run/") + refusal.input), before);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, OutputRefused,
    ::testing::Values(
        Refusal{"calibrate_main_1", TERVANO_CALIBRATE, "-C run -o main.1", "main.1",
                "main.1: is the study area's main parameter file;"},
        Refusal{"calibrate_cover_map", TERVANO_CALIBRATE, "-C run -o2 cov_all.0", "cov_all.0",
                "cov_all.0: is the study area's initial land-cover map;"},
        Refusal{"calibrate_report_through_a_link", TERVANO_CALIBRATE, "-C run -report link",
                "main.1", "link.csv: is the study area's main parameter file main.1;"},
        Refusal{"demand_region_map", TERVANO_DEMAND, "-C run -csv areas.csv region.fil",
                "region.fil", "region.fil: is the study area's region map;"},
        Refusal{"demand_factor", TERVANO_DEMAND, "-C run -csv areas.csv sc1gr2.fil", "sc1gr2.fil",
                "sc1gr2.fil: is the study area's location factor;"},
        Refusal{"validate_report_through_a_hard_link", TERVANO_VALIDATE,
                "-C run -report hard cov_all.0 cov_all.0", "cov_all.0",
                "hard.json: is the study area's initial land-cover map cov_all.0;"}),
    [](const auto& info) { return std::string(info.param.what); });

// What each tool is there to write it replaces: the calibration's
// regression files, the demand tool's scenario.
TEST(OutputsOfTheirOwnKind, AreReplaced) {
  ScratchDir scratch;
  std::filesystem::copy(TERVANO_OLINDA, "run", std::filesystem::copy_options::recursive);
  Write_file("run/areas.csv", "year,0,1,2,3,4\n2000,1,1,1,1,1\n2015,1,1,1,1,1\n");
  const ProgramEnd demand =
      Run_program({TERVANO_DEMAND, Words("-C run -csv areas.csv demand.in1")});
  EXPECT_EQ(demand.status, 0) << demand.err;
  const ProgramEnd calibrate =
      Run_program({TERVANO_CALIBRATE, Words("-C run -thin 4 -o alloc1.reg")}, 600);
  EXPECT_EQ(calibrate.status, 0) << calibrate.err;
}

// A rerun stopped in year 1 left the maps of an earlier run: validating
// one of them works, with a warning that it is not the logged run's.
TEST(EarlierRunsMap, IsValidatedWithAWarning) {
  ScratchDir scratch;
  std::filesystem::copy(TERVANO_OLINDA, "run", std::filesystem::copy_options::recursive);
  std::filesystem::copy_file("run/cov_all.0", "run/cov_all.15");
  Write_file("run/log.fil",
             " start: 2000 end: 2015 \n\n\n\n__++__   simulation for year 1  __+__ \n"
             "\nERROR: no solution; program terminated");
  const ProgramEnd validate =
      Run_program({TERVANO_VALIDATE, Words("-C run cov_all.15 cov_all.0")}, 600);
  EXPECT_EQ(validate.status, 0) << validate.err;
  EXPECT_EQ(validate.err,
            "Warning: cov_all.15 is not a map of the run that log.fil records (the run stopped in "
            "year 1 of 15): it is left from an earlier run\n");
}

}  // namespace
}  // namespace tervano::testing
