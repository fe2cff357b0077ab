// The covariance file of the calibration: it reads back to the same
// doubles, holds only the equations with finite estimates, and a damaged
// file is refused at its line.
#include "covariance_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "test_dir.h"

namespace tervano::analysis {
namespace {

// Builds a converged fit by hand, without running one. The constant comes first, then the columns
// in the order given, so covariance needs one row and column more than columns has entries: {4, 0}
// goes with a 3 by 3 matrix.
TypeCalibration Fitted(int type, Equation_kind kind, std::vector<int> columns,
                       Eigen::MatrixXd covariance) {
  TypeCalibration c;
  c.type = type;
  c.kind = kind;
  c.fitted = true;
  c.fit.converged = true;
  c.fit.coefficients.push_back({});
  for (const int column : columns) c.fit.coefficients.push_back({column});
  c.fit.covariance = std::move(covariance);
  return c;
}

class CovarianceFile : public testing::TempDirTest {};

TEST_F(CovarianceFile, ReadsBackTheSameDoublesOfTheConvergedFits) {
  Eigen::MatrixXd location(3, 3);
  // Values such as 1/3 have no short decimal form, so they come back equal only if enough digits
  // are written.
  location << 0.1, 1.0 / 3, -2e-17, 1.0 / 3, 7.123456789012345e-5, 0.2, -2e-17, 0.2, 5;
  Eigen::MatrixXd neighbourhood(2, 2);
  neighbourhood << 2, -0.5, -0.5, 1.0 / 7;
  Calibration calibration;
  calibration.equations.push_back(Fitted(1, Equation_kind::location, {4, 0}, location));
  // Marked as separated by column 0, this fit must not reach the file, although it is set as
  // converged and has a full matrix.
  TypeCalibration separated = Fitted(2, Equation_kind::location, {0}, neighbourhood);
  separated.separating_factor = 0;
  calibration.equations.push_back(separated);
  calibration.equations.push_back(Fitted(1, Equation_kind::neighbourhood, {1}, neighbourhood));
  // Only a constant is added here, with neither fitted, converged nor a covariance set, so this
  // one must be left out as well.
  TypeCalibration constant_alone;
  constant_alone.fit.coefficients.push_back({});
  calibration.equations.push_back(constant_alone);

  const std::string text = Calibration_covariance_csv(calibration);
  // The inner find ends the header and the outer one the first entry, so the comparison covers
  // exactly two lines. 0.1 shows 17 significant digits, enough to restore any double.
  EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
            "equation,region,type,row_factor,column_factor,covariance\n"
            "location,0,1,constant,constant,0.10000000000000001\n");
  std::ofstream("cov.csv") << text;
  const auto read = Read_covariance_csv("cov.csv");
  // Four equations went in; the first and the third remain, in that order.
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].kind, Equation_kind::location);
  EXPECT_EQ(read[0].type, 1);
  // The constant reads back as term -1, ahead of the columns, which keep the fit's order and are
  // not sorted.
  EXPECT_EQ(read[0].terms, (std::vector<int>{-1, 4, 0}));
  // Compared without a tolerance, so a single lost digit fails the test.
  EXPECT_EQ(read[0].covariance, location);
  EXPECT_EQ(read[1].kind, Equation_kind::neighbourhood);
  EXPECT_EQ(read[1].terms, (std::vector<int>{-1, 1}));
  EXPECT_EQ(read[1].covariance, neighbourhood);
}

struct Damage {
  const char* name;
  const char* body;  // after the header
  const char* message;
};

class DamagedCovarianceFile : public testing::TempDirTest,
                              public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedCovarianceFile, IsRefusedAtItsLine) {
  std::ofstream("cov.csv") << COVARIANCE_HEADER << GetParam().body;
  try {
    Read_covariance_csv("cov.csv");
    // FAIL returns from the test instead of throwing, so the catch below does not see it.
    FAIL() << "read";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedCovarianceFile,
    ::testing::Values(
        Damage{"short_matrix",
               "location,0,1,constant,constant,1\nlocation,0,1,constant,0,0\n"
               "location,0,1,0,constant,0\n",
               "cov.csv, line 2: the matrix of this equation holds 3 entries, not 4 for its 2 "
               "terms"},
        Damage{"terms_out_of_order",
               "location,0,1,constant,constant,1\nlocation,0,1,constant,0,0\n"
               "location,0,1,0,0,1\nlocation,0,1,0,constant,0\n",
               "cov.csv, line 4: expected the entry of the terms in the order of the matrix's "
               "first row"},
        Damage{"no_constant", "location,0,1,0,0,1\n",
               "cov.csv, line 2: a matrix starts with the constant"},
        Damage{"not_a_number", "location,0,1,constant,constant,nan\n",
               "cov.csv, line 2: covariance 'nan' is not a finite number"},
        Damage{"unknown_equation", "local,0,1,constant,constant,1\n",
               "cov.csv, line 2: equation 'local' is neither location nor neighbourhood"},
        Damage{"missing_field", "location,0,1,constant,1\n",
               "cov.csv, line 2: expected 6 fields, found 5"},
        Damage{"equation_twice",
               "location,0,1,constant,constant,1\nlocation,0,2,constant,constant,1\n"
               "location,0,1,constant,constant,1\n",
               "cov.csv, line 4: this equation's matrix came before"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CovarianceFile, WithoutItsHeaderIsRefused) {
  std::ofstream("calibrate.json") << "{}\n";
  try {
    Read_covariance_csv("calibrate.json");
    FAIL() << "read";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "calibrate.json is no covariance file of tervano-calibrate: its first line is "
                 "not 'equation,region,type,row_factor,column_factor,covariance'");
  }
  // A file that does not exist throws the same type; its wording is not checked here.
  EXPECT_THROW(Read_covariance_csv("absent.csv"), std::runtime_error);
}

}  // namespace
}  // namespace tervano::analysis
