// The three tools around a run, started as a user starts them: on the
// Olinda example, on small study areas made for a case, and with the
// mistakes a user makes.
#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "test_dir.h"

namespace tervano::testing {
namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

class ToolsTest : public TempDirTest {
 protected:
  static Outcome Run(const std::string& program, const std::string& arguments) {
    const std::string command = std::string(program) + " " + arguments + " > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read_file("out.txt"),
                    Read_file("err.txt")};
    std::filesystem::remove("out.txt");
    std::filesystem::remove("err.txt");
    return outcome;
  }

  static void Copy_olinda(const std::string& to) {
    std::filesystem::copy(TERVANO_OLINDA, to, std::filesystem::copy_options::recursive);
  }

  static std::vector<std::vector<double>> Numbers_by_line(const std::string& text) {
    std::vector<std::vector<double>> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream values(line);
      std::vector<double> numbers;
      double v = 0;
      while (values >> v) numbers.push_back(v);
      lines.push_back(numbers);
    }
    return lines;
  }
};

// The walk: calibrate the example's initial map, run with the new
// coefficients (every year converges), make a demand scenario from two
// maps, validate the simulated year 15 against another map.
TEST_F(ToolsTest, OlindaCalibrateRunDemandValidate) {
  Copy_olinda("run");
  const Outcome calibrate = Run(TERVANO_CALIBRATE, "-C run");
  ASSERT_EQ(calibrate.status, 0) << calibrate.err;
  EXPECT_NE(calibrate.out.find("ROC AUC"), std::string::npos);
  EXPECT_NE(calibrate.out.find("Location regression of type 1 in region 0"), std::string::npos);
  for (const char* file : {"alloc1.reg", "alloc2.reg", "calibrate.csv", "calibrate.json",
                           "calibrate_roc.csv", "calibrate_toc.csv"})
    EXPECT_TRUE(File_exists("run/" + std::string(file))) << file;
  // Six factors per type, five types: 5 x (1 + 6) lines.
  EXPECT_EQ(Numbers_by_line(Read_file("run/alloc1.reg")).size(), 35u);

  ASSERT_EQ(Run(TERVANO_BATCH, "--prob-only -C run demand.in1 region.fil").status, 0);
  const Outcome run = Run(TERVANO_BATCH, "-C run demand.in1 region.fil");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(File_exists("run/cov_all.15"));

  const Outcome demand =
      Run(TERVANO_DEMAND, "-C run -map 2000 cov_all.0 -map 2015 cov_all.15 -markov demand.in2");
  ASSERT_EQ(demand.status, 0) << demand.err;
  const auto lines = Numbers_by_line(Read_file("run/demand.in2"));
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[0], std::vector<double>{15});
  for (std::size_t y = 1; y < lines.size(); ++y) {
    double sum = 0;
    for (const double a : lines[y]) {
      EXPECT_GE(a, 0);
      sum += a;
    }
    EXPECT_NEAR(sum, 10089 * 0.81, 1e-3) << y;  // the study area, protected cells included
  }

  const Outcome missing =
      Run(TERVANO_VALIDATE, "-C run -initial cov_all.0 -prob prob1_9.1 cov_all.15 cov_all.14");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "tervano-validate: no file prob1_9.1: check the name\n");
  const Outcome compared =
      Run(TERVANO_VALIDATE, "-C run -initial cov_all.0 -prob prob1_1.1 cov_all.15 cov_all.14");
  ASSERT_EQ(compared.status, 0) << compared.err;
  for (const char* measure :
       {"quantity disagreement", "allocation disagreement", "exchange", "shift", "Cohen's Kappa",
        "figure of merit", "Kappa Simulation", "KTransition", "KTransloc", "F_t",
        "Aggregation into blocks", "ROC AUC"})
    EXPECT_NE(compared.out.find(measure), std::string::npos) << measure;
  const std::string json = Read_file("run/validate.json");
  EXPECT_EQ(json.rfind("{\"measures\": {\"cells\": 10089, ", 0), 0u) << json.substr(0, 80);
  EXPECT_NE(json.find("\"roc_auc\": 0."), std::string::npos);
  EXPECT_TRUE(File_exists("run/validate_toc.csv"));
}

