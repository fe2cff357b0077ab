// The check of a study area: a clean area reports nothing; each faulty one
// (one fault each) reports exactly its lines.
#include "check/check.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "study_area.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

// A std::string, so that each grid can be written as HEADER + "rows". The cell size of 30 belongs
// to the cell area of 0.09 ha in main.1: 30 x 30 m are 900 square metres.
const std::string HEADER =
    "ncols 4\nnrows 3\nxllcorner 0\nyllcorner 0\ncellsize 30\nNODATA_value -9999\n";

// 3 x 4 cells of 0.09 ha (30 m), two types, one factor, ages from age.0,
// the years 2000 to 2002; type 1 grows by a cell a year.
StudyArea Clean_area() {
  // The files agree with each other, and a change to one usually needs a change to another.
  // cov_all.0 holds 5 cells of type 0 and 7 of type 1, which is the demand of year 0: 5 x 0.09 =
  // 0.45 and 7 x 0.09 = 0.63. Each later year moves one cell, and each total stays 1.08, the area
  // of 12 cells. In the line "0 1 2" of main.1, the 1 is the average tolerance in percent and the
  // 2 the tolerance per type.
  return {
      {"main.1", "2 1 1 1\n3 4\n0.09\n0 0\n0 1\n0.5 0.5\n0 1 2\n2000 2002\n0\n1\n0\n0\n0\n0\n"},
      {"cov_all.0", HEADER + "0 0 1 1\n0 0 1 1\n0 1 1 1\n"},
      {"sc1gr0.fil", HEADER + "1 2 3 4\n5 6 7 8\n9 10 11 12\n"},
      {"region.fil", HEADER + "0 0 0 0\n0 0 0 0\n0 0 0 0\n"},
      {"age.0", HEADER + "0 0 0 0\n0 0 0 0\n0 0 0 0\n"},
      {"alloc1.reg", "0 0.5 1\n -0.1 0\n1 -0.5 1\n 0.1 0\n"},
      {"allow.txt", "1 1\n1 1\n"},
      {"demand.in1", "2\n0.45 0.63\n0.36 0.72\n0.27 0.81\n"},
  };
}

struct FaultCase {
  const char* name;
  // One fault can take two files: a cell area of 1 also needs demands of 5 and 7 instead of 0.45
  // and 0.63, or the totals would be reported too.
  StudyArea changes;                // files replaced; "" removes one
  std::vector<std::string> report;  // errors, then "note: ..." lines
};

// Keeps the order within errors and within notes. The tests compare the whole list, so a surplus
// line fails them just like a missing one.
std::vector<std::string> Report_lines(const CheckReport& report) {
  std::vector<std::string> lines;
  for (const auto& error : report.errors) lines.push_back(Describe(error));
  for (const auto& note : report.notes) lines.push_back("note: " + Describe(note));
  return lines;
}

class CheckTest : public TempDirTest {
 protected:
  // A change replaces a file as a whole, so it has to spell out the full text, header included.
  void Write_area(const StudyArea& changes) { Write_run_directory(Clean_area(), changes); }
};

TEST_F(CheckTest, CleanAreaReportsNothing) {
  Write_area({});
  // The last argument is the --large option; false keeps the classic limits in force.
  EXPECT_EQ(Report_lines(Check_inputs("demand.in1", "region.fil", false)),
            std::vector<std::string>());
}

