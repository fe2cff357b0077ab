// The members' drawn inputs: the normals and the coefficients' draws
// against their distribution, the files reading back to what was drawn,
// drawn demand passing the input check, and a member rerun alone by
// tervano-batch to the same bytes.
#include <gtest/gtest.h>

#include <Eigen/Cholesky>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "calibrate.h"
#include "check/check.h"
#include "child_process.h"
#include "covariance_file.h"
#include "drawn_coefficients.h"
#include "drawn_demand.h"
#include "drawn_variation.h"
#include "log_text.h"
#include "member_random.h"
#include "run/run.h"
#include "test_dir.h"
#include "variation_of.h"

namespace tervano::ensemble {
namespace {

namespace fs = std::filesystem;
using testing::Read_file;
using testing::Write_file;

TEST(MemberRandom, PortableLogAgreesWithTheLibrarys) {
  // The two values near 0.70710678 are neighbouring doubles on either side of sqrt(1/2), and 1.0 -
  // 1e-16 rounds to the largest double below 1. The tolerance is absolute while the logarithm is
  // below 1 in size and relative beyond: at 1e-300, where it is about -690.8, 2.8e-13 is allowed.
  for (const double x : {1e-300, 1e-10, 0.01, 0.25, 0.5, 0.7071067811865475, 0.7071067811865476,
                         0.9, 0.999999, 1.0 - 1e-16, 1.0, 3.0, 1e10})
    EXPECT_NEAR(Portable_log(x), std::log(x), 4e-16 * std::fmax(1, std::fabs(std::log(x)))) << x;
  EXPECT_EQ(Portable_log(1.0), 0.0);
}

// The draws of many members, one seed each as an ensemble's members have:
// the demand's uniform draw with mean 1/2 and variance 1/12, the normals
// with mean 0, variance 1 and a tail as heavy as the normal's.
TEST(MemberRandom, DrawsOfManySeedsFollowTheirDistributions) {
  // Every tolerance below is four standard errors at this n, for instance 4 / 200 = 0.02 for the
  // mean of the normals. The seeds are fixed, so a pass does not depend on chance from run to run.
  const int n = 40000;
  double sum = 0, squares = 0, uniform_sum = 0, uniform_squares = 0;
  int beyond_two = 0;
  for (int seed = 1; seed <= n; ++seed) {
    // A new generator for each seed tests the first draws across neighbouring seeds, which is what
    // an ensemble uses, and not the quality of one long stream.
    MemberRandom random(static_cast<std::uint32_t>(seed));
    const double u = random.Uniform();
    ASSERT_TRUE(u >= 0 && u < 1);
    uniform_sum += u;
    // Squares are taken about the known mean 1/2, not the sample's, so their expectation is
    // exactly 1/12.
    uniform_squares += (u - 0.5) * (u - 0.5);
    const double z = random.Normal();
    sum += z;
    squares += z * z;
    beyond_two += std::fabs(z) > 2;
  }
  EXPECT_NEAR(sum / n, 0, 4 / std::sqrt(n));
  // The square of a standard normal has variance 2, hence sqrt(2 / n) as the standard error, about
  // 0.007 here.
  EXPECT_NEAR(squares / n, 1, 4 * std::sqrt(2.0 / n));
  // A standard normal lies beyond 2 in size with probability 0.0455. The count is binomial, which
  // gives a tolerance of about 0.0042.
  EXPECT_NEAR(beyond_two / double(n), 0.0455, 4 * std::sqrt(0.0455 * 0.9545 / n));
  // The uniform's standard deviation is sqrt(1/12); that of (u - 1/2)^2
  // is sqrt(1/80 - 1/144).
  EXPECT_NEAR(uniform_sum / n, 0.5, 4 * std::sqrt(1.0 / 12 / n));
  EXPECT_NEAR(uniform_squares / n, 1.0 / 12, 4 * std::sqrt((1.0 / 80 - 1.0 / 144) / n));
}

TEST(Cholesky, AgreesWithEigensAndRefusesAMatrixThatIsNotPositiveDefinite) {
  Eigen::MatrixXd a(3, 3);
  a << 4, 1.2, -0.6, 1.2, 2, 0.3, -0.6, 0.3, 0.5;
  const Eigen::MatrixXd l = Cholesky_factor(a);
  // The lower factor with a positive diagonal is unique, so it can be compared with Eigen's entry
  // by entry.
  EXPECT_TRUE(l.isApprox(Eigen::MatrixXd(a.llt().matrixL()), 1e-14));
  EXPECT_TRUE((l * l.transpose()).isApprox(a, 1e-14));
  // Only the last pivot changes: its square was 0.5 - 0.09 - 0.14 = 0.27 and becomes about -0.73,
  // so the factorisation fails at its final step and not at once.
  a(2, 2) = -0.5;
  EXPECT_THROW(Cholesky_factor(a), std::runtime_error);
}

// Two blocks, the second with a covariance: constant and two terms.
struct Fixture {
  std::vector<RegressionBlock> blocks;
  analysis::EquationCovariance covariance;
};
// Each term is a coefficient followed by its factor. Only the equation of type 1 gets a
// covariance, so the one of type 0 shows what happens to a block without a matrix.
Fixture Two_blocks() {
  Fixture f;
  f.blocks.push_back({0, {0, -1.25, {{0.5, 0}}}});
  f.blocks.push_back({0, {1, 2.0, {{-0.75, 2}, {0.125, 3}}}});
  f.covariance.type = 1;
  // The rows and columns of the matrix follow this order: -1 stands for the constant, then come
  // factors 2 and 3 as in the second block's terms.
  f.covariance.terms = {-1, 2, 3};
  f.covariance.covariance.resize(3, 3);
  // The entries off the diagonal are not zero, so coefficients drawn independently of each other
  // would fail the covariance check of the test below.
  f.covariance.covariance << 0.09, -0.03, 0.003, -0.03, 0.04, 0.003, 0.003, 0.003, 0.0025;
  return f;
}

// The drawn coefficients of many members: their mean is the file's, their
// covariance the calibration's, the block without a matrix stays.
TEST(CoefficientDraw, MembersDrawFromTheEstimatesDistribution) {
  const Fixture f = Two_blocks();
  const CoefficientDraw draw(f.blocks, {f.covariance}, "cov.csv");
  const int n = 20000;
  Eigen::MatrixXd values(n, 3);
  for (int k = 0; k < n; ++k) {
    MemberRandom random(static_cast<std::uint32_t>(1 + k));
    // One uniform is taken before the normals, the same order of draws as in the distribution test
    // above.
    random.Uniform();
    const auto drawn = draw.Draw(random);
    // One flag per block tells whether it was drawn; the first has no covariance and must keep its
    // constant to the bit.
    ASSERT_EQ(drawn.drawn, (std::vector<bool>{false, true}));
    EXPECT_EQ(drawn.blocks[0].equation.constant, -1.25);
    const analysis::Equation& e = drawn.blocks[1].equation;
    values.row(k) << e.constant, e.terms[0].first, e.terms[1].first;
  }
  const Eigen::RowVectorXd mean = values.colwise().mean();
  const Eigen::MatrixXd centred = values.rowwise() - mean;
  const Eigen::MatrixXd covariance = centred.transpose() * centred / (n - 1);
  const Eigen::Vector3d expected_mean(2.0, -0.75, 0.125);
  for (int i = 0; i < 3; ++i) {
    const double sd = std::sqrt(f.covariance.covariance(i, i));
    // For the constant the standard deviation is 0.3, so the mean may be off by 4 * 0.3 /
    // sqrt(20000), about 0.0085.
    EXPECT_NEAR(mean[i], expected_mean[i], 4 * sd / std::sqrt(n)) << i;
    // The standard error of a sample covariance is at most sqrt(2 / n) = 1% of the product of the
    // two standard deviations, so 5% is wide enough for noise. It still tells -0.03 from 0 between
    // the constant and the first term, where 0.003 is allowed.
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(covariance(i, j), f.covariance.covariance(i, j),
                  0.05 * sd * std::sqrt(f.covariance.covariance(j, j)))
          << i << "," << j;
  }
}

class DrawnFiles : public testing::TempDirTest {};

TEST_F(DrawnFiles, DrawnRegressionReadsBackExactly) {
  const Fixture f = Two_blocks();
  const CoefficientDraw draw(f.blocks, {f.covariance}, "cov.csv");
  MemberRandom random(12345);
  const auto drawn = draw.Draw(random);
  Write_file("alloc1.reg", CoefficientDraw::Format(drawn));
  MainParameters main;
  // The blocks are for types 0 and 1, so the reader is told of two cover types.
  main.n_cover = 2;
  const auto read = Read_location_regression("alloc1.reg", main);
  ASSERT_EQ(read.size(), 2u);
  for (std::size_t b = 0; b < 2; ++b) {
    EXPECT_EQ(read[b].equation.type, drawn.blocks[b].equation.type);
    // Exact equality is meant here: the written digits must give back the same value, or a rerun
    // from the file would differ from the member's own run.
    EXPECT_EQ(read[b].equation.constant, drawn.blocks[b].equation.constant);
    EXPECT_EQ(read[b].equation.terms, drawn.blocks[b].equation.terms);
  }
  // Coefficients are drawn in single precision, as the model reads them.
  for (const auto& term : drawn.blocks[1].equation.terms)
    EXPECT_EQ(term.first, static_cast<float>(term.first));
}

TEST_F(DrawnFiles, CovarianceOfOtherTermsThanTheRegressionsIsRefused) {
  Fixture f = Two_blocks();
  // The same factors in another order are refused too, because the matrix is laid out by position
  // and its entries would go to the wrong coefficients.
  f.covariance.terms = {-1, 3, 2};
  try {
    // The mismatch is found on construction, before any member is drawn. The file name passed here
    // is the one the message gives.
    CoefficientDraw(f.blocks, {f.covariance}, "calibrate_cov.csv");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "the equation of type 1 in region 0 has the factors 2,3 in alloc1.reg, 3,2 in "
                 "calibrate_cov.csv: run tervano-calibrate again");
  }
}

// A copy of the Olinda example with its location regression calibrated
// afresh and the covariance beside it.
class OlindaVariation : public testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::copy(TERVANO_OLINDA, "study", fs::copy_options::recursive);
    // The calibration is run from inside the study folder, and the covariance is written there for
    // DrawnVariation to find. The step back up is needed because the tests name their files as
    // study/...
    fs::current_path("study");
    analysis::CalibrationSettings settings;
    settings.neighbourhood_file = "alloc2.calibrated";
    // Type 0 is constant in the scenario and separated by factor 5.
    settings.factors_of_other_types = {0, 1, 2, 3, 4};
    const auto calibration = analysis::Calibrate(settings);
    Write_file("calibrate_cov.csv", analysis::Calibration_covariance_csv(calibration));
    fs::current_path("..");
  }

  // The file starts with the last year's number, so 15 is followed by 16 rows, years 0 to 15, of
  // five types each. Numbers missing at the end are left as zeros, not reported.
  static std::vector<std::vector<double>> Demand_table(const std::string& file) {
    std::istringstream in(Read_file(file));
    int last = 0;
    in >> last;
    std::vector<std::vector<double>> table(last + 1, std::vector<double>(5));
    for (auto& year : table)
      for (double& area : year) in >> area;
    return table;
  }

  // The scenario with its change from year 0 times a factor.
  static void Write_scaled_demand(const std::string& file, double factor) {
    // Year 0 stays as it is whatever the factor. A type that goes from 100 to 120 gets 110 with
    // factor 0.5 and 130 with 1.5. Changes that cancel out over the types still do so after
    // scaling, so the total area is kept.
    const auto table = Demand_table("study/demand.in1");
    std::string text = std::to_string(table.size() - 1) + "\n";
    for (const auto& year : table) {
      for (int t = 0; t < 5; ++t)
        text += std::to_string(table[0][t] + factor * (year[t] - table[0][t])) + " ";
      text += "\n";
    }
    Write_file(file, text);
  }
};

