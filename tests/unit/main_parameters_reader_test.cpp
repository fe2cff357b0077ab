// The one reader of main.1 as each of its callers sees it: the values and
// their places, the log's echo, the check's problems, the tools' error,
// and the run-started event that carries the values to the front ends.
#include "input/main_parameters_reader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "check/main_file.h"
#include "files.h"
#include "host/run_events.h"
#include "run/run.h"
#include "state/state.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

// Every feature on: history, both neighbourhood switches, a changing factor.
const char* const FULL_MAIN =
    "2 1 3 3\n"
    "10 12\n"
    "6.25\n"
    "100.25 -20.5\n"
    "0 1\n"
    "0.3 1\n"
    "1 10 25.5\n"
    "1995 2005\n"
    "1 2\n"
    "2\n"
    "1\n"
    "1 20\n"
    "1\n"
    "1 0.5 1.75\n";

// Keeps what the reader tells.
struct Told : MainParametersReport {
  // Pieces are appended in the order of the calls, so a test can compare the whole echo as one
  // string.
  void Echo(std::string_view text) override { echo += text; }
  // A string_view does not own its text, so emplace_back copies the token into a string that
  // outlives the call. Place and token are pushed together: the same index in both lists means the
  // same value.
  void Value_read(const MainPlace& place, std::string_view token) override {
    places.push_back(place);
    tokens.emplace_back(token);
  }
  void Problem(const MainProblem& problem) override { problems.push_back(problem); }
  std::string echo;
  std::vector<MainPlace> places;
  std::vector<std::string> tokens;
  std::vector<MainProblem> problems;
};

// Reads FULL_MAIN once and checks what the reader gives for it: the filled parameters, one place
// and token per value, and the echo. Two types call for two codes, two staticities and two
// weights; with three factors counted from 0, driver 2 is the last valid one.
TEST(MainParametersReaderTest, ReadsEveryFieldWithItsPlaceAndTheRunsEcho) {
  MainParameters m;
  Told told;
  ASSERT_TRUE(Read_main_parameters(FULL_MAIN, CLASSIC_CAPACITIES, m, told));
  EXPECT_TRUE(told.problems.empty());
  EXPECT_EQ(m.n_cover, 2);
  EXPECT_EQ(m.n_factors, 3);
  EXPECT_EQ(m.nrows, 10);
  EXPECT_EQ(m.ncols, 12);
  EXPECT_EQ(m.cellsize, 6.25f);
  EXPECT_EQ(m.xll, 100.25f);
  EXPECT_EQ(m.yll, -20.5f);
  EXPECT_EQ(m.gridsize, 250.0f);  // sqrt(6.25) x 100
  EXPECT_EQ(m.Cover_types(), (std::vector<int>{0, 1}));
  // 0.3 has no exact binary form; the comparison holds because the stored float is rounded the
  // same way as the literal.
  EXPECT_EQ(m.staticity[0], 0.3f);
  EXPECT_EQ(m.staticity[1], 1.0f);
  EXPECT_EQ(m.iteration_mode, 1);
  EXPECT_EQ(m.max_avg_diff, 10.0f);
  EXPECT_EQ(m.max_ind_diff, 25.5f);
  // The difference of the two years, not the number of calendar years touched: 2005 - 1995 = 10.
  EXPECT_EQ(m.Years(), 10);
  EXPECT_EQ(m.Changing_drivers(), (std::vector<int>{2}));
  EXPECT_EQ(m.output_switch, 2);
  EXPECT_EQ(m.region_switch, 1);
  EXPECT_EQ(m.history_mode, 1);
  EXPECT_EQ(m.max_age, 20);
  EXPECT_EQ(m.neigh_switch, 1);
  EXPECT_EQ(m.locspec_switch, 1);
  EXPECT_EQ(m.locspec_weight[1], 1.75f);

  // 28 values; a few places: (field, entry, number, line).
  ASSERT_EQ(told.places.size(), 28u);
  // entry is -1 for a single value and counts from 0 within a list. number counts the values of
  // the whole file from 1, hence i + 1, and line counts from 1 too.
  const auto expect_place = [&](std::size_t i, const char* field, int entry, long line) {
    EXPECT_STREQ(Field_name(told.places[i].field), field) << i;
    EXPECT_EQ(told.places[i].entry, entry) << i;
    EXPECT_EQ(told.places[i].number, static_cast<long>(i) + 1) << i;
    EXPECT_EQ(told.places[i].line, line) << i;
  };
  expect_place(0, "n_cover", -1, 1);
  expect_place(5, "ncols", -1, 2);
  // Index 10 is value 11: the first four lines hold 4 + 2 + 1 + 2 = 9 values, so value 10 is the
  // first code and value 11 the second, entry 1.
  expect_place(10, "cover_codes", 1, 5);
  expect_place(12, "staticity", 1, 6);
  expect_place(18, "n_changing", -1, 9);
  // The count before the list is a value of its own (index 18), so the first driver follows at
  // index 19 on the same line.
  expect_place(19, "changing_drivers", 0, 9);
  expect_place(23, "max_age", -1, 12);
  expect_place(27, "locspec_weight", 1, 14);
  // The token is the text as it stands in the file, where the echo prints 6.250000.
  EXPECT_EQ(told.tokens[6], "6.25");

  EXPECT_EQ(told.echo,
            " number of cover types: 2\n number of regions: 1\n number of factors: 3\n"
            " total number of factors: 3\n"
            " grid specification (rows, columns): 10, 12\n"
            " cellsize: 6.250000\n"
            " xll and yll coordinates: 100.250000, -20.500000\n"
            " list of cover types: 0 1 \n"
            " staticity of land use types: 0.30 1.00 \n"
            " iteration mode: absolute\n"
            " maximum average difference in demand allowed: 10.000000\n"
            " maximum individual difference in demand allowed: 25.500000\n"
            " start: 1995 end: 2005 \n"
            " changing driver numbers: 2 \n"
            " output switch: 2\n"
            " region specific regression switch: 1\n"
            " random calculation of land use history: on   - maximum age: 20\n"
            " neighborhood functions: on\n"
            " location specific addition: on, weights: 0.50 1.75 \n"
            " gridsize: 250.000000 \n\n");
}

