// The summaries of real ensembles of tervano-ensemble against a
// computation of their own from the members' maps (summary_check.py): two
// regions, a protected cell, maps without a header, every year kept, and
// members whose drawn demand makes them differ.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "child_process.h"
#include "scratch_dir.h"

namespace tervano::testing {
namespace {

namespace fs = std::filesystem;

struct CheckCase {
  const char* name;
  const char* options;
};

class SummaryCheckTest : public ::testing::TestWithParam<CheckCase> {
 protected:
  ScratchDir scratch_;
};

TEST_P(SummaryCheckTest, AgreesWithAnIndependentComputation) {
  if (std::string(TERVANO_DEBIAN_PYTHON).empty()) GTEST_SKIP() << "no /usr/bin/python3";
  fs::copy(fs::path(TERVANO_CASES_DIR) / "two_regions_apart" / "input", "study",
           fs::copy_options::recursive);
  const ProgramEnd ensemble =
      Run_program({TERVANO_ENSEMBLE_PROGRAM, Words(std::string("-q -C study --large -o ../out ") +
                                                   GetParam().options + " demand.in1 region.fil")},
                  120);
  ASSERT_EQ(ensemble.status, 0) << ensemble.err;
  const ProgramEnd check = Run_program(
      {TERVANO_DEBIAN_PYTHON, {TERVANO_SUMMARY_CHECK, "study", "out", "demand.in1", "region.fil"}},
      120);
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_NE(check.out.find("summaries agree"), std::string::npos) << check.out;
}

INSTANTIATE_TEST_SUITE_P(
    Ensembles, SummaryCheckTest,
    ::testing::Values(CheckCase{"DrawnDemandEveryYear",
                                "-n 4 --every-year --vary seed,demand --demand-spread 0.5"},
                      CheckCase{"SeedsAloneLastYear", "-n 3 --jobs 2"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tervano::testing