// Names relative to the folder let two runs in different places be compared. The times are masked
// because the logs of two runs differ in them.
std::map<std::string, std::string> Files_under(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).string()] =
          testing::Mask_times(Read_file(entry.path()));
  return files;
}

// The drawn demand keeps the regions' area every year in whole cells,
// lies between the scenarios and passes the input check.
TEST_F(OlindaVariation, DrawnDemandPassesTheChecks) {
  Write_scaled_demand("study/low.in", 0.5);
  Write_scaled_demand("study/high.in", 1.5);
  VariationRequest between{
      .demand_scenarios = std::pair{std::string("low.in"), std::string("high.in")},
      .demand_change = std::nullopt,
      .demand_file = "demand.in1",
      .region_file = "region.fil"};
  VariationRequest along{.demand_scenarios = std::nullopt,
                         .demand_change = std::pair{0.25, 1.75},
                         .demand_file = "demand.in1",
                         .region_file = "region.fil"};
  for (const auto& [request, name] : {std::pair{between, "between"}, std::pair{along, "along"}}) {
    const DrawnVariation variation("study", request);
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
      RunRequest run;
      run.study_folder = "study";
      // The member is given as index, seed and folder for its files. Draw writes the files there,
      // points the run request at them and returns the record of the draws as JSON.
      const std::string draws =
          variation.Draw({0, seed, fs::path("study/out") / name / std::to_string(seed)}, run);
      // The path is relative to the study folder, not to the test's directory, because the run
      // resolves its input names from there.
      EXPECT_EQ(run.demand_file,
                std::string("out/") + name + "/" + std::to_string(seed) + "/demand.in1");
      EXPECT_NE(draws.find("\"demand\": {\"file\": \"" + run.demand_file + "\", \"draw\": "),
                std::string::npos)
          << draws;
      const auto table = Demand_table("study/" + run.demand_file);
      const auto base = Demand_table("study/demand.in1");
      for (std::size_t y = 0; y < table.size(); ++y) {
        double total = 0;
        for (int t = 0; t < 5; ++t) {
          total += table[y][t];
          // 0.81 is the area of one cell, so a demand in whole cells divides by it without a
          // remainder.
          const double cells = table[y][t] / 0.81;
          EXPECT_NEAR(cells, std::round(cells), 1e-6) << name << " year " << y;
          const double change = base[y][t] - base[0][t];
          // The bounds are those of the second request. The first stays within 0.5 to 1.5 times
          // the change, so they hold for it with room to spare. A shrinking type has a negative
          // change, which swaps the two ends, hence min and max; one cell is allowed for the
          // rounding.
          const double low = base[0][t] + 0.25 * change, high = base[0][t] + 1.75 * change;
          EXPECT_GE(table[y][t], std::min(low, high) - 0.81) << name << " year " << y;
          EXPECT_LE(table[y][t], std::max(low, high) + 0.81) << name << " year " << y;
        }
        // The study area has 10089 cells with data to share out, and rounding each type to whole
        // cells must not gain or lose one.
        EXPECT_NEAR(total, 10089 * 0.81, 1e-6) << name << " year " << y;
      }
      // Check_inputs gets names relative to the study folder, so the directory is changed around
      // the call.
      fs::current_path("study");
      const CheckReport check = Check_inputs(run.demand_file, "region.fil", false);
      fs::current_path("..");
      // The message is evaluated only when the expectation fails, so front() is not called on an
      // empty list.
      EXPECT_TRUE(check.errors.empty()) << name << ": " << Describe(check.errors.front());
    }
  }
}