TEST_F(CheckTest, EachFaultIsReportedWithItsPlace) {
  // Demands are checked as numbers of cells. A total of 0.36 + 0.9 = 1.26 would need 14 cells
  // where there are 12. When type 0 may not become type 1, type 1 is held to its 7 cells, 0.63,
  // and misses 0.72. A demand of 0.495 is 5.5 cells, so 5 cells miss it by 0.045, or 9.09 %; with
  // 7.69 % for the other type the average is 8.39 %. Where later years have the same trouble, the
  // report still names year 1 only.
  const FaultCase cases[] = {
      {"no main.1", {{"main.1", ""}}, {"main.1: missing, or cannot be read"}},
      {"beyond the classic limits",
       {{"main.1",
         "2 1 1 1\n200 4\n0.09\n0 0\n0 1\n0.5 0.5\n0 1 2\n2000 2002\n0\n1\n0\n0\n0\n0\n"}},
       {"main.1, line 2: 200 x 4 cells: beyond the classic limits (108 x 128 cells, 5 types, 1 "
        "region, "
        "12 factors); --large is needed"}},
      {"malformed main.1",
       {{"main.1", "2 1 1 1\n3 4\n0,09\n"}},
       {"main.1, line 3: value 7 \"0,09\" is not a number"}},
      {"malformed value",
       {{"cov_all.0", HEADER + "0 0 1 1\n0 0 x 1\n0 1 1 1\n"}},
       {"cov_all.0: row 1, column 2: \"x\" is not an integer"}},
      {"type not listed",
       {{"cov_all.0", HEADER + "0 7 1 1\n0 0 1 1\n0 1 1 1\n"}},
       {"cov_all.0: row 0, column 1: value 7 is not a cover type listed in main.1"}},
      {"wider factor",
       {{"sc1gr0.fil",
         "ncols 5\nnrows 3\nxllcorner 0\nyllcorner 0\ncellsize 30\n"
         "NODATA_value -9999\n1 2 3 4 5\n6 7 8 9 10\n11 12 13 14 15\n"}},
       {"sc1gr0.fil: the header gives 3 x 5 cells (rows x columns), main.1 3 x 4; it holds 15 "
        "values, more than the 3 x 4 cells of main.1"}},
      {"five-line header",
       {{"region.fil",
         "ncols 4\nnrows 3\nxllcorner 0\nyllcorner 0\ncellsize 30\n"
         "0 0 0 0\n0 0 0 0\n0 0 0 0\n"}},
       {"region.fil: the header has five lines, so the first row of values is taken for its "
        "sixth",
        "region.fil: row 2, column 0: value missing: the file ends after 8 of 12 values"}},
      {"cell area against the headers",
       {{"main.1", "2 1 1 1\n3 4\n1\n0 0\n0 1\n0.5 0.5\n0 1 2\n2000 2002\n0\n1\n0\n0\n0\n0\n"},
        {"demand.in1", "2\n5 7\n4 8\n3 9\n"}},
       {"main.1: a cell area of 1 makes cells of 100 a side, the header of cov_all.0 gives 30 "
        "(the area should be 0.09)"}},
      {"region code",
       {{"region.fil", HEADER + "5 0 0 0\n0 0 0 0\n0 0 0 0\n"}},
       {"region.fil: row 0, column 0: value 5 is not a region code"}},
      {"grid of a term",
       {{"alloc1.reg", "0 0.5 1\n -0.1 0\n1 -0.5 1\n 0.1 3\n"}},
       {"alloc1.reg: cover type 1 names grid 3, which is not a location factor"}},
      {"probabilities near 0",
       {{"alloc1.reg", "0 -20 1\n -0.1 0\n1 -0.5 1\n 0.1 0\n"}},
       {"alloc1.reg: the equation of cover type 0 gives probabilities all below 0.001 over the "
        "12 cells it applies to"}},
      {"total demand against the area",
       {{"demand.in1", "2\n0.45 0.63\n0.36 0.9\n0.27 0.81\n"}},
       {"demand.in1: year 1: the demand totals 1.26, its area is 1.08 (12 cells of 0.09), beyond "
        "the tolerance of main.1"}},
      {"conversion forbidden",
       {{"allow.txt", "1 0\n1 1\n"}},
       {"demand.in1: year 1: the demand of cover type 0 falls, but allow.txt lets no other type "
        "take its cells",
        "demand.in1: year 1: cover type 1 is to reach 0.72, but only 7 cells (0.63) may hold it "
        "under allow.txt, the masks, the ages and the protected cells"}},
      {"tolerances whole cells cannot meet",
       // 5.5 and 6.5 cells of 0.09: 5 or 6 cells leave 0.045 of 0.495 (9.0909 %), 6 or
       // 7 leave 0.045 of 0.585 (7.6923 %).
       {{"demand.in1", "2\n0.45 0.63\n0.495 0.585\n0.27 0.81\n"}},
       {"demand.in1: year 1: cover type 0 is to cover 0.495; the nearest area whole cells "
        "reach is 0.45 (5 cells of 0.09), a deviation of 9.09091 %, beyond the tolerance of 2 % "
        "per type in main.1",
        "demand.in1: year 1: cover type 1 is to cover 0.585; the nearest area whole cells "
        "reach is 0.54 (6 cells of 0.09), a deviation of 7.6923 %, beyond the tolerance of 2 % "
        "per type in main.1",
        "demand.in1: year 1: the smallest average deviation whole cells reach is 8.3916 %, "
        "beyond the average tolerance of 1 % in main.1"}},
      {"tolerances whole cells cannot meet together",
       // 5.3 and 6.3 cells within 6 %: 5 cells (5.7 %) and 6 cells (4.8 %) each,
       // 11 of the 12 cells; 6 cells of type 0 or 7 of type 1 are 13 % and 11 % off.
       {{"main.1", "2 1 1 1\n3 4\n0.09\n0 0\n0 1\n0.5 0.5\n0 6 6\n2000 2002\n0\n1\n0\n0\n0\n0\n"},
        {"demand.in1", "2\n0.45 0.63\n0.477 0.567\n0.27 0.81\n"}},
       {"demand.in1: year 1: the 12 cells cannot meet every type's tolerance at once: within "
        "their tolerances the types cover at most 11 cells"}},
      {"changing factor missing in year 2",
       {{"main.1", "2 1 1 1\n3 4\n0.09\n0 0\n0 1\n0.5 0.5\n0 1 2\n2000 2002\n1 0\n1\n0\n0\n0\n0\n"},
        {"sc1gr0.1", HEADER + "1 2 3 4\n5 6 7 8\n9 10 11 12\n"}},
       {"sc1gr0.2: missing, or cannot be read"}},
      {"scenario too short",
       {{"demand.in1", "1\n0.45 0.63\n0.36 0.72\n"}},
       {"demand.in1: the scenario ends with year 1, the run needs years up to 2 (2002)"}},
      {"inputs the run does not use",
       {{"sc1gr1.fil", HEADER + "1 2 3 4\n5 6 7 8\n9 10 11 12\n"},
        {"demand.in1", "3\n0.45 0.63\n0.36 0.72\n0.27 0.81\n0.27 0.81\n"}},
       {"note: sc1gr1.fil: not used: main.1 counts 1 factors",
        "note: demand.in1: not used: years 3 to 3 of the scenario lie past the end year 2002"}},
  };
  for (const FaultCase& c : cases) {
    // Files that an earlier case added, such as sc1gr0.1, are not part of the clean area and would
    // stay behind to affect the next report.
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      std::filesystem::remove(entry.path());
    Write_area(c.changes);
    EXPECT_EQ(Report_lines(Check_inputs("demand.in1", "region.fil", false)), c.report) << c.name;
  }
}

