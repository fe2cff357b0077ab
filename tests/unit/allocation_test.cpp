/*
 * Runs Allocate over maps of one row and checks which of three cover types each cell gets, or that
 * the run ends with status 1 and the right log text when no type can take a cell. A case brings
 * its cells and a function that changes the base rules; Set_up_pass writes both into the run's
 * state, Allocate works on that state, and the tests read the outcome back from alloc_map or from
 * the log file. Set_up_pass has to come before each Allocate, because it also resets the
 * allocation grids to the marker.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "recording_events.h"
#include "state/state.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

constexpr int KEEPS = -1;  // the cell's allocation grids keep their content
// Differs from 0 and 1, the values expected after a pass, so a skipped cell cannot be mistaken for
// one that was set.
constexpr int MARKER = 7;  // what the allocation grids hold before the pass
// Doubles as an entry of the conversion matrix: a 3 there points at grids[3], the last of the four
// slots that Set_up_pass declares.
constexpr int MASK_SLOT = 3;

// Braces fill the fields in this order, so {{0.2f, 0.9f, 0}, 0, 0, 3} is a cell of type 0 in
// region 0 with age 3 and the default mask of 1.
struct Cell {
  float prob[3];
  int cover = 0;
  // Goes into region_map, so it may also hold a special code: a type 1 cell with PROTECTED_BASE
  // stays type 1 although type 0 has 0.9, while PROTECTED_LIMIT or NODATA leaves its grids
  // untouched.
  int region = 0;
  int age = 0;
  float mask = 1;
};

struct AllocCase {
  const char* name;
  std::function<void(ModelState&)> rules;  // changes to the base rules
  std::vector<Cell> cells;                 // one row
  std::vector<int> expected;               // allocated position per cell, or KEEPS
};

// Google Test finds this overload through the argument's namespace and prints the name instead of
// the object's bytes.
void PrintTo(const AllocCase& c, std::ostream* os) { *os << c.name; }

// Base rules: three types, every conversion allowed, staticity 2 (no
// bonus), iteration variables 0 (totals equal probabilities), every demand
// rising.
void Set_up_pass(RunContext& run, const AllocCase& c) {
  ModelState& state = run.state;
  // The dimensions go in before Make_mat, and the tables and maps are filled only after it; keep
  // that order when adding a field.
  state.n_cover = 3;
  state.n_regions = 1;
  state.n_total_factors = MASK_SLOT + 1;
  state.nrows = 1;
  state.ncols = static_cast<int>(c.cells.size());
  Make_mat(run.state, run.log);
  for (int k = 0; k < 3; ++k) {
    // Code and position are the same number here, so a case can use one value for the cover and
    // the expected position.
    state.cover_codes[k] = k;
    state.staticity[k] = 2;
    state.demand_direction[0][k] = 1;
    // The row is the type a cell has now, the column the type it might become; allow[0][1] rules
    // the step from 0 to 1.
    for (int j = 0; j < 3; ++j) state.allow[k][j] = 1;
  }
  for (int col = 0; col < state.ncols; ++col) {
    const Cell& cell = c.cells[col];
    state.region_map[0][col] = cell.region;
    state.cover_map[0][col] = cell.cover;
    state.age_map[0][col] = cell.age;
    state.grids[MASK_SLOT][0][col] = cell.mask;
    for (int k = 0; k < 3; ++k) {
      state.prob_map[k][0][col] = cell.prob[k];
      state.alloc_map[k][0][col] = MARKER;
    }
  }
  // Applied last, so that a case overrides the base values. The test is needed because calling an
  // empty std::function throws.
  if (c.rules) c.rules(state);
}

// WithParamInterface rather than TestWithParam, since TempDirTest already is a test fixture and a
// second ::testing::Test base would clash.
class AllocationTest : public TempDirTest, public ::testing::WithParamInterface<AllocCase> {};

TEST_P(AllocationTest, AllocatesEveryCellByTheRules) {
  const AllocCase& c = GetParam();
  Set_up_pass(run_, c);
  Allocate(run_.state, run_.log);
  for (int col = 0; col < state.ncols; ++col) {
    for (int k = 0; k < 3; ++k) {
      // An allocated cell must hold 1 in the grid of its type and 0 in the other two, so a cell
      // given to two types fails as well.
      const int want = c.expected[col] == KEEPS ? MARKER : (c.expected[col] == k ? 1 : 0);
      EXPECT_EQ(state.alloc_map[k][0][col], want) << "cell " << col << ", type " << k;
    }
  }
}

// A type 0 cell that type 1 wins on totals, 0.9 against 0.2; an expected 0 therefore shows that
// some rule held it back.
const Cell STAYS_OR_GOES_TO_1 = {{0.2f, 0.9f, 0}};

INSTANTIATE_TEST_SUITE_P(
    Rules, AllocationTest,
    ::testing::Values(AllocCase{"HighestTotalWins", {}, {{{0.2f, 0.6f, 0.4f}}}, {1}},
                      AllocCase{"IterationVariableIsSubtracted",
                                [](ModelState& state) { state.iter[0][1] = 0.3f; },
                                {{{0.2f, 0.6f, 0.4f}}},
                                {2}},
                      AllocCase{"StaticityBelowOneIsAddedToStaying",
                                [](ModelState& state) { state.staticity[0] = 0.5f; },
                                {{{0.2f, 0.6f, 0}}, {{0.2f, 0.75f, 0}}, {{0.3f, 0.2f, 0}, 1}},
                                {0, 1, 0}},
                      AllocCase{"StaticityOneKeepsTypeWhileDemandRises",
                                [](ModelState& state) { state.staticity[0] = 1; },
                                {STAYS_OR_GOES_TO_1},
                                {0}},
                      AllocCase{"StaticityOneKeepsTypeWhileDemandHolds",
                                [](ModelState& state) {
                                  // A demand that stands still counts like a rising one: only a
                                  // falling demand releases cells of a type with staticity 1.
                                  state.staticity[0] = 1;
                                  state.demand_direction[0][0] = 0;
                                },
                                {STAYS_OR_GOES_TO_1},
                                {0}},
                      AllocCase{"StaticityOneWithFallingDemandCompetesAndTakesNoCells",
                                [](ModelState& state) {
                                  // With falling demand the type competes for its own cells,
                                  // losing 0.5 to 0.6 and winning 0.7 against 0.6, but gains none:
                                  // the third cell stays type 1 although type 0 leads with 0.9.
                                  state.staticity[0] = 1;
                                  state.demand_direction[0][0] = -1;
                                },
                                {{{0.5f, 0.6f, 0}}, {{0.7f, 0.6f, 0}}, {{0.9f, 0.2f, 0.1f}, 1}},
                                {1, 0, 1}},
                      AllocCase{"StaticityOneKeepsTypeWhenNoCandidateIsAdmitted",
                                [](ModelState& state) {
                                  // The whole row is barred, staying included, yet the cell is
                                  // kept; with the base staticity of 2 the same row ends the run,
                                  // as NothingAdmitted shows.
                                  state.staticity[0] = 1;
                                  for (int k = 0; k < 3; ++k) state.allow[0][k] = 0;
                                },
                                {STAYS_OR_GOES_TO_1},
                                {0}},
                      AllocCase{"TiesGoToTheLowestPosition",
                                {},
                                {{{0.4f, 0.4f, 0.4f}, 2}, {{0.1f, 0.4f, 0.4f}}},
                                {0, 1}},
                      AllocCase{"ConversionZeroBarsTheType",
                                [](ModelState& state) { state.allow[0][1] = 0; },
                                {{{0.2f, 0.9f, 0.5f}}},
                                {2}},
                      AllocCase{"DiagonalZeroForcesTheCellOut",
                                [](ModelState& state) { state.allow[0][0] = 0; },
                                {{{0.9f, 0.2f, 0.1f}}},
                                {1}},
                      AllocCase{"MinimumAge",
                                [](ModelState& state) { state.allow[0][1] = 105; },
                                {{{0.2f, 0.9f, 0}, 0, 0, 3}, {{0.2f, 0.9f, 0}, 0, 0, 4}},
                                {0, 1}},
                      AllocCase{"MaximumAge",
                                [](ModelState& state) { state.allow[0][1] = -105; },
                                {{{0.2f, 0.9f, 0}, 0, 0, 4}, {{0.2f, 0.9f, 0}, 0, 0, 5}},
                                {1, 0}},
                      AllocCase{"MinimumAgeZero",
                                [](ModelState& state) { state.allow[0][1] = 101; },
                                {STAYS_OR_GOES_TO_1},
                                {1}},
                      AllocCase{"ValuesWithoutRestriction",
                                [](ModelState& state) {
                                  // None of these values sets an age bound or names a mask, so
                                  // even cells of age 1000 go to the type with 0.9.
                                  state.allow[0][1] = 100;
                                  state.allow[1][2] = -50;
                                  state.allow[2][0] = -100;
                                },
                                {{{0.2f, 0.9f, 0}, 0, 0, 1000},
                                 {{0, 0.2f, 0.9f}, 1, 0, 1000},
                                 {{0.9f, 0, 0.2f}, 2, 0, 1000}},
                                {1, 2, 0}},
                      AllocCase{"MaskSlot",
                                [](ModelState& state) { state.allow[0][1] = MASK_SLOT; },
                                {{{0.2f, 0.9f, 0}, 0, 0, 0, 0}, {{0.2f, 0.9f, 0}, 0, 0, 0, 0.5f}},
                                {0, 1}},
                      AllocCase{"YearWithoutDemandChangeKeepsEveryType",
                                [](ModelState& state) { state.n_unchanged[0] = 3; },
                                {STAYS_OR_GOES_TO_1, {{0.9f, 0, 0}, 2}},
                                {0, 2}},
                      AllocCase{"ProtectedCellsKeepTheirTypeOtherCodesAreUntouched",
                                {},
                                {{{0.9f, 0, 0}, 1, PROTECTED_BASE},
                                 {{0.9f, 0, 0}, 2, PROTECTED_LIMIT - 1},
                                 {{0.9f, 0, 0}, 2, PROTECTED_LIMIT},
                                 {{0.9f, 0, 0}, 2, NODATA},
                                 {{0.9f, 0, 0}, 2, NODATA - 1}},
                                {1, 2, KEEPS, KEEPS, KEEPS}}),
    [](const ::testing::TestParamInfo<AllocCase>& info) { return std::string(info.param.name); });

// Needs no expected positions: the cases share one type 0 cell, one exit status and one log text.
struct FailCase {
  const char* name;
  std::function<void(ModelState&)> rules;
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class AllocationFailureTest : public TempDirTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(AllocationFailureTest, CellWithoutAdmittedTypeEndsTheRun) {
  // Staying is worth 0 and the other two types 0.5 each, so under the base rules the cell would
  // find a type; what ends the run is the case's rules.
  Set_up_pass(run_, {"", GetParam().rules, {{{0, 0.5f, 0.5f}}}, {}});
  run_.log.Open("log.fil", ".");
  EXPECT_EQ(Exit_status_of([&] { Allocate(run_.state, run_.log); }), 1);
  EXPECT_EQ(Read_file("log.fil"), "\n too many constraints defined  \n");
}

// Includes allow[0][0], so the cell may not even stay as it is.
void Bar_all_conversions_of_type_0(ModelState& state) {
  for (int k = 0; k < 3; ++k) state.allow[0][k] = 0;
}

INSTANTIATE_TEST_SUITE_P(
    Constraints, AllocationFailureTest,
    ::testing::Values(FailCase{"NothingAdmitted", Bar_all_conversions_of_type_0},
                      FailCase{"NothingAdmittedInYearWithoutDemandChange",
                               [](ModelState& state) {
                                 // A year in which all three demands are unchanged keeps types
                                 // only where staying is allowed, so the barred diagonal still
                                 // ends the run.
                                 Bar_all_conversions_of_type_0(state);
                                 state.n_unchanged[0] = 3;
                               }},
                      FailCase{"OnlyATotalOfMinusThree",
                               [](ModelState& state) {
                                 // Staying is the one conversion left, and its total of exactly -3
                                 // does not count as a candidate.
                                 state.allow[0][1] = state.allow[0][2] = 0;
                                 state.iter[0][0] = 3;  // 0 - 3 = -3
                               }},
                      FailCase{"OtherTypesFallingWithStaticityOne",
                               [](ModelState& state) {
                                 // Types 1 and 2 are still allowed by the matrix, but falling
                                 // demand with staticity 1 stops them from taking cells, and the
                                 // cell may not stay either.
                                 state.allow[0][0] = 0;
                                 for (int k = 1; k < 3; ++k) {
                                   state.staticity[k] = 1;
                                   state.demand_direction[0][k] = -1;
                                 }
                               }}),
    [](const ::testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });

// A cell that no type takes because the probabilities are no probabilities
// (huge neighbourhood weights make them not a number, or far below 0) is
// told as such, at the second cell, not as "too many constraints".
TEST_F(TempDirTest, ProbabilityThatIsNoProbabilityIsNamed) {
  // Every comparison with NaN is false, so such a total can never come out as the highest.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float prob[3];
    // Decides whether the message ends with the hint about neighmat.txt.
    int neigh_switch;
    const char* log;
  } cases[] = {
      {{nan, nan, nan},
       0,
       "\n ERROR: the probability of land use 0 at row 0, column 1 is nan -- Exit\n"},
      {{-1e30f, nan, nan},
       1,
       "\n ERROR: the probability of land use 0 at row 0, column 1 is -1e+30: check the weights "
       "in neighmat.txt -- Exit\n"},
  };
  for (const auto& c : cases) {
    // The first cell is an ordinary one, so the column 1 in the message shows that the faulty cell
    // itself is named. The elements are listed singly because an array cannot initialise an array
    // member.
    Set_up_pass(run_, {"", {}, {{{0.5f, 0.5f, 0.5f}}, {{c.prob[0], c.prob[1], c.prob[2]}}}, {}});
    state.neigh_switch = c.neigh_switch;
    run_.log.Open("log.fil", ".");
    EXPECT_EQ(Exit_status_of([&] { Allocate(run_.state, run_.log); }), 1);
    EXPECT_EQ(Read_file("log.fil"), c.log);
    // Set_up_pass leaves this switch alone, so without the reset the next round would call
    // Make_mat with the value of this one.
    state.neigh_switch = 0;
  }
}

}  // namespace
}  // namespace tervano::testing