// A member drawn and run as the ensemble runs it, then rerun alone by
// tervano-batch from its inputs folder: the same bytes. The same seed
// draws the same files, another seed others.
TEST_F(OlindaVariation, MemberRerunsAloneToTheSameBytes) {
  const DrawnVariation variation("study", {.coefficients = true,
                                           .demand_scenarios = std::nullopt,
                                           .demand_change = std::pair{0.5, 1.5},
                                           .demand_file = "demand.in1",
                                           .region_file = "region.fil"});
  RunRequest request;
  request.demand_file = "demand.in1";
  request.region_file = "region.fil";
  request.study_folder = "study";
  request.output_folder = "study/out/member-3";
  request.unattended = true;
  request.threads = 1;
  // This has to be the seed given to Draw below and to the rerun: the files hold the drawn inputs,
  // while the run's own random numbers come from the seed.
  request.seed = 4;
  const std::string draws = variation.Draw({3, 4, "study/out/member-3/inputs"}, request);
  // Draw has replaced the file names in the request, so the run below reads the member's inputs
  // and not the study's.
  EXPECT_EQ(request.regression_file, "out/member-3/inputs/alloc1.reg");
  EXPECT_EQ(request.demand_file, "out/member-3/inputs/demand.in1");
  // Searching backwards from position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(draws.rfind("{\"coefficients\": {\"file\": \"out/member-3/inputs/alloc1.reg\", "
                        "\"equations\": [{\"region\": 0, \"type\": 0, \"constant\": ",
                        0),
            0u)
      << draws;
  RunEvents silent;
  ASSERT_EQ(tervano::Run(request, silent).Execute().status, 0);

  // With -C the program works inside study, so ../rerun lands beside it, where the comparison
  // looks.
  const testing::ProgramEnd rerun = testing::Run_program(
      {TERVANO_BATCH_PROGRAM,
       {"-C", "study", "--seed", "4", "--regression", "out/member-3/inputs/alloc1.reg", "--out",
        "../rerun", "out/member-3/inputs/demand.in1", "region.fil"}},
      300);
  ASSERT_EQ(rerun.status, 0) << rerun.err;
  auto member = Files_under("study/out/member-3");
  // The inputs were written by the draw, not by the run, so the rerun's folder has no such files.
  for (const char* input : {"inputs/alloc1.reg", "inputs/demand.in1"}) member.erase(input);
  EXPECT_TRUE(member == Files_under("rerun"));

  RunRequest again, other;
  again.study_folder = other.study_folder = "study";
  std::string drawn_again = variation.Draw({3, 4, "study/again"}, again);
  // The two records may differ only in the folder of the files. Each "again/ with its opening
  // quote, 7 characters, is replaced; the new text does not contain it, so the loop ends.
  for (std::size_t at; (at = drawn_again.find("\"again/")) != std::string::npos;)
    drawn_again.replace(at, 7, "\"out/member-3/inputs/");
  EXPECT_EQ(drawn_again, draws);
  EXPECT_TRUE(Files_under("study/again") == Files_under("study/out/member-3/inputs"));
  EXPECT_NE(variation.Draw({4, 5, "study/other"}, other), draws);
  EXPECT_NE(Read_file("study/other/alloc1.reg"), Read_file("study/again/alloc1.reg"));
}

