// Every value read from a yearly input file that would address outside a
// table or a grid, and every missing file, ends the run with its message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "input/input.h"
#include "reader_fixture.h"

namespace tervano::testing {
namespace {

// One fatal case: prepare runs on top of the fixture's defaults, step is the reader under test,
// and the log it leaves is compared in full. Lines the reader logs before it meets the fault
// therefore belong to the expected text too.
struct LimitCase {
  const char* name;
  std::function<void(ModelState&)> prepare;  // files and state beyond the defaults
  // A plain function pointer, so the table can name a reader directly as long as it takes the run
  // context and returns nothing.
  void (*step)(RunContext&);
  const char* log;  // the whole log at the end; "<dir>" stands for the directory
};

// GoogleTest finds this by argument-dependent lookup and prints the case name on a failure, not
// the raw bytes of the struct.
void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

// Names are relative, so the files land in the current directory. Binary mode keeps "\n" as one
// byte on any platform.
void Write(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

// A region map of 2 x 2 cells whose cover is type 0 everywhere.
void Region_map(ModelState& state, const std::string& text) {
  // The region codes go through a file, the cover straight into the state. A case that wants a bad
  // cover value must set it after this call, which resets the four cells to 0.
  Write("region.fil", text);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) state.cover_map[r][c] = 0;
}

// Serves both TEST_P and TEST_F; GetParam() may be called only from the TEST_P body, as a TEST_F
// has no parameter.
class InputLimitTest : public ReaderTest, public ::testing::WithParamInterface<LimitCase> {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    // Small counts put the bounds next to valid values: types and factor grids are 0 and 1, so 2
    // and -1 are the nearest bad ones, and with one region the code 1 is already out of range.
    state.n_cover = 2;
    state.n_regions = 1;
    state.n_total_factors = 2;
    state.nrows = 2;
    state.ncols = 2;
    state.cellsize = 1;
    state.region_file_name = "region.fil";
    state.demand_file_name = "demand.in1";
    // In year 1 the demand comes from the scenario file; cases that set year 2 make Read_demand
    // take demand.2 and then demand.1 instead.
    state.year = 1;
    // Taken from the state, so it follows the grid size set above.
    state.held = Every_row(state);
  }
};

// The accepting side of the large limits: 1024 terms and last year 1000 pass here, while the table
// below expects 1025 and 1001 to end the run.
TEST_F(InputLimitTest, LargeCapacitiesAcceptTheirBounds) {
  state.large = true;
  // A block is type, constant, number of terms, then a coefficient and a grid number per term.
  // Here type 0 gets 1024 pairs "0.5 1", and type 1 follows with constant -1 and no terms.
  std::string terms = "0 1 1024";
  for (int k = 0; k < 1024; ++k) terms += " 0.5 1";
  Write("alloc1.reg", terms + "\n1 -1 0\n");
  std::string scenario = "1000\n";
  // Years 0 to 1000 make 1001 lines. Type 0's demand equals the year, so a line assigned to the
  // wrong year would show in the yearly file.
  for (int y = 0; y <= 1000; ++y) scenario += std::to_string(y) + " 7\n";
  Write("demand.in1", scenario);
  EXPECT_EQ(Exit_status_of([&] {
              Read_regression(run_);
              Read_demand(run_);
            }),
            NOT_ENDED);
  EXPECT_EQ(state.loc_nterms[0][0], 1024);
  // The last slot of the large table holds the grid number of term 1024, so the terms were stored
  // up to the bound.
  EXPECT_EQ(state.loc_factor[0][0][1023], 1);
  EXPECT_EQ(Read_file("demand.1000"), "0 1000.000000\t\n1 7.000000\t\n");
}

TEST_P(InputLimitTest, EndsTheRunWithItsMessage) {
  GetParam().prepare(state);
  // The files and state must be ready before the step runs, since the step ends the run at its
  // first fault.
  const std::string log = Log_of_fatal([&] { GetParam().step(run_); });
  std::string expected = GetParam().log;
  // The directory is known only at run time, so it is filled in here; 5 is the length of "<dir>".
  // Cases without the mark are compared as written.
  if (const auto at = expected.find("<dir>"); at != std::string::npos)
    expected.replace(at, 5, std::filesystem::current_path().string());
  EXPECT_EQ(log, expected);
}

const LimitCase kCases[] = {
    // Regression files: a block's type is tested before its constant is read.
    {"RegressionTypeAboveTheList", [](ModelState&) { Write("alloc1.reg", "0 1 0\n2 1 0\n"); },
     Read_regression,
     "\n regression parameters: \nloc:  0  1.000000  0 \n"
     "\n ERROR in alloc1.reg: cover type 2 is not listed in main.1 -- Exit\n"},
    {"RegressionTypeNegative", [](ModelState&) { Write("alloc1.reg", "-1 not-a-number 0\n"); },
     Read_regression,
     "\n regression parameters: \n"
     "\n ERROR in alloc1.reg: cover type -1 is not listed in main.1 -- Exit\n"},
    {"RegressionThirteenTerms", [](ModelState&) { Write("alloc1.reg", "1 0.5 13\n"); },
     Read_regression,
     "\n regression parameters: \n"
     "\n ERROR in alloc1.reg: cover type 1 has 13 terms (0 to 12 allowed) -- Exit\n"},
    {"RegressionNegativeTerms", [](ModelState&) { Write("alloc2.reg", "0 0.5 -1\n"); },
     Read_neigh_regression,
     "\n regression parameters neighborhood functions: \n"
     "\n ERROR in alloc2.reg: cover type 0 has -1 terms (0 to 12 allowed) -- Exit\n"},
    {"RegressionGridPastTheFactors",
     [](ModelState&) { Write("alloc1.reg", "0 1 2 0.5 1 0.5 2\n"); }, Read_regression,
     "\n regression parameters: \n"
     "\n ERROR in alloc1.reg: cover type 0 names grid 2, which is not a location factor -- "
     "Exit\n"},
    {"NeighbourhoodGridPastTheTypes", [](ModelState&) { Write("alloc2.reg", "1 1 1 0.5 2\n"); },
     Read_neigh_regression,
     "\n regression parameters neighborhood functions: \n"
     "\n ERROR in alloc2.reg: cover type 1 names grid 2, which is not a cover type -- Exit\n"},
    {"NeighbourhoodGridNegative", [](ModelState&) { Write("alloc2.reg", "1 1 1 0.5 -1\n"); },
     Read_neigh_regression,
     "\n regression parameters neighborhood functions: \n"
     "\n ERROR in alloc2.reg: cover type 1 names grid -1, which is not a cover type -- Exit\n"},
    {"RegressionFileMissing", [](ModelState&) {}, Read_regression,
     "\n regression parameters: \nno file: alloc1.reg"},
    {"NeighbourhoodFileMissing", [](ModelState&) {}, Read_neigh_regression,
     "\n regression parameters neighborhood functions: \nno file: alloc2.reg"},

    // Conversion matrix (its mask entries have a table of their own).
    {"AllowEntryNamesNoMap", [](ModelState&) { Write("allow.txt", "1 1\n16 1\n"); }, Read_allow,
     "\n allowed changes matrix\n1 1 \n"
     "\n ERROR in allow.txt: entry 16 (row 1, column 0) names no map -- Exit\n"},
    {"AllowFileMissing", [](ModelState&) {}, Read_allow, "no file: allow.txt"},

    // Region map: the first bad cell in row-major order, before any count.
    {"RegionCodeOne", [](ModelState& state) { Region_map(state, "0 0\n0 1\n"); }, Read_region,
     "\n ERROR in region.fil: value 1 at row 1, column 1 is not a region code -- Exit\n"},
    {"ProtectedCodeOfRegionOne", [](ModelState& state) { Region_map(state, "0 -9997\n0 1\n"); },
     Read_region,
     "\n ERROR in region.fil: value -9997 at row 0, column 1 is not a region code -- Exit\n"},
    {"RegionCodeWithoutMeaning", [](ModelState& state) { Region_map(state, "0 0\n-5 -10000\n"); },
     Read_region,
     "\n ERROR in region.fil: value -5 at row 1, column 0 is not a region code -- Exit\n"},
    {"RegionCodeBelowNoData", [](ModelState& state) { Region_map(state, "0 0\n-10000 -5\n"); },
     Read_region,
     "\n ERROR in region.fil: value -10000 at row 1, column 0 is not a region code -- Exit\n"},
    {"RegionFileMissing", [](ModelState&) {}, Read_region, "no file: region.fil"},

    // Land-cover map: checked after the counts, for region and protected
    // cells only; the file named is the one the year started from.
    {"CoverTypeAboveTheList",
     [](ModelState& state) {
       // Cell (0,0) has no data in both maps and is accepted. The protected cell (1,0) still
       // counts towards region 0, giving 3 cells, and its cover 2 is the fault.
       Region_map(state, "-9999 0\n-9998 0\n");
       state.cover_map[0][0] = NODATA;
       state.cover_map[1][0] = 2;
       // The message names the map of the year before: year 3 gives cov_all.2, and the default
       // year 1 gives cov_all.0 in the next case.
       state.year = 3;
     },
     Read_region,
     "\n number of cells in region 0: 3"
     "\n ERROR in cov_all.2: value 2 at row 1, column 0 is not a cover type -- Exit\n"},
    {"CoverNoDataInARegion",
     [](ModelState& state) {
       Region_map(state, "0 0\n0 0\n");
       // The same no-data cover that passes outside the regions is a fault here, because cell
       // (0,1) lies in region 0.
       state.cover_map[0][1] = NODATA;
     },
     Read_region,
     "\n number of cells in region 0: 4"
     "\n ERROR in cov_all.0: value -9999 at row 0, column 1 is not a cover type -- Exit\n"},

    // Demand scenario and yearly files.
    {"LastYearAbove100", [](ModelState&) { Write("demand.in1", "101\n"); }, Read_demand,
     "\n ERROR in demand.in1: last year 101 is outside 0 to 100 -- Exit\n"},
    {"LastYearNegative", [](ModelState&) { Write("demand.in1", "-1\n"); }, Read_demand,
     "\n ERROR in demand.in1: last year -1 is outside 0 to 100 -- Exit\n"},
    // The large capacities.
    {"LargeLastYearAbove1000",
     [](ModelState& state) {
       state.large = true;
       Write("demand.in1", "1001\n");
     },
     Read_demand, "\n ERROR in demand.in1: last year 1001 is outside 0 to 1000 -- Exit\n"},
    {"LargeRegression1025Terms",
     [](ModelState& state) {
       state.large = true;
       // One term above the large limit. The file stops after the count, so the count has to be
       // refused before any pair is read.
       Write("alloc1.reg", "1 0.5 1025\n");
     },
     Read_regression,
     "\n regression parameters: \n"
     "\n ERROR in alloc1.reg: cover type 1 has 1025 terms (0 to 1024 allowed) -- Exit\n"},
    {"CurrentYearTypeNotListed",
     [](ModelState& state) {
       state.year = 2;
       // demand.1 is absent, yet the expected message is about type 2: the current year's file is
       // checked before the previous one is opened.
       Write("demand.2", "0 5\n2 5\n");
     },
     Read_demand, "\n ERROR in demand.2: cover type 2 is not listed in main.1 -- Exit\n"},
    {"PreviousYearTypeNotListed",
     [](ModelState& state) {
       state.year = 2;
       // A valid current file lets the reader go on to the previous year's, where the bad type is.
       Write("demand.2", "0 5\n1 5\n");
       Write("demand.1", "-1 5\n");
     },
     Read_demand, "\n ERROR in demand.1: cover type -1 is not listed in main.1 -- Exit\n"},
    {"CurrentYearFileMissing", [](ModelState& state) { state.year = 2; }, Read_demand,
     "\n no file: demand.2 \n"},
    {"PreviousYearFileMissing",
     [](ModelState& state) {
       state.year = 2;
       Write("demand.2", "0 5\n1 5\n");
     },
     Read_demand, "\n no file: demand.1 \n"},
    // Without a log line.
    {"ScenarioMissing", [](ModelState&) {}, Read_demand,
     "\n demand file demand.in1 not found in <dir>\n"},
    {"YearlyFileCannotBeCreated",
     [](ModelState&) {
       Write("demand.in1", "1\n1 1\n2 2\n");
       // A directory under the output's name makes opening it for writing fail whatever the user's
       // permissions, and gives a fixed error text.
       std::filesystem::create_directory("demand.1");
     },
     Read_demand, "\n cannot write demand.1: Is a directory\n"},

    // Location factors.
    {"FactorFileMissing", [](ModelState&) { Write("sc1gr0.fil", "1 2 3 4"); }, Read_factors,
     " sc1gr* file missing \n"},
    {"LocspecFileMissing", [](ModelState&) { Write("locspec0.fil", "1 2 3 4"); }, Read_locspec,
     " locspec* file missing \n"},
    {"StandingFileCannotBeWritten",
     [](ModelState& state) {
       state.n_changing = 1;
       // Driver 1 is read from sc1gr1.1 for year 1 and written to sc1gr1.fil. The input is
       // present, so the failure can come only from the output, which is a directory.
       state.changing_drivers[0] = 1;
       Write("sc1gr1.1", "1 2 3 4");
       std::filesystem::create_directory("sc1gr1.fil");
     },
     Update_drivers, "\n\n\n\n\n ERROR: cannot write sc1gr1.fil: Is a directory \n\n\n\n\n"},
};

INSTANTIATE_TEST_SUITE_P(YearlyInputs, InputLimitTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LimitCase>& info) {
                           // The name becomes part of the test's name, so it must be unique in the
                           // table and made of letters, digits or underscores.
                           return info.param.name;
                         });

}  // namespace
}  // namespace tervano::testing