// A demand or region file that a run would overwrite is an error of its
// own, reported before what the file holds.
TEST_F(CheckTest, InputsNamedLikeTheRunsFilesAreErrors) {
  // The copies are valid inputs, so their names are the one thing left to report.
  Write_area({});
  std::filesystem::copy_file("demand.in1", "demand.1");
  std::filesystem::copy_file("region.fil", "age.1");
  // The leading "./" shows that the clash is found whatever way the path is spelled, and that the
  // message repeats the name as it was given.
  EXPECT_EQ(Report_lines(Check_inputs("demand.1", "./age.1", false)),
            (std::vector<std::string>{
                "demand.1: would be overwritten by the run's own files; rename it",
                "./age.1: would be overwritten by the run's own files; rename it"}));
}

// A run takes 16 factor files within the classic limits (12 of them named
// in the regressions); the check holds the same limits.
TEST_F(CheckTest, SixteenFactorFilesAreWithinTheClassicLimits) {
  Write_area(
      {{"main.1", "2 1 1 16\n3 4\n0.09\n0 0\n0 1\n0.5 0.5\n0 1 2\n2000 2002\n0\n1\n0\n0\n0\n0\n"}});
  for (const auto& line : Report_lines(Check_inputs("demand.in1", "region.fil", false)))
    EXPECT_EQ(line.find("beyond the classic limits"), std::string::npos) << line;
}

// Six types are one more than the classic limit of five. Without --large that is the sole line
// reported, as the check does not go on to the files.
TEST_F(CheckTest, LargeLiftsTheClassicLimits) {
  Write_area({{"main.1",
               "6 1 1 1\n3 4\n0.09\n0 0\n0 1 2 3 4 5\n0.5 0.5 0.5 0.5 0.5 0.5\n0 1 2\n"
               "2000 2002\n0\n1\n0\n0\n0\n0\n"}});
  const auto classic = Report_lines(Check_inputs("demand.in1", "region.fil", false));
  // An assertion that stops the test, because the next line reads the first element.
  ASSERT_EQ(classic.size(), 1u);
  // 46 is the length of the text compared with; change both together.
  EXPECT_EQ(classic[0].substr(0, 46), "main.1, line 1: 6 cover types: beyond the clas");
  // With --large the check goes on to the files (the regression file has
  // blocks for two types only).
  const auto large = Report_lines(Check_inputs("demand.in1", "region.fil", true));
  ASSERT_FALSE(large.empty());
  // Each equation in the clean file takes five values, so two of them use up values 1 to 10 and
  // the third type's would start at value 11. Equations are counted from 1.
  EXPECT_EQ(large[0], "alloc1.reg: value 11 is missing (equation 3)");
}