// tervano-ensemble draws each member's inputs, records the draws in the
// manifest with the files' names, and a member reruns alone from them.
TEST_F(OlindaVariation, EnsembleRecordsEachMembersDrawsForItsRerun) {
  Write_scaled_demand("study/low.in", 0.5);
  Write_scaled_demand("study/high.in", 1.5);
  const testing::ProgramEnd ensemble = testing::Run_program(
      {TERVANO_ENSEMBLE,
       {"-C", "study", "-n", "2", "--vary", "seed,coefficients,demand", "--demand-range", "low.in",
        "high.in", "-o", "ens", "demand.in1", "region.fil"}},
      300);
  ASSERT_EQ(ensemble.status, 0) << ensemble.err;
  const std::string manifest = Read_file("study/ens/manifest.json");
  EXPECT_NE(manifest.find("\"demand_scenarios\": [\"low.in\", \"high.in\"]"), std::string::npos)
      << manifest;
  for (const char* member : {"member-0", "member-1"}) {
    const std::string inputs = std::string("ens/") + member + "/inputs/";
    // Inside the draws there is no blank after a colon, because the manifest stores them in its
    // compact form; the options checked above are written with blanks.
    EXPECT_NE(manifest.find("\"file\":\"" + inputs + "alloc1.reg\""), std::string::npos)
        << manifest;
    EXPECT_NE(manifest.find("\"between\":[\"low.in\",\"high.in\"],\"draw\":"), std::string::npos);
    EXPECT_NE(manifest.find("\"file\":\"" + inputs + "demand.in1\""), std::string::npos);
  }
  EXPECT_NE(Read_file("study/ens/member-0/inputs/alloc1.reg"),
            Read_file("study/ens/member-1/inputs/alloc1.reg"));

  // No seed was given to the ensemble, so its members start at seed 1 and member 1 has seed 2.
  const testing::ProgramEnd rerun = testing::Run_program(
      {TERVANO_BATCH_PROGRAM,
       {"-C", "study", "--seed", "2", "--regression", "ens/member-1/inputs/alloc1.reg", "--out",
        "../rerun", "ens/member-1/inputs/demand.in1", "region.fil"}},
      300);
  ASSERT_EQ(rerun.status, 0) << rerun.err;
  auto member = Files_under("study/ens/member-1");
  for (const char* input : {"inputs/alloc1.reg", "inputs/demand.in1"}) member.erase(input);
  EXPECT_TRUE(member == Files_under("rerun"));
}

