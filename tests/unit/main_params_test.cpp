/*
 * Checks how Read_main takes main.1 into the state: what it echoes to the log, when it refuses the
 * file and with which message. A test edits rows of a Main1; Read writes them to disk, opens the
 * log, runs Read_main and closes the log, and the test compares the exit status and the log text.
 * A missing or malformed value stops the echo where it stands, while a value out of bounds is
 * refused only after the last row is echoed. Anything a test presets in the shared state, such as
 * state.large, must be set before Read.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "input/input.h"
#include "log_text.h"
#include "recording_events.h"
#include "run/log.h"
#include "state/state.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

// "main.1" as one line per row group, valid as it stands; a case edits a
// line or cuts the file short.
enum Line {
  // The enumerators are indexes into Main1::lines, so their order is the order of the rows in the
  // file: COUNTS is 0 and LOCSPEC 13, for fourteen strings. A new row needs an entry at the same
  // position in both.
  COUNTS,
  GRID,
  CELLSIZE,
  CORNER,
  CODES,
  STATICITY,
  ITERATION,
  YEARS,
  CHANGING,
  OUTPUT,
  REGION,
  HISTORY,
  NEIGH,
  LOCSPEC
};

// As it stands the text holds 27 values: three types, one region, two factors, a 10 x 12 grid and
// the optional features off. The rows depend on each other: a change of the number of types in
// COUNTS also needs as many entries in CODES and STATICITY, or the values after them shift.
struct Main1 {
  std::vector<std::string> lines = {"3 1 2 2",     "10 12", "1",         "0 0", "0 1 2",
                                    "0.5 0.5 0.5", "0 1 1", "2000 2000", "1 1", "0",
                                    "0",           "0",     "0",         "0"};
  // The index is not checked, so a row dropped by Cut_after must not be edited afterwards.
  std::string& operator[](Line line) { return lines[line]; }
  // The named row itself stays: Cut_after(GRID) keeps rows 0 and 1.
  void Cut_after(Line line) { lines.resize(line + 1); }
  // Each row ends with a newline, the last one too, so a file cut short ends between values and
  // not inside one.
  std::string Text() const {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
  }
};

// The start of the log up to the first echoed value. The time is written in the form that
// Mask_times leaves, so the text is the same for each run.
const char* const START_LINES =
    "-- Start of simulation at: HH:MM:SS.hh -- \n\n\n"
    " demand file used: demand.in1\n region file used: region.fil\n";
// Starts with a newline because the last echoed line is still open when the message comes. It ends
// without one, unlike the messages for missing or malformed values further down.
const char* const CAPACITY_MESSAGE = "\n MAXIMUM DIMENSIONS of attribute file EXCEEDED -- Exit";

class ReadMainTest : public TempDirTest {
 protected:
  // Runs Read_main on this "main.1" under a fresh log; the exit status, or
  // -1 when Read_main returned.
  int Read(const std::string& main1) {
    // Written before the log is opened and Read_main is called; a test that wants the file to be
    // missing calls Read_present_files directly.
    Write_file("main.1", main1);
    return Read_present_files();
  }
  int Read_present_files() {
    // The log names both files ahead of the values of main.1, so they have to be set before
    // Read_main runs; START_LINES expects exactly these names.
    state.demand_file_name = "demand.in1";
    state.region_file_name = "region.fil";
    run_.log.Open("log.fil", ".");
    // Exit_status_of turns an exit inside Read_main into a return value, so the test process goes
    // on and can look at the log.
    const int status = Exit_status_of([&] { Read_main(run_); });
    // Log_text reads the file by its name, so the log is closed first and no text is left waiting
    // in a buffer.
    run_.log.Close();
    return status;
  }
  // The start time differs from run to run; masked, the log can be compared with fixed text.
  std::string Log_text() { return Mask_times(Read_file("log.fil")); }

  // Every failure ends the same way: message, log closed, error dialog, 1.
  void Expect_fatal_end(int status) { EXPECT_EQ(status, EXIT_FATAL); }
};

// Compares the whole log, so a changed label, format or order of the echo shows up here. Mode 0 is
// echoed as "percentage", and each feature that is off takes a single value in its row.
TEST_F(ReadMainTest, EchoesEveryValueWithFeaturesOff) {
  Main1 m;
  m[COUNTS] = "3 1 2 2";
  m[CELLSIZE] = "6.25";
  m[CORNER] = "100.25 -20.5";
  m[STATICITY] = "0.5 0.25 1";
  m[ITERATION] = "0 0.5 2.5";
  // The first number is the count: two drivers follow, 1 and 0, and the echo shows only these, in
  // file order.
  m[CHANGING] = "2 1 0";
  // The other checks have meaning only if Read_main returned, so a refusal ends the test here.
  ASSERT_EQ(Read(m.Text()), -1);
  EXPECT_EQ(Log_text(),
            std::string(START_LINES) +
                " number of cover types: 3\n number of regions: 1\n number of factors: 2\n"
                " total number of factors: 2\n"
                " grid specification (rows, columns): 10, 12\n"
                " cellsize: 6.250000\n"
                " xll and yll coordinates: 100.250000, -20.500000\n"
                " list of cover types: 0 1 2 \n"
                " staticity of land use types: 0.50 0.25 1.00 \n"
                " iteration mode: percentage\n"
                " maximum average difference in demand allowed: 0.500000\n"
                " maximum individual difference in demand allowed: 2.500000\n"
                " start: 2000 end: 2000 \n"
                " changing driver numbers: 1 0 \n"
                " output switch: 0\n"
                " region specific regression switch: 0\n"
                " random calculation of land use history: off\n"
                " neighborhood functions: off\n"
                " location specific addition: off\n"
                " gridsize: 250.000000 \n\n");
  // 0.25 and the other values compared here are exact in binary, so plain equality is enough.
  EXPECT_EQ(state.staticity[1], 0.25f);
  EXPECT_EQ(state.changing_drivers[0], 1);
  // The side of a cell from its area: sqrt(6.25) x 100 = 250.
  EXPECT_EQ(state.gridsize, 250.0f);
  EXPECT_EQ(state.random, std::mt19937{});  // not reseeded
}

// The counterpart with the optional rows filled in. Only two types are used, so CODES, STATICITY
// and the weights in LOCSPEC have two entries each.
TEST_F(ReadMainTest, EchoesEveryValueWithHistoryAndBothFeaturesOn) {
  Main1 m;
  m[COUNTS] = "2 1 3 3";
  // The largest grid that the classic capacities accept.
  m[GRID] = "108 128";
  // sqrt(0.25) x 100 gives the gridsize of 50 at the end of the echo.
  m[CELLSIZE] = "0.25";
  m[CODES] = "0 1";
  m[STATICITY] = "0.3 0.9";
  m[ITERATION] = "1 10 25.5";
  m[YEARS] = "1995 2005";
  // A count of 0 with no drivers after it; the echo still prints the label and an empty list.
  m[CHANGING] = "0";
  m[OUTPUT] = "2";
  m[REGION] = "1";
  // With history on, the maximum age follows the mode in the same row.
  m[HISTORY] = "1 20";
  m[NEIGH] = "1";
  // The switch comes first, then one weight per cover type.
  m[LOCSPEC] = "1 0.5 1.75";
  ASSERT_EQ(Read(m.Text()), -1);
  EXPECT_EQ(Log_text(),
            std::string(START_LINES) +
                " number of cover types: 2\n number of regions: 1\n number of factors: 3\n"
                " total number of factors: 3\n"
                " grid specification (rows, columns): 108, 128\n"
                " cellsize: 0.250000\n"
                " xll and yll coordinates: 0.000000, 0.000000\n"
                " list of cover types: 0 1 \n"
                " staticity of land use types: 0.30 0.90 \n"
                " iteration mode: absolute\n"
                " maximum average difference in demand allowed: 10.000000\n"
                " maximum individual difference in demand allowed: 25.500000\n"
                " start: 1995 end: 2005 \n"
                " changing driver numbers: \n"
                " output switch: 2\n"
                " region specific regression switch: 1\n"
                " random calculation of land use history: on   - maximum age: 20\n"
                " neighborhood functions: on\n"
                " location specific addition: on, weights: 0.50 1.75 \n"
                " gridsize: 50.000000 \n\n");
  EXPECT_EQ(state.max_age, 20);
  EXPECT_EQ(state.locspec_weight[1], 1.75f);
  EXPECT_EQ(state.random, std::mt19937{});  // history mode 1 keeps the sequence
}

// Mode 2 sets the random sequence from the current time, so the test cannot know the seed and
// searches for it instead.
TEST_F(ReadMainTest, HistoryModeTwoReseedsFromTheClock) {
  Main1 m;
  m[HISTORY] = "2 7";
  // Taken before and after the read, the two times enclose the second in which the seed was
  // chosen, even when the clock moves on in between.
  const std::time_t before = std::time(nullptr);
  ASSERT_EQ(Read(m.Text()), -1);
  const std::time_t after = std::time(nullptr);
  // Reaches into the next label, to show that the age line is ended before the neighbourhood line
  // starts.
  EXPECT_NE(Log_text().find(" random calculation of land use history: randomizer on   - "
                            "maximum age: 7\n neighborhood"),
            std::string::npos);
  bool seeded_from_clock = false;
  // Tries each second of the interval, usually one or two. Equality of mt19937 compares the whole
  // generator state, so it also requires that no number was drawn after the seeding.
  for (std::time_t t = before; t <= after; ++t)
    seeded_from_clock |= state.random == std::mt19937(static_cast<std::uint32_t>(t));
  EXPECT_TRUE(seeded_from_clock);
}

// Calls Read_present_files without writing main.1 first.
TEST_F(ReadMainTest, MissingFileEndsWithoutLogLineAndLeavesLogOpen) {
  EXPECT_EQ(Read_present_files(), EXIT_FATAL);
  // Nothing follows the start lines: they are written although main.1 cannot be read, and no
  // message is added to the log.
  EXPECT_EQ(Log_text(), START_LINES);
}

// The capacity and validity tests. An empty message: the file is accepted.
// echo_end: what the log holds right before the message (the echo went on
// to the end of the file); echo_part: an extra piece of the echo to find.
struct CheckCase {
  const char* name;
  // Gets the state as well as the text, so a case can preset a field that the file does not set.
  std::function<void(Main1&, ModelState&)> edit;
  std::string message;
  std::string echo_part = "";
  std::string echo_end = " location specific addition: off";
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class MainChecks : public ReadMainTest, public ::testing::WithParamInterface<CheckCase> {};

// Runs one case of bounds or validity. An accepted file must end with the gridsize line; a refused
// one must have its message directly after the last echoed row, which shows that the echo was
// complete and that no gridsize line was written.
TEST_P(MainChecks, RefuseOnlyAfterTheWholeEcho) {
  const CheckCase& c = GetParam();
  Main1 m;
  // Has to run before Read, as it may change the state that Read_main is to find.
  c.edit(m, state);
  const int status = Read(m.Text());
  const std::string log = Log_text();
  // Looks inside the log for text that the comparison of its end would not reach, such as the list
  // of types.
  if (!c.echo_part.empty()) {
    EXPECT_NE(log.find(c.echo_part), std::string::npos) << log;
  }
  if (c.message.empty()) {
    EXPECT_EQ(status, -1);
    // The gridsize of 100 comes from the default cellsize of 1, so an accepted case must leave
    // CELLSIZE alone.
    EXPECT_TRUE(Ends_with(log, c.echo_end + "\n gridsize: 100.000000 \n\n")) << log;
    return;
  }
  Expect_fatal_end(status);
  EXPECT_TRUE(Ends_with(log, c.echo_end + c.message)) << log;
}

// One message for four values: the cover types, the regions, the rows and the columns. Like the
// capacity message, these start with a newline to end the open echo line.
const std::string INVALID_COUNTS =
    "\n INVALID main.1: counts and grid dimensions must be at least 1 -- Exit";
// Shared by the number of factors and the total number; a negative value in either gives it.
const std::string INVALID_FACTORS =
    "\n INVALID main.1: numbers of factors must be 0 or more -- Exit";
const std::string INVALID_CELLSIZE = "\n INVALID main.1: cellsize must be greater than 0 -- Exit";
const std::string INVALID_CODES =
    "\n INVALID main.1: cover types must be listed as 0, 1, 2, ... in order -- Exit";
const std::string INVALID_MODE = "\n INVALID main.1: iteration mode must be 0 or 1 -- Exit";
// Zero is still valid, as the case MaximumAgeZero shows.
const std::string INVALID_AGE = "\n INVALID main.1: maximum age must be 0 or more -- Exit";
// Both ends of the range are valid: 1950 to 2050 is accepted and 1950 to 2051 refused.
const std::string INVALID_YEARS =
    "\n INVALID main.1: the end year must be 0 to 100 years after the start year -- Exit";

// Where a case breaks two rules, its message fixes the order of the tests: a grid of 0 x 129 gives
// the capacity message, not the one about counts. Of several bad drivers the first is named: in "3
// 0 2 -1" it is 2, as two factors allow only 0 and 1. The two spans across the whole int range
// differ by 4294967295, so a plain int subtraction would overflow before the test.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainChecks,
    ::testing::Values(
        CheckCase{"LargestGrid", [](Main1& m, ModelState&) { m[GRID] = "108 128"; }, ""},
        CheckCase{"SixteenFactorsWithFeaturesOff", [](Main1& m, ModelState&) { m[COUNTS] = "3 1 12 16"; }, ""},
        CheckCase{"NeighbourhoodFillsTheLastSlot",
                  [](Main1& m, ModelState&) {
                    // The classic capacities hold 16 slots: the total number of factors plus one
                    // per cover type for a feature that is on. Here 12 + 4 = 16 just fits.
                    m[COUNTS] = "4 1 12 12";
                    m[CODES] = "0 1 2 3";
                    m[STATICITY] = "1 1 1 1";
                    // 2 is echoed as on, just as 1 is.
                    m[NEIGH] = "2";
                  },
                  "", " neighborhood functions: on\n"},
        CheckCase{"BothFeaturesFillAllSlots",
                  [](Main1& m, ModelState&) {
                    // With both features on the types count twice: 8 + 4 + 4 = 16.
                    m[COUNTS] = "4 1 8 8";
                    m[CODES] = "0 1 2 3";
                    m[STATICITY] = "1 1 1 1";
                    m[NEIGH] = "1";
                    // Five numbers for four types: the switch and then the four weights.
                    m[LOCSPEC] = "1 1 1 1 1";
                  },
                  "", "", " on, weights: 1.00 1.00 1.00 1.00 "},
        CheckCase{"OtherSwitchValues",
                  [](Main1& m, ModelState&) {
                    m[ITERATION] = "1 1 1";
                    // No maximum age follows here. Were one read for this mode, it would take the
                    // value of the next row and the file would end too early.
                    m[HISTORY] = "-1";
                    m[CHANGING] = "0";
                  },
                  "", " iteration mode: absolute"},
        CheckCase{"MaximumAgeZero", [](Main1& m, ModelState&) { m[HISTORY] = "1 0"; }, ""},
        CheckCase{"TooManyRows", [](Main1& m, ModelState&) { m[GRID] = "109 128"; }, CAPACITY_MESSAGE},
        CheckCase{"TooManyColumns", [](Main1& m, ModelState&) { m[GRID] = "108 129"; }, CAPACITY_MESSAGE},
        CheckCase{"SixCoverTypes",
                  [](Main1& m, ModelState&) {
                    // One type more than the classic five. The codes and staticities are still
                    // read and echoed in full, up to the sixth entry, before the file is refused.
                    m[COUNTS] = "6 1 2 2";
                    m[CODES] = "0 1 2 3 4 5";
                    m[STATICITY] = "1 1 1 1 1 0.5";
                    // The odd last weight makes it visible in echo_end that the sixth one was read
                    // too.
                    m[LOCSPEC] = "1 1 1 1 1 1 0.25";
                  },
                  CAPACITY_MESSAGE,
                  " list of cover types: 0 1 2 3 4 5 \n staticity of land use types: "
                  "1.00 1.00 1.00 1.00 1.00 0.50 \n",
                  " on, weights: 1.00 1.00 1.00 1.00 1.00 0.25 "},
        CheckCase{"TwoRegions", [](Main1& m, ModelState&) { m[COUNTS] = "3 2 2 2"; }, CAPACITY_MESSAGE},
        CheckCase{"ThirteenFactors", [](Main1& m, ModelState&) { m[COUNTS] = "3 1 13 2"; }, CAPACITY_MESSAGE},
        CheckCase{"SeventeenSlots", [](Main1& m, ModelState&) { m[COUNTS] = "3 1 2 17"; }, CAPACITY_MESSAGE},
        CheckCase{"ThirteenChangingDrivers",
                  [](Main1& m, ModelState&) { m[CHANGING] = "13 1 1 1 1 1 1 1 1 1 1 1 1 1"; }, CAPACITY_MESSAGE,
                  " changing driver numbers: 1 1 1 1 1 1 1 1 1 1 1 1 1 \n output switch"},
        CheckCase{"NeighbourhoodSlotsExceeded",
                  [](Main1& m, ModelState&) {
                    // 14 + 3 = 17 slots, one too many, although 14 factor files alone would fit.
                    m[COUNTS] = "3 1 12 14";
                    m[NEIGH] = "1";
                  },
                  CAPACITY_MESSAGE},
        CheckCase{"LocationSpecificSlotsExceeded",
                  [](Main1& m, ModelState&) {
                    // The same sum of 17 reached through the other feature; its three weights are
                    // echoed before the refusal.
                    m[COUNTS] = "3 1 12 14";
                    m[LOCSPEC] = "1 0.5 0.5 0.5";
                  },
                  CAPACITY_MESSAGE, "", " on, weights: 0.50 0.50 0.50 "},
        CheckCase{"BothFeaturesExceedSlots",
                  [](Main1& m, ModelState&) {
                    // Either feature alone would fit with 12 + 3 = 15 slots; only the sum of both,
                    // 18, is too large.
                    m[COUNTS] = "3 1 12 12";
                    m[NEIGH] = "1";
                    m[LOCSPEC] = "1 0.5 0.5 0.5";
                  },
                  CAPACITY_MESSAGE, "", " on, weights: 0.50 0.50 0.50 "},
        CheckCase{"SlotSumsBeyondInt",
                  [](Main1& m, ModelState&) {
                    // The largest int plus 3 + 3 slots. Added up as int the sum would overflow and
                    // could come out negative, which would look as if it fitted.
                    m[COUNTS] = "3 1 2 2147483647";
                    m[NEIGH] = "1";
                    m[LOCSPEC] = "1 0.5 0.5 0.5";
                  },
                  CAPACITY_MESSAGE, "", " on, weights: 0.50 0.50 0.50 "},
        CheckCase{"CapacityMessageBeforeValidity", [](Main1& m, ModelState&) { m[GRID] = "0 129"; },
                  CAPACITY_MESSAGE},
        CheckCase{"NoCoverTypes",
                  [](Main1& m, ModelState&) {
                    // Without types there are no codes and no staticities, so both rows are empty;
                    // the reader passes over empty lines and goes on with the iteration row.
                    m[COUNTS] = "0 1 2 2";
                    m[CODES] = "";
                    m[STATICITY] = "";
                  },
                  INVALID_COUNTS,
                  " list of cover types: \n staticity of land use types: \n iteration mode"},
        CheckCase{"NoRegions", [](Main1& m, ModelState&) { m[COUNTS] = "3 0 2 2"; }, INVALID_COUNTS},
        CheckCase{"NoRows", [](Main1& m, ModelState&) { m[GRID] = "0 12"; }, INVALID_COUNTS},
        CheckCase{"NegativeColumns", [](Main1& m, ModelState&) { m[GRID] = "10 -1"; }, INVALID_COUNTS},
        CheckCase{"NegativeFactors", [](Main1& m, ModelState&) { m[COUNTS] = "3 1 -1 2"; }, INVALID_FACTORS},
        CheckCase{"NegativeTotalFactors", [](Main1& m, ModelState&) { m[COUNTS] = "3 1 2 -1"; },
                  INVALID_FACTORS},
        CheckCase{"ZeroCellsize", [](Main1& m, ModelState&) { m[CELLSIZE] = "0"; }, INVALID_CELLSIZE},
        CheckCase{"CellsizeBeforeIterationMode",
                  [](Main1& m, ModelState&) {
                    // Two invalid values in one file: only the message about the cellsize comes,
                    // as that test is made first.
                    m[CELLSIZE] = "-1";
                    m[ITERATION] = "2 1 1";
                  },
                  INVALID_CELLSIZE},
        CheckCase{"CodesOutOfOrder", [](Main1& m, ModelState&) { m[CODES] = "0 2 1"; }, INVALID_CODES},
        CheckCase{"CodeOutsideTheTables", [](Main1& m, ModelState&) { m[CODES] = "0 1 7"; }, INVALID_CODES},
        CheckCase{"DriverPastTheFactors", [](Main1& m, ModelState&) { m[CHANGING] = "3 0 2 -1"; },
                  "\n INVALID main.1: changing driver 2 is not a location factor number -- Exit"},
        CheckCase{"NegativeDriver", [](Main1& m, ModelState&) { m[CHANGING] = "2 1 -1"; },
                  "\n INVALID main.1: changing driver -1 is not a location factor number -- Exit"},
        CheckCase{"IterationModeTwo", [](Main1& m, ModelState&) { m[ITERATION] = "2 1 1"; }, INVALID_MODE,
                  " iteration mode: absolute"},
        CheckCase{"NegativeMaximumAge", [](Main1& m, ModelState&) { m[HISTORY] = "1 -1"; }, INVALID_AGE},
        CheckCase{"HundredYears", [](Main1& m, ModelState&) { m[YEARS] = "1950 2050"; }, ""},
        CheckCase{"HundredAndOneYears", [](Main1& m, ModelState&) { m[YEARS] = "1950 2051"; }, INVALID_YEARS},
        CheckCase{"EndBeforeStart", [](Main1& m, ModelState&) { m[YEARS] = "2000 1999"; }, INVALID_YEARS},
        CheckCase{"SpanBeyondInt", [](Main1& m, ModelState&) { m[YEARS] = "-2147483648 2147483647"; },
                  INVALID_YEARS},
        CheckCase{"SpanBelowInt", [](Main1& m, ModelState&) { m[YEARS] = "2147483647 -2147483648"; },
                  INVALID_YEARS},
        CheckCase{"AgeBeforeYears",
                  [](Main1& m, ModelState&) {
                    // The age and the span of years are both invalid; the age is tested first,
                    // although the years stand earlier in the file.
                    m[HISTORY] = "1 -1";
                    m[YEARS] = "2000 20000000";
                  },
                  INVALID_AGE},
        CheckCase{"NegativeAgeUnreadWithHistoryOff",
                  [](Main1& m, ModelState& state) {
                    // With history off no age is read and the preset -5 stays in the state. The
                    // file is still accepted, so the age must be tested only when history is on.
                    state.max_age = -5;
                    m[HISTORY] = "0";
                  },
                  ""}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return info.param.name; });

// The capacities at both bounds, in both modes: each case is read once with
// the classic capacities and once with the large ones.
struct CapacityCase {
  const char* name;
  // Edits only the text; the mode is the other half of the test parameter.
  std::function<void(Main1&)> edit;
  // In these cases the large mode accepts whatever the classic one accepts, so the pair is both
  // true, only large, or both false.
  bool classic_accepts;
  bool large_accepts;
};

void PrintTo(const CapacityCase& c, std::ostream* os) { *os << c.name; }

// n cover types 0 to n - 1, all with staticity 1.
void Set_types(Main1& m, int n, int regions = 1, int factors = 2, int total_factors = 2) {
  // The four counts in file order. By default there is one region and two factors, so a case names
  // only the counts that it moves to a bound.
  m[COUNTS] = std::to_string(n) + " " + std::to_string(regions) + " " + std::to_string(factors) +
              " " + std::to_string(total_factors);
  // Drops the default entries for three types before the loop adds n new ones. For n = 2 the rows
  // become "0 1 " and "1 1 "; the space at the end does no harm.
  m[CODES] = m[STATICITY] = "";
  for (int t = 0; t < n; ++t) {
    m[CODES] += std::to_string(t) + " ";
    m[STATICITY] += "1 ";
  }
}

std::string Drivers(int n) {
  // The count and then the driver 1 repeated, so Drivers(3) is "3 1 1 1". Driver 1 is valid with
  // the default two factors, and repeats are accepted, so only the length of the list is tested.
  std::string line = std::to_string(n);
  for (int i = 0; i < n; ++i) line += " 1";
  return line;
}

// The parameter is a pair of a case and a mode: true for the large capacities, false for the
// classic ones.
class CapacityBounds : public ReadMainTest,
                       public ::testing::WithParamInterface<std::tuple<CapacityCase, bool>> {};

// Tests the bounds alone: an accepted file must get as far as the gridsize line, and a refused one
// must end with the capacity message in either mode.
TEST_P(CapacityBounds, RefuseOnlyPastTheModesBound) {
  const auto& [c, large] = GetParam();
  // Read_main takes the capacities by this flag, so it is set before the read.
  state.large = large;
  Main1 m;
  c.edit(m);
  const int status = Read(m.Text());
  const std::string log = Log_text();
  // The same text is judged by the flag of the mode in use; six types, for example, are refused in
  // classic mode and accepted in large mode.
  if (large ? c.large_accepts : c.classic_accepts) {
    EXPECT_EQ(status, -1) << log;
    EXPECT_TRUE(Ends_with(log, "\n gridsize: 100.000000 \n\n")) << log;
  } else {
    Expect_fatal_end(status);
    EXPECT_TRUE(Ends_with(log, CAPACITY_MESSAGE)) << log;
  }
}

// Combine runs each case in both modes. The bounds come in pairs, the last accepted count and the
// first refused one, such as 64 and 65 types or 1024 and 1025 factors. In large mode the grid is
// bounded by its cell count, which must fit an int of at most 2147483647: 46340 x 46340 is
// 2147395600 and fits, 46341 x 46341 is 2147488281 and does not. 65536 x 32768 is exactly one cell
// too many and would turn negative in 32 bits, so the product has to be formed in a wider type.
INSTANTIATE_TEST_SUITE_P(
    Cases, CapacityBounds,
    ::testing::Combine(
        ::testing::Values(
            CapacityCase{"FiveTypes", [](Main1& m) { Set_types(m, 5); }, true, true},
            CapacityCase{"SixTypes", [](Main1& m) { Set_types(m, 6); }, false, true},
            CapacityCase{"SixtyFourTypes", [](Main1& m) { Set_types(m, 64); }, false, true},
            CapacityCase{"SixtyFiveTypes", [](Main1& m) { Set_types(m, 65); }, false, false},
            CapacityCase{"TwoRegions", [](Main1& m) { Set_types(m, 3, 2); }, false, true},
            CapacityCase{"NinetyEightRegions", [](Main1& m) { Set_types(m, 3, 98); }, false, true},
            CapacityCase{"NinetyNineRegions", [](Main1& m) { Set_types(m, 3, 99); }, false, false},
            CapacityCase{"TwelveFactors", [](Main1& m) { Set_types(m, 3, 1, 12); }, true, true},
            CapacityCase{"ThirteenFactors", [](Main1& m) { Set_types(m, 3, 1, 13); }, false, true},
            CapacityCase{"FactorsAtTheLargeBound", [](Main1& m) { Set_types(m, 3, 1, 1024); },
                         false, true},
            CapacityCase{"FactorsPastTheLargeBound", [](Main1& m) { Set_types(m, 3, 1, 1025); },
                         false, false},
            CapacityCase{"SixteenFactorFiles", [](Main1& m) { Set_types(m, 3, 1, 2, 16); }, true,
                         true},
            CapacityCase{"SeventeenFactorFiles", [](Main1& m) { Set_types(m, 3, 1, 2, 17); },
                         false, true},
            CapacityCase{"FactorFilesAtTheLargeBound",
                         [](Main1& m) { Set_types(m, 3, 1, 2, 1024); }, false, true},
            CapacityCase{"FactorFilesPastTheLargeBound",
                         [](Main1& m) { Set_types(m, 3, 1, 2, 1025); }, false, false},
            CapacityCase{"LargestClassicGrid", [](Main1& m) { m[GRID] = "108 128"; }, true, true},
            CapacityCase{"OneRowMore", [](Main1& m) { m[GRID] = "109 128"; }, false, true},
            CapacityCase{"OneColumnMore", [](Main1& m) { m[GRID] = "108 129"; }, false, true},
            CapacityCase{"LargestCellCountInOneRow", [](Main1& m) { m[GRID] = "1 2147483647"; },
                         false, true},
            CapacityCase{"LargestSquare", [](Main1& m) { m[GRID] = "46340 46340"; }, false, true},
            CapacityCase{"ProductPastIntInSixtyFourBits",
                         [](Main1& m) { m[GRID] = "46341 46341"; }, false, false},
            CapacityCase{"ProductOfTwoToTheThirtyOne", [](Main1& m) { m[GRID] = "65536 32768"; },
                         false, false},
            CapacityCase{"TwelveChangingDrivers", [](Main1& m) { m[CHANGING] = Drivers(12); },
                         true, true},
            CapacityCase{"ThirteenChangingDrivers", [](Main1& m) { m[CHANGING] = Drivers(13); },
                         false, true},
            CapacityCase{"ChangingDriversAtTheLargeBound",
                         [](Main1& m) { m[CHANGING] = Drivers(1024); }, false, true},
            CapacityCase{"ChangingDriversPastTheLargeBound",
                         [](Main1& m) { m[CHANGING] = Drivers(1025); }, false, false},
            CapacityCase{"BothFeaturesPastSixteenSlots",
                         [](Main1& m) {
                           // 12 + 3 + 3 = 18 slots: too many for the classic 16, no problem for
                           // the large mode.
                           Set_types(m, 3, 1, 12, 12);
                           m[NEIGH] = "1";
                           m[LOCSPEC] = "1 0.5 0.5 0.5";
                         },
                         false, true},
            CapacityCase{"BothFeaturesWithSixtyFourTypesAndAllFactors",
                         [](Main1& m) {
                           // Types, regions and factors all at their large bounds. The slots add
                           // up to 1024 + 64 + 64 = 1152, so in large mode the two features must
                           // have room beyond the 1024 factor files.
                           Set_types(m, 64, 98, 1024, 1024);
                           m[NEIGH] = "1";
                           m[LOCSPEC] = "1";
                           // Adds one weight per type after the switch; with fewer the file would
                           // end early and the reader's message would come instead.
                           for (int t = 0; t < 64; ++t) m[LOCSPEC] += " 0.5";
                         },
                         false, true}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<CapacityCase, bool>>& info) {
      // The mode is part of the name because GoogleTest needs a different name for each test of a
      // suite: SixTypesClassic and SixTypesLarge.
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) ? "Large" : "Classic");
    });

// A value that is missing or malformed: the echo stands up to it, then the
// reader's message follows, also when a capacity test failed before.
struct StrictCase {
  const char* name;
  std::function<void(Main1&)> edit;
  // The last text echoed before the failure. Where it is the line of the row before, nothing of
  // the failing row was written.
  std::string echo_end;
  std::string message;
};

void PrintTo(const StrictCase& c, std::ostream* os) { *os << c.name; }

class MainStrictInput : public ReadMainTest, public ::testing::WithParamInterface<StrictCase> {};

// A value that cannot be read ends the run at once, so the log must stop there: echo up to the
// value, then the message with its number and text.
TEST_P(MainStrictInput, EchoStandsUpToTheFailingValue) {
  const StrictCase& c = GetParam();
  Main1 m;
  c.edit(m);
  Expect_fatal_end(Read(m.Text()));
  const std::string log = Log_text();
  EXPECT_TRUE(Ends_with(log, c.echo_end + c.message)) << log;
  // Searches the whole log, not just its end: a bound already passed by an earlier row must not be
  // reported when a later value cannot be read.
  EXPECT_EQ(log.find(CAPACITY_MESSAGE), std::string::npos);
}

// Values are numbered through the file: rows one to four hold 1 to 9, the codes are 10 to 12 and
// the staticities 13 to 15, so "abc" as the second staticity is value 14. Rows such as the counts
// are echoed only when complete, while lists are echoed entry by entry. "inf" and "0x1" are
// refused, although the C library's strtod would take them. A token of 45 characters is shown with
// its first 40.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainStrictInput,
    ::testing::Values(
        StrictCase{"CountRowWritesNothing", [](Main1& m) { m[COUNTS] = "3 1 x 2"; },
                   " region file used: region.fil\n",
                   "\n ERROR in main.1: value 3 \"x\" is not an integer -- Exit\n"},
        StrictCase{"FileEndsInGridRow",
                   [](Main1& m) {
                     // Leaves one of the two grid values, number 5, so number 6 is the missing
                     // one.
                     m[GRID] = "10";
                     // Without the cut the cellsize in the next row would be taken as the number
                     // of columns.
                     m.Cut_after(GRID);
                   },
                   " total number of factors: 2\n",
                   "\n ERROR in main.1: value 6 is missing -- Exit\n"},
        StrictCase{"CellsizeNotANumber", [](Main1& m) { m[CELLSIZE] = "inf"; },
                   " grid specification (rows, columns): 10, 12\n",
                   "\n ERROR in main.1: value 7 \"inf\" is not a number -- Exit\n"},
        StrictCase{"NoCapacityMessageAfterAFailedTest",
                   [](Main1& m) {
                     // 109 rows are past the classic bound, but this is reported only after the
                     // last row, which is not reached here.
                     m[GRID] = "109 12";
                     m[CORNER] = "0 1,5";
                   },
                   " cellsize: 1.000000\n",
                   "\n ERROR in main.1: value 9 \"1,5\" is not a number -- Exit\n"},
        StrictCase{"CodesKeepTheirEcho", [](Main1& m) { m[CODES] = "0 1.0 2"; },
                   " list of cover types: 0 ",
                   "\n ERROR in main.1: value 11 \"1.0\" is not an integer -- Exit\n"},
        StrictCase{"StaticitiesKeepTheirEcho", [](Main1& m) { m[STATICITY] = "0.5 abc 0.5"; },
                   " staticity of land use types: 0.50 ",
                   "\n ERROR in main.1: value 14 \"abc\" is not a number -- Exit\n"},
        StrictCase{"IterationRowWritesNothing", [](Main1& m) { m[ITERATION] = "0 1 1e"; },
                   " staticity of land use types: 0.50 0.50 0.50 ",
                   "\n ERROR in main.1: value 18 \"1e\" is not a number -- Exit\n"},
        StrictCase{"DriversKeepTheirEcho", [](Main1& m) { m[CHANGING] = "2 1 z"; },
                   " changing driver numbers: 1 ",
                   "\n ERROR in main.1: value 23 \"z\" is not an integer -- Exit\n"},
        StrictCase{"MaximumAgeAfterRandomizer", [](Main1& m) { m[HISTORY] = "2 x"; },
                   " random calculation of land use history: randomizer ",
                   "\n ERROR in main.1: value 26 \"x\" is not an integer -- Exit\n"},
        StrictCase{"LocationSpecificLabelBeforeItsValue", [](Main1& m) { m.Cut_after(NEIGH); },
                   " neighborhood functions: off\n location specific addition: ",
                   "\n ERROR in main.1: value 27 is missing -- Exit\n"},
        StrictCase{"WeightsKeepTheirEcho", [](Main1& m) { m[LOCSPEC] = "1 0.5 0x1 0.5"; },
                   " location specific addition: on, weights: 0.50 ",
                   "\n ERROR in main.1: value 29 \"0x1\" is not a number -- Exit\n"},
        StrictCase{"LongTokenShortened",
                   [](Main1& m) { m[COUNTS] = "3 1 2 " + std::string(45, 'a'); },
                   " region file used: region.fil\n",
                   "\n ERROR in main.1: value 4 \"" + std::string(40, 'a') +
                       "\" is not an integer -- Exit\n"}),
    [](const ::testing::TestParamInfo<StrictCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tervano::testing