// Two regions taken apart, the types named in classes.csv: a message about
// a type of a region names both.
TEST_F(CheckTest, MessagesNameTheRegionAndTheClass) {
  // Region 0 is the two left columns with 5 cells of type 0 and 1 of type 1, region 1 the two
  // right ones with 6 cells of type 1. demand.in1 lists all years of region 0 and then those of
  // region 1, so 0.45 and 0.09 come first, 0 and 0.54 after them. The equations follow the same
  // order, region by region.
  const StudyArea two_regions = {
      {"main.1", "2 2 1 1\n3 4\n0.09\n0 0\n0 1\n0.5 0.5\n0 1 2\n2000 2002\n0\n1\n1\n0\n0\n0\n"},
      {"region.fil", HEADER + "0 0 1 1\n0 0 1 1\n0 0 1 1\n"},
      {"classes.csv", "type,name,colour\n0,Forest,#1b7837\n1,Urban,#ee0000\n"},
      {"alloc1.reg", "0 0.5 1\n -0.1 0\n1 -0.5 1\n 0.1 0\n0 0.5 1\n -0.1 0\n1 -0.5 1\n 0.1 0\n"},
      {"demand.in1", "2\n0.45 0.09\n0.45 0.09\n0.45 0.09\n0 0.54\n0 0.54\n0 0.54\n"},
  };
  struct Case {
    const char* name;
    StudyArea changes;
    // Only the first line is compared, since a file cut short can lead to further ones.
    std::string first_line;
  };
  // The positions follow from that order. Three equations take 15 values and "1 -0.5" two more, so
  // value 18 is missing. In the scenario, the leading 2 and the six values of region 0 make 7,
  // year 0 of region 1 ends at 9, and year 1 breaks off after 10. In the last case 0.405 is 4.5
  // cells: 4 cells leave 0.045 of it, or 11.1 %.
  const Case cases[] = {
      {"equation cut short",
       {{"alloc1.reg", "0 0.5 1\n -0.1 0\n1 -0.5 1\n 0.1 0\n0 0.5 1\n -0.1 0\n1 -0.5\n"}},
       "alloc1.reg: value 18 is missing (the equation of cover type 1 (Urban) of region 1)"},
      {"type not listed",
       {{"alloc1.reg", "0 0.5 1\n -0.1 0\n1 -0.5 1\n 0.1 0\n0 0.5 1\n -0.1 0\n3 -0.5 1\n 0.1 0\n"}},
       "alloc1.reg: cover type 3 of region 1 is not listed in main.1"},
      {"scenario cut short",
       {{"demand.in1", "2\n0.45 0.09\n0.45 0.09\n0.45 0.09\n0 0.54\n0\n"}},
       "demand.in1: value 11 is missing (year 1, cover type 1 (Urban) of region 1)"},
      {"malformed demand",
       {{"demand.in1", "2\n0.45 0.09\n0.45 x\n0.45 0.09\n0 0.54\n0 0.54\n0 0.54\n"}},
       "demand.in1: value 5 \"x\" is not a number (year 1, cover type 1 (Urban) of region 0)"},
      {"half a cell",
       {{"demand.in1", "2\n0.45 0.09\n0.405 0.135\n0.45 0.09\n0 0.54\n0 0.54\n0 0.54\n"}},
       "demand.in1: year 1: cover type 0 (Forest) of region 0 is to cover 0.405; the nearest area "
       "whole cells reach is 0.36 (4 cells of 0.09), a deviation of 11.1111 %, beyond the "
       "tolerance of 2 % per type in main.1"},
  };
  for (const Case& c : cases) {
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      std::filesystem::remove(entry.path());
    // Built in three layers, each replacing whole files of the one before: the clean area, the two
    // regions, then the fault of the case.
    StudyArea area = Clean_area();
    for (const auto& [file, text] : two_regions) area[file] = text;
    Write_run_directory(area, c.changes);
    // Two regions are beyond the classic limit of one, so these areas need --large to be checked
    // at all.
    const auto lines = Report_lines(Check_inputs("demand.in1", "region.fil", true));
    ASSERT_FALSE(lines.empty()) << c.name;
    EXPECT_EQ(lines[0], c.first_line) << c.name;
  }
  // The two regions as they are pass.
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    std::filesystem::remove(entry.path());
  // Without a fault the same area must give an empty report, which shows that the messages above
  // come from the changes and not from the split into regions.
  StudyArea area = Clean_area();
  for (const auto& [file, text] : two_regions) area[file] = text;
  Write_run_directory(area);
  EXPECT_EQ(Report_lines(Check_inputs("demand.in1", "region.fil", true)),
            std::vector<std::string>());
}

}  // namespace
}  // namespace tervano::testing