TEST_F(ToolsTest, ValidateRefusesMapsOfAnotherShape) {
  Write_file("a.asc", "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\n2 1\n");
  Write_file("b.asc", "ncols 3\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2 2\n");
  const Outcome o = Run(TERVANO_VALIDATE, "a.asc b.asc");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err,
            "tervano-validate: b.asc has 1 rows and 3 columns, a.asc has 2 and 2: compare maps "
            "of the same grid (resample one first)\n");
}

TEST_F(ToolsTest, ValidateOfTwoSmallMapsByHand) {
  // Simulated and observed 2 x 3 maps: 4 of 6 cells agree; each map has 3
  // cells of type 1, so all disagreement is allocation (an exchange).
  Write_file("s.asc", "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 1 2\n1 2 2\n");
  Write_file("o.asc", "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2 1\n1 2 2\n");
  // The observed map also as a GeoTIFF, read through GDAL.
  ASSERT_EQ(std::system("gdal_translate -q -of GTiff o.asc o.tif"), 0);
  for (const char* observed : {"o.asc", "o.tif"}) {
    const Outcome o = Run(TERVANO_VALIDATE, std::string("-windows 1,3 s.asc ") + observed);
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string json = Read_file("validate.json");
    for (const char* expected : {"\"agreement\": 0.6666666667", "\"quantity_disagreement\": 0,",
                                 "\"allocation_disagreement\": 0.3333333333",
                                 "\"exchange\": 0.3333333333", "\"kappa\": 0.3333333333"})
      EXPECT_NE(json.find(expected), std::string::npos) << observed << expected << "\n" << json;
  }
}

TEST_F(ToolsTest, MistakesGetOneClearLine) {
  struct Case {
    const char* program;
    const char* arguments;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {TERVANO_CALIBRATE, "", 1,
       "tervano-calibrate: no main.1 here: run in a run directory or give -C DIR\n"},
      {TERVANO_CALIBRATE, "-fraction 2", 64,
       "tervano-calibrate: option -fraction takes a number from 1e-09 to 1, not '2'\n"},
      {TERVANO_CALIBRATE, "-select best", 64,
       "tervano-calibrate: option -select takes aic or p, not 'best'\n"},
      {TERVANO_DEMAND, "demand.in2", 64,
       "tervano-demand: give either -map YEAR FILE (twice or more) or -csv FILE\n"},
      {TERVANO_DEMAND, "-map 2000 a -markov", 64,
       "tervano-demand: name the OUTPUT file, e.g. demand.in2\n"},
      {TERVANO_VALIDATE, "a.asc", 64,
       "tervano-validate: give two maps, SIMULATED and OBSERVED (1 given)\n"},
      {TERVANO_VALIDATE, "-prob p.asc a.asc b.asc", 64,
       "tervano-validate: -prob measures the observed change: give the initial map too "
       "(-initial FILE)\n"},
  };
  for (const Case& c : cases) {
    const Outcome o = Run(c.program, c.arguments);
    EXPECT_EQ(o.status, c.status) << c.arguments;
    EXPECT_EQ(o.err.substr(0, o.err.find('\n') + 1), c.message) << c.arguments;
  }
}

TEST_F(ToolsTest, HelpShowsAnExample) {
  for (const char* program : {TERVANO_CALIBRATE, TERVANO_DEMAND, TERVANO_VALIDATE}) {
    const Outcome o = Run(program, "--help");
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("Example"), std::string::npos) << program;
    EXPECT_NE(o.out.find("Usage: "), std::string::npos) << program;
  }
}

}  // namespace
}  // namespace tervano::testing