struct Refusal {
  const char* name;
  EnsembleOptions options;
  const char* reason;
};

TEST_F(OlindaVariation, OptionsThatDoNotFitTogetherAreRefused) {
  std::string shorter = Read_file("study/demand.in1");
  // The leading 15 becomes 14, then the last row is cut: the search starts before the final
  // newline and finds the one that ends the row before. The file must end in a newline for this to
  // work.
  shorter.replace(0, 2, "14");
  shorter = shorter.substr(0, shorter.rfind('\n', shorter.size() - 2) + 1);
  Write_file("study/short.in", shorter);
  // One more row with a last year of 16: a valid scenario that only disagrees with demand.in1 in
  // its length.
  Write_file("study/longer.in", Read_file("study/demand.in1").replace(0, 2, "16") +
                                    "146.61 4529.79 1556.55 1412.52 526.61\n");
  EnsembleOptions base;
  base.demand_file = "demand.in1";
  base.region_file = "region.fil";
  base.vary = {"seed", "demand"};
  // Each case changes its own copy of the base options, so no case sees the changes of another.
  const auto with = [&](auto change) {
    EnsembleOptions options = base;
    change(options);
    return options;
  };
  // short.in and demand.in1 also cover different years, yet the message expected is that short.in
  // ends too early: each scenario is held against the run's years before the two are compared.
  // longer.in passes that first check, since 16 reaches beyond 15.
  const std::vector<Refusal> refusals = {
      {"demand without a range", base,
       "--vary demand draws between --demand-range LOW HIGH or within --demand-spread R: give one "
       "of them"},
      {"range without demand", with([](EnsembleOptions& o) {
         o.vary = {"seed"};
         o.demand_spread = 0.1;
       }),
       "--demand-range and --demand-spread draw the demand: add demand to --vary"},
      {"scenarios of other years", with([](EnsembleOptions& o) {
         o.demand_scenarios = {"demand.in1", "longer.in"};
       }),
       "the low and the high scenario cover different years (15 and 16)"},
      {"scenario too short", with([](EnsembleOptions& o) {
         o.demand_scenarios = {"short.in", "demand.in1"};
       }),
       "study/short.in: the scenario ends with year 14, the run needs years up to 15 (2015)"},
  };
  for (const Refusal& refusal : refusals) {
    try {
      Variation_of(refusal.options, "study");
      ADD_FAILURE() << refusal.name;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), refusal.reason) << refusal.name;
    }
  }
  // Varying the seed alone is not an error: it gives the variation that draws no inputs.
  EXPECT_NE(dynamic_cast<NoVariation*>(
                Variation_of(with([](EnsembleOptions& o) { o.vary = {"seed"}; }), "study").get()),
            nullptr);
}

TEST_F(OlindaVariation, MissingCovarianceFileSaysToCalibrate) {
  // SetUp has written this file, so removing it leaves a study folder that is complete but for the
  // covariance.
  fs::remove("study/calibrate_cov.csv");
  try {
    // The refusal comes from the constructor, so an ensemble learns of the missing file before its
    // first member is drawn.
    DrawnVariation("study", {.coefficients = true,
                             .demand_scenarios = std::nullopt,
                             .demand_change = std::nullopt,
                             .demand_file = "demand.in1",
                             .region_file = "region.fil"});
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "--vary coefficients draws from the estimates' covariance, and the study "
                 "folder has no calibrate_cov.csv: run tervano-calibrate there first");
  }
}

}  // namespace
}  // namespace tervano::ensemble
