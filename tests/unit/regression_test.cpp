/*
 * These tests write a small regression file, have the reader fill the model state from it, then
 * compare both the log text and the stored tables with worked values. The location test reads
 * twice on one state, so its second half depends on what year 1 left there. The neighbourhood test
 * reads one unchanged file in two years and expects the same result from both.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/input.h"
#include "reader_fixture.h"

namespace tervano::testing {
namespace {

using RegressionTest = ReaderTest;

// Only the first n entries are compared, so n is the term count of the type; it must not exceed
// the table's size.
std::vector<int> Factors(const std::vector<int>& table, int n) {
  return std::vector<int>(table.begin(), table.begin() + n);
}
std::vector<float> Coefs(const std::vector<float>& table, int n) {
  return std::vector<float>(table.begin(), table.begin() + n);
}

TEST_F(RegressionTest, ConstantsOfTheFirstYearHoldWhileTermsFollowTheFile) {
  state.n_cover = 5;
  // A block is type, constant, term count, then pairs of coefficient and factor: "3 -3.5 2 0.5 0
  // 1.25 4" gives type 3 the factors 0 and 4 with coefficients 0.5 and 1.25.
  state.n_total_factors = 5;
  // Blocks in any order of types; the terms of type 4 spread over lines.
  Write_file("alloc1.reg",
             "3 -3.5 2 0.5 0 1.25 4\n"
             "0 1.123456789012 0\n"
             "1 -0.25 1 2 1\n"
             "2 4 1 -1 2\n"
             "4 0.000001 3 1 0\n 2 1\n 3 2\n");
  state.year = 1;
  Read_regression(run_);
  EXPECT_EQ(Log_text(),
            "\n regression parameters: \n"
            "loc:  3  -3.500000  2 \n"
            "loc:  0  1.123457  0 \n"
            "loc:  1  -0.250000  1 \n"
            "loc:  2  4.000000  1 \n"
            "loc:  4  0.000001  3 \n");
  // The log rounds to six decimals, so only this exact comparison would reveal a constant narrowed
  // to float.
  EXPECT_EQ(state.loc_const[0][0], 1.123456789012);  // read as a double
  EXPECT_EQ(state.loc_const[0][3], -3.5);
  EXPECT_EQ(state.loc_nterms[0][3], 2);
  EXPECT_EQ(Factors(state.loc_factor[0][3], 2), (std::vector<int>{0, 4}));
  EXPECT_EQ(Coefs(state.loc_coef[0][3], 2), (std::vector<float>{0.5f, 1.25f}));
  EXPECT_EQ(Factors(state.loc_factor[0][4], 3), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Coefs(state.loc_coef[0][4], 3), (std::vector<float>{1, 2, 3}));

  // Year 2: new constants are read and dropped, new terms are taken.
  Write_file("alloc1.reg",
             "0 7 0\n"
             "1 7 0\n"
             "2 7 0\n"
             "3 99.5 1 0.75 3\n"
             "4 7 0\n");
  // The log grows across reads; its length here marks where year 2's lines begin.
  const std::size_t year_1_log = Log_text().size();
  state.year = 2;
  Read_regression(run_);
  // Each line pairs the constant kept from year 1 with the new term count: type 3 shows -3.5, not
  // 99.5, and 1 term instead of 2.
  EXPECT_EQ(Log_text().substr(year_1_log),
            "\n regression parameters: \n"
            "loc:  0  1.123457  0 \n"
            "loc:  1  -0.250000  0 \n"
            "loc:  2  4.000000  0 \n"
            "loc:  3  -3.500000  1 \n"
            "loc:  4  0.000001  0 \n");
  EXPECT_EQ(state.loc_const[0][3], -3.5);
  EXPECT_EQ(state.loc_nterms[0][3], 1);
  EXPECT_EQ(state.loc_factor[0][3][0], 3);
  EXPECT_EQ(state.loc_coef[0][3][0], 0.75f);
}

TEST_F(RegressionTest, NeighbourhoodTermsNameSlotsBehindTheFactorsEveryYear) {
  state.n_cover = 2;
  // With 6 factors in slots 0 to 5, the file's type 1 lands in slot 6 + 1 = 7 and type 0 in slot
  // 6.
  state.n_total_factors = 6;
  state.neigh_switch = 1;
  Write_file("alloc2.reg", "1 0.5 2 0.1 1 0.2 0\n0 -1 1 3.5 1\n");
  const std::string year_log =
      "\n regression parameters neighborhood functions: \n"
      "nbh:  1  0.500000  2  \n"
      "nbh:  0  -1.000000  1  \n";
  // The second pass catches an offset applied only in year 1, or added again to a stored slot (7 +
  // 6 = 13).
  for (int year = 1; year <= 2; ++year) {
    state.year = year;
    Read_neigh_regression(run_);
    EXPECT_EQ(Factors(state.nbh_factor[0][1], 2), (std::vector<int>{7, 6})) << "year " << year;
    EXPECT_EQ(Factors(state.nbh_factor[0][0], 1), (std::vector<int>{7})) << "year " << year;
  }
  EXPECT_EQ(Log_text(), year_log + year_log);
  EXPECT_EQ(state.nbh_const[0][1], 0.5);
  EXPECT_EQ(Coefs(state.nbh_coef[0][1], 2), (std::vector<float>{0.1f, 0.2f}));
  // Reading neighbourhood terms must leave the location term counts untouched.
  EXPECT_EQ(state.loc_nterms[0][1], 0);
}

}  // namespace
}  // namespace tervano::testing