// A main.1 as the input check reports it (with the classic capacities) and
// as a tool takes it (with the large ones): the check lists every problem
// at the line of its value, the tool throws the run's message of the first.
struct ProblemCase {
  const char* name;
  std::string text;
  std::vector<std::string> check;  // Describe of each problem, in order
  std::string tool;                // "" when the tool reads the file
  // Null when the classic capacities accept the file, and then check is empty too. A case can have
  // a field and still an empty tool, when only the large capacities accept it.
  const char* field;               // the first problem's field
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay beside
// ProblemCase; without it a failed case would be shown as raw bytes.
void PrintTo(const ProblemCase& c, std::ostream* os) { *os << c.name; }

// A valid file: two types, one factor, 3 x 4 cells, 2000 to 2002.
std::string Main_with(int line, const std::string& replacement) {
  std::vector<std::string> lines = {"2 1 1 1",   "3 4", "0.09", "0 0", "0 1", "0.5 0.5", "0 1 2",
                                    "2000 2002", "0",   "1",    "0",   "0",   "0",       "0"};
  lines[line - 1] = replacement;
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

class MainProblems : public TempDirTest, public ::testing::WithParamInterface<ProblemCase> {};

// Sends the same text down three paths: the input check, which reads it from disk, the tools'
// Main_parameters_of, and First_main_problem. The outcomes may differ, as only the tools' path
// uses the large capacities: the years 2000 to 2150 are a problem for the other two and are
// accepted there.
TEST_P(MainProblems, EachCallerGetsItsMessage) {
  const ProblemCase& c = GetParam();
  Write_file("main.1", c.text);
  MainParameters checked;
  std::vector<InputProblem> errors;
  // The return value has to agree with the list: true exactly when no problem is expected.
  EXPECT_EQ(check::Read_main_file(false, checked, errors), c.check.empty());
  std::vector<std::string> lines;
  for (const InputProblem& e : errors) lines.push_back(Describe(e));
  EXPECT_EQ(lines, c.check);

  std::string thrown;
  // thrown stays empty when the tool reads the file. An exception of an unrelated type is not
  // caught here, and GoogleTest then reports the test as failed.
  try {
    Main_parameters_of(c.text, LARGE_CAPACITIES);
  } catch (const std::runtime_error& error) {
    thrown = error.what();
  }
  EXPECT_EQ(thrown, c.tool);

  MainParameters read;
  const auto first = First_main_problem(c.text, CLASSIC_CAPACITIES, read);
  EXPECT_EQ(first.has_value(), c.field != nullptr);
  // Both conditions are needed before the optional and the pointer are used, as a failed EXPECT_EQ
  // does not stop the test.
  if (first && c.field) {
    EXPECT_STREQ(Field_name(first->place.field), c.field);
  }
}

// Follows the part of a message that names the value past the limits, such as "6 cover types".
const std::string CLASSIC_LIMITS =
    ": beyond the classic limits (108 x 128 cells, 5 types, 1 region, 12 factors); "
    "--large is needed";

INSTANTIATE_TEST_SUITE_P(
    Cases, MainProblems,
    ::testing::Values(
        ProblemCase{"Valid", Main_with(1, "2 1 1 1"), {}, "", nullptr},
        // A byte order mark that a Windows editor put first is passed, as
        // the run passes it.
        ProblemCase{"ByteOrderMark", "\xEF\xBB\xBF" + Main_with(1, "2 1 1 1"), {}, "", nullptr},
        ProblemCase{"EndsEarly",
                    "2 1 1 1\n3 4\n",
                    {"main.1: value 7 is missing"},
                    "ERROR in main.1: value 7 is missing -- Exit",
                    "cellsize"},
        ProblemCase{"Malformed",
                    Main_with(3, "0,09"),
                    {"main.1, line 3: value 7 \"0,09\" is not a number"},
                    "ERROR in main.1: value 7 \"0,09\" is not a number -- Exit",
                    "cellsize"},
        ProblemCase{"YearsPastTheClassicSpan",
                    Main_with(8, "2000 2150"),
                    {"main.1, line 8: the end year must be 0 to 100 years after the start year"},
                    "",
                    "end_year"},
        ProblemCase{"SixTypes",
                    "6 1 1 1\n3 4\n0.09\n0 0\n0 1 2 3 4 5\n1 1 1 1 1 1\n0 1 2\n2000 2002\n0\n1\n"
                    "0\n0\n0\n0\n",
                    {"main.1, line 1: 6 cover types" + CLASSIC_LIMITS},
                    "",
                    "n_cover"},
        ProblemCase{"BeyondTheLargestStudyArea",
                    Main_with(2, "50000 50000"),
                    {"main.1, line 2: 50000 x 50000 cells: beyond the largest study area"},
                    "MAXIMUM DIMENSIONS of attribute file EXCEEDED -- Exit",
                    "nrows"},
        ProblemCase{"EveryInvalidValueAtItsLine",
                    "2 1 1 1\n3 4\n0\n0 0\n1 0\n0.5 0.5\n2 1 2\n2000 2002\n1 4\n1\n0\n1 -1\n0\n0\n",
                    {"main.1, line 3: cellsize must be greater than 0",
                     "main.1, line 5: cover types must be listed as 0, 1, 2, ... in order",
                     "main.1, line 9: changing driver 4 is not a location factor number",
                     "main.1, line 7: iteration mode must be 0 or 1",
                     "main.1, line 12: maximum age must be 0 or more"},
                    "INVALID main.1: cellsize must be greater than 0 -- Exit",
                    "cellsize"},
        ProblemCase{"NoRegions",
                    Main_with(1, "2 0 1 1"),
                    {"main.1, line 1: counts and grid dimensions must be at least 1"},
                    "INVALID main.1: counts and grid dimensions must be at least 1 -- Exit",
                    "n_regions"}),
    [](const ::testing::TestParamInfo<ProblemCase>& info) { return info.param.name; });

// Keeps the run-started event.
struct StartEvents : RunEvents {
  // The parameter hides the member of the same name, so this-> is needed. The copy keeps the
  // values for the checks made after the run.
  void Run_started(const RunStart& start) override { this->start = start; }
  RunStart start;
};

using RunStartTest = TempDirTest;

// Goes through a whole run instead of the reader alone, to show that the values of main.1 reach a
// front end unchanged. Start and end year are both 2010, a span of 0 years.
TEST_F(RunStartTest, TheRunStartedEventCarriesTheMainParameters) {
  Write_file("main.1",
             "2 1 1 1\n2 3\n6.25\n100.25 -20.5\n0 1\n0.3 1\n1 10 25.5\n2010 2010\n1 0\n-2\n0\n0\n"
             "0\n0\n");
  // This grid and the next have two rows of three values, to match the 2 x 3 cells set in main.1.
  Write_file("age.0", "0 0 0\n0 0 0\n");
  Write_file("sc1gr0.fil", "1 2 3\n4 5 6\n");
  RunRequest request;
  request.demand_file = "demand.in1";
  request.region_file = "region1";
  StartEvents events;
  const RunResult result = Execute_run(request, events);
  // Stops here when the run failed, since the event may then not have come and start would hold
  // only its defaults; the log is printed to tell the reason.
  ASSERT_EQ(result.status, 0) << Read_file("log.fil");
  const MainParameters& m = events.start.main;
  EXPECT_EQ(events.start.first_year, 2010);
  EXPECT_EQ(m.n_cover, 2);
  EXPECT_EQ(m.nrows, 2);
  EXPECT_EQ(m.ncols, 3);
  EXPECT_EQ(m.cellsize, 6.25f);
  EXPECT_EQ(m.xll, 100.25f);
  EXPECT_EQ(m.yll, -20.5f);
  EXPECT_EQ(m.gridsize, 250.0f);
  EXPECT_EQ(m.Cover_types(), (std::vector<int>{0, 1}));
  EXPECT_EQ(m.staticity[0], 0.3f);
  EXPECT_EQ(m.iteration_mode, 1);
  EXPECT_EQ(m.max_avg_diff, 10.0f);
  EXPECT_EQ(m.max_ind_diff, 25.5f);
  EXPECT_EQ(m.Changing_drivers(), (std::vector<int>{0}));
  EXPECT_EQ(m.output_switch, -2);
}

}  // namespace
}  // namespace tervano::testing
