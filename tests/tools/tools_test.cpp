// The three tools around a run, started as a user starts them: on the
// Olinda example, on small study areas made for a case, and with the
// mistakes a user makes.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "child_process.h"
#include "study_area.h"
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
  // Runs the program in the test directory; the arguments are separated by
  // blanks (none of them holds one).
  static Outcome Run(const std::string& program, const std::string& arguments) {
    const ProgramEnd end = Run_program({program, Words(arguments)}, 600);
    return {end.status, end.out, end.err};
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
  // The example's classes.csv names the types.
  EXPECT_NE(calibrate.out.find("Location regression of type 1 (built-up) in region 0"),
            std::string::npos);
  for (const char* file : {"alloc1.reg", "alloc2.reg", "calibrate.csv", "calibrate.json",
                           "calibrate_roc.csv", "calibrate_toc.csv", "calibrate_cov.csv"})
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
  // The maps compared, with the years of the logged run's maps; the
  // probability map is the probability-maps run's, before the full run.
  const std::string run_dir = (std::filesystem::current_path() / "run").string();
  const auto map = [&](const std::string& role, const std::string& file, const std::string& rest) {
    return "\"" + role + "\": {\"file\": \"" + file + "\", \"path\": \"" + run_dir + "/" + file +
           "\", " + rest + "}";
  };
  for (const std::string& expected :
       {map("simulated", "cov_all.15",
            "\"year\": 2015, \"year_index\": 15, \"run\": \"the run completed\", \"note\": null"),
        map("observed", "cov_all.14",
            "\"year\": 2014, \"year_index\": 14, \"run\": \"the run completed\", \"note\": null"),
        map("initial", "cov_all.0",
            "\"year\": 2000, \"year_index\": 0, \"run\": \"the run completed\", \"note\": null"),
        map("probability", "prob1_1.1",
            "\"year\": null, \"year_index\": null, \"run\": null, \"note\": \"prob1_1.1 is not a "
            "map of the run that log.fil records (the run completed): it is left from an earlier "
            "run\"")})
    EXPECT_NE(json.find(expected), std::string::npos) << expected << "\n" << json;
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
  const ProgramEnd translated =
      Run_program({"/usr/bin/gdal_translate", {"-q", "-of", "GTiff", "o.asc", "o.tif"}});
  ASSERT_EQ(translated.status, 0) << translated.err;
  for (const char* observed : {"o.asc", "o.tif"}) {
    const Outcome o = Run(TERVANO_VALIDATE, std::string("-windows 1,3 s.asc ") + observed);
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string json = Read_file("validate.json");
    // Maps of no run: their names and paths alone.
    EXPECT_NE(json.find("\"observed\": {\"file\": \"" + std::string(observed) + "\", \"path\": \"" +
                        (std::filesystem::current_path() / observed).string() +
                        "\", \"year\": null, \"year_index\": null, \"run\": null, \"note\": null}"),
              std::string::npos)
        << json;
    for (const char* expected : {"\"agreement\": 0.6666666667", "\"quantity_disagreement\": 0,",
                                 "\"allocation_disagreement\": 0.3333333333",
                                 "\"exchange\": 0.3333333333", "\"kappa\": 0.3333333333"})
      EXPECT_NE(json.find(expected), std::string::npos) << observed << expected << "\n" << json;
  }
}

// Maps in two legends: NLCD codes against 0 to 3 share no code and are
// refused; a code of one map that the other lacks is warned of when it
// covers more than 1 % of the cells.
TEST_F(ToolsTest, ValidateComparesTheMapsCodes) {
  const std::string header = "ncols 10\nnrows 10\nxllcorner 0\nyllcorner 0\ncellsize 1\n";
  const auto map = [&](const std::function<int(int)>& code) {
    return header +
           Grid_text(10, 10, [&](int r, int c) { return std::to_string(code(10 * r + c)); });
  };
  Write_file("nlcd.asc", map([](int i) { return i < 50 ? 21 : 41; }));
  Write_file("types.asc", map([](int i) { return i < 50 ? 1 : 2; }));
  const Outcome refused = Run(TERVANO_VALIDATE, "types.asc nlcd.asc");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "tervano-validate: types.asc and nlcd.asc share no code on the cells compared: the "
            "maps use different legends; reclassify one to the other's codes first\n");
  EXPECT_FALSE(File_exists("validate.json"));

  // Code 3 on 2 cells (2 %) of the simulated map, code 4 on 1 cell (1 %,
  // not more) of the observed one.
  Write_file("s.asc", map([](int i) { return i < 2 ? 3 : i < 50 ? 1 : 2; }));
  Write_file("o.asc", map([](int i) { return i < 1 ? 4 : i < 50 ? 1 : 2; }));
  const Outcome warned = Run(TERVANO_VALIDATE, "s.asc o.asc");
  EXPECT_EQ(warned.status, 0) << warned.err;
  EXPECT_EQ(warned.err,
            "Warning: code 3 covers 2.0 % of the cells of s.asc and none of o.asc: do the maps use "
            "the same codes?\n");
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
      {TERVANO_CALIBRATE, "-fraction nan", 64,
       "tervano-calibrate: option -fraction takes a number from 1e-09 to 1, not 'nan'\n"},
      {TERVANO_CALIBRATE, "-pmax nan", 64,
       "tervano-calibrate: option -pmax takes a number from 0 to 1, not 'nan'\n"},
      {TERVANO_CALIBRATE, "-pmax -inf", 64,
       "tervano-calibrate: option -pmax takes a number from 0 to 1, not '-inf'\n"},
      {TERVANO_CALIBRATE, "-factors 1:0,99999999999", 64,
       "tervano-calibrate: option -factors takes TYPE:F,F,... with whole numbers from 0, not "
       "'0,99999999999'\n"},
      {TERVANO_CALIBRATE, "-factors -1:0", 64,
       "tervano-calibrate: option -factors takes TYPE:F,F,... with whole numbers from 0, not "
       "'-1'\n"},
      {TERVANO_VALIDATE, "-k nan a.asc b.asc", 64,
       "tervano-validate: option -k takes a number from 0 to 100, not 'nan'\n"},
      {TERVANO_VALIDATE, "-windows 3,99999999999 a.asc b.asc", 64,
       "tervano-validate: option -windows takes widths of 1 or more, e.g. 1,3,5, not "
       "'3,99999999999'\n"},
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

// A 10 x 10 study area without headers: three types, four factors (the
// column, a constant, a combination of the column, the row); type 0 on
// the first three columns, type 1 elsewhere, type 2 nowhere.
class SmallAreaTest : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    Write_file("main.1",
               "3 1 4 4\n10 10\n1\n0 0\n0 1 2\n0.5 0.5 0.5\n0 1.0 1.0\n2000 2020\n0\n0\n0\n"
               "0\n0\n0\n");
    Write_file("region.fil", Grid([](int, int) { return 0; }));
    Write_file("cov_all.0", Grid([](int, int c) { return c < 3 ? 0 : 1; }));
    Write_file("sc1gr0.fil", Grid([](int, int c) { return c; }));
    Write_file("sc1gr1.fil", Grid([](int, int) { return 5; }));
    Write_file("sc1gr2.fil", Grid([](int, int c) { return 2 * c + 1; }));
    Write_file("sc1gr3.fil", Grid([](int r, int) { return r; }));
  }

  // A grid of the area's 10 x 10 cells.
  template <class Value>
  static std::string Grid(Value value) {
    return Grid_text(10, 10, [&](int r, int c) { return std::to_string(value(r, c)); });
  }
};

TEST_F(SmallAreaTest, CalibrateNamesEveryProblem) {
  const Outcome o = Run(TERVANO_CALIBRATE, "");
  ASSERT_EQ(o.status, 0) << o.err;
  for (const char* warning :
       {"Warning: factor 1 of type 0 in region 0 has the same value (5) on every sampled cell: "
        "left out\n",
        "Warning: factor 2 of type 0 in region 0 is collinear with factors 0 (R^2 = 1): left out\n",
        "Warning: factor 0 separates type 0 from the other cells in region 0 (perfect separation",
        "Warning: type 2 has no cells in region 0 of the sample of cov_all.0: its equation is the "
        "constant alone"})
    EXPECT_NE(o.err.find(warning), std::string::npos) << warning << "\n" << o.err;
  // The fit of type 0 on the separating factor has no finite estimate.
  const std::string json = Read_file("calibrate.json");
  const std::size_t type0 = json.find("\"type\": 0,");
  ASSERT_NE(type0, std::string::npos) << json;
  EXPECT_NE(json.find("\"converged\": false, \"separating_factor\": 0,", type0), std::string::npos)
      << json;
  // Type 2's block: the log odds of half a cell of 100, no terms.
  const auto lines = Numbers_by_line(Read_file("alloc1.reg"));
  ASSERT_EQ(lines.size(), 7u);  // types 0 and 1 with factors 0 and 3, type 2 alone
  EXPECT_EQ(lines[6].size(), 3u);
  EXPECT_NEAR(lines[6][1], std::log(0.005 / 0.995), 1e-12);

  const Outcome small = Run(TERVANO_CALIBRATE, "-thin 5 -factors all:0,3");
  EXPECT_EQ(small.status, 1);
  EXPECT_EQ(small.err,
            "tervano-calibrate: sample too small: type 0 in region 0 has 2 of 4 sampled cells, "
            "too few for 3 parameters; take more of the cells (-fraction, -thin) or fewer factors "
            "(-factors)\n");
}

// Type 0 on the first three columns and on half of the fourth: the
// column's values of type 0 reach 3, where those of the others begin.
TEST_F(SmallAreaTest, CalibrateTellsQuasiCompleteSeparation) {
  Write_file("cov_all.0", Grid([](int r, int c) { return c < 3 || (c == 3 && r < 5) ? 0 : 1; }));
  const Outcome o = Run(TERVANO_CALIBRATE, "-factors all:0,3");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("Warning: factor 0 separates type 0 from the other cells in region 0 "
                       "(quasi-complete separation"),
            std::string::npos)
      << o.err;
  EXPECT_EQ(o.err.find("perfect separation"), std::string::npos) << o.err;
  const std::string json = Read_file("calibrate.json");
  EXPECT_NE(json.find("\"converged\": false, \"separating_factor\": 0,"), std::string::npos)
      << json;
  EXPECT_NE(Read_file("calibrate.csv").find(",false\n"), std::string::npos);
}

TEST_F(SmallAreaTest, DemandByHand) {
  Write_file("m10", Grid([](int, int c) { return c < 5 ? 0 : 1; }));
  // Linear: type 0 from 30 cells (2000) to 50 (2010) goes on to 70 in 2020.
  const Outcome linear = Run(TERVANO_DEMAND, "-map 2000 cov_all.0 -map 2010 m10 demand.in1");
  ASSERT_EQ(linear.status, 0) << linear.err;
  auto lines = Numbers_by_line(Read_file("demand.in1"));
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[1], (std::vector<double>{30, 70, 0}));
  EXPECT_EQ(lines[6], (std::vector<double>{40, 60, 0}));
  EXPECT_EQ(lines[21], (std::vector<double>{70, 30, 0}));

  // A table whose years add up to 20 cells, with type 2 falling below 0:
  // set to 0, then every year rescaled to the 100 cells.
  Write_file("areas.csv", "year,0,1,2\n2000,5,5,10\n2010,10,10,0\n");
  const Outcome table = Run(TERVANO_DEMAND, "-csv areas.csv demand.in2");
  ASSERT_EQ(table.status, 0) << table.err;
  lines = Numbers_by_line(Read_file("demand.in2"));
  EXPECT_EQ(lines[1], (std::vector<double>{25, 25, 50}));
  EXPECT_EQ(lines[11], (std::vector<double>{50, 50, 0}));
  EXPECT_EQ(lines[21], (std::vector<double>{50, 50, 0}));  // 15, 15, -10 before
  EXPECT_NE(table.out.find("10 areas below 0 were set to 0."), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("Rescaled to the regions' areas by at most 400 % (region 0, year 2000)"),
            std::string::npos)
      << table.out;

  // Markov: in ten years 2 of type 1's 7 columns became type 0, which
  // stayed.
  const Outcome markov =
      Run(TERVANO_DEMAND, "-map 2000 cov_all.0 -map 2010 m10 -markov demand.in3");
  ASSERT_EQ(markov.status, 0) << markov.err;
  lines = Numbers_by_line(Read_file("demand.in3"));
  // The annual root of [[1, 0], [2/7, 5/7]] over ten years: type 1 keeps
  // (5/7)^(1/10) of its cells a year, so 70 (5/7)^(y/10) in year y, in
  // whole cells (of area 1): 59.16 of year 5 gives 59, 35.71 of year 20 36.
  for (int y : {0, 5, 10, 20}) {
    EXPECT_EQ(lines[1 + y][1], std::round(70 * std::pow(5.0 / 7, y / 10.0))) << y;
    EXPECT_EQ(lines[1 + y][0] + lines[1 + y][1], 100) << y;
  }
  EXPECT_NE(markov.out.find("annual transition matrix, the 10-year matrix's root"),
            std::string::npos)
      << markov.out;
}

// A table a hair off the area (100.002 for 100 cells): each year is whole
// cells adding up to the area, and the type the same in every year of the
// table stays the same, where a rescaling would make it shrink.
TEST_F(SmallAreaTest, DemandTableIsRoundedToWholeCellsKeepingConstantTypes) {
  Write_file("areas.csv", "year,0,1,2\n2000,30,60,10.002\n2020,30,33.3,36.702\n");
  const Outcome table = Run(TERVANO_DEMAND, "-csv areas.csv demand.in2");
  ASSERT_EQ(table.status, 0) << table.err;
  const auto lines = Numbers_by_line(Read_file("demand.in2"));
  ASSERT_EQ(lines.size(), 22u);
  for (int y = 0; y <= 20; ++y) {
    EXPECT_EQ(lines[1 + y][0], 30) << y;
    EXPECT_EQ(lines[1 + y][0] + lines[1 + y][1] + lines[1 + y][2], 100) << y;
    for (const double area : lines[1 + y]) EXPECT_EQ(area, std::round(area)) << y;
  }
  // Type 1 falls by 26.7 cells in 20 years: 1.335 a year, whole cells each.
  EXPECT_EQ(lines[11][1], std::round(60 - 13.35));
  EXPECT_NE(table.out.find("Rounded to whole cells of 1 (largest remainders)"), std::string::npos)
      << table.out;
  EXPECT_NE(table.out.find("Types the same in every year keep their cells every year (1 of them)"),
            std::string::npos)
      << table.out;
}

// The tools' outputs: a link or a FIFO at the name gives way to the file,
// nothing outside changes, nothing waits for a reader; a full disk (a limit
// on a file's size) ends the tool with the file and the reason, the old
// file as it was and no new file beside it.
TEST_F(SmallAreaTest, OutputsAreWrittenWholeAndTheirOwn) {
  std::filesystem::create_directory("outside");
  Write_file("outside/kept", "kept\n");
  std::filesystem::create_symlink("outside/kept", "alloc1.reg");
  ASSERT_EQ(mkfifo("demand.in1", 0644), 0);
  const Outcome calibrated = Run(TERVANO_CALIBRATE, "");
  ASSERT_EQ(calibrated.status, 0) << calibrated.err;
  Write_file("m10", Grid([](int, int c) { return c < 5 ? 0 : 1; }));
  const Outcome demand = Run(TERVANO_DEMAND, "-map 2000 cov_all.0 -map 2010 m10 demand.in1");
  ASSERT_EQ(demand.status, 0) << (demand.status == -1 ? "hung" : demand.err);
  for (const char* name : {"alloc1.reg", "demand.in1"})
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(name))) << name;
  EXPECT_EQ(Read_file("outside/kept"), "kept\n");

  // The limit lets the message through to standard error (a file), not
  // the equations.
  const std::string equations = Read_file("alloc1.reg");
  ASSERT_GT(equations.size(), 100u);
  ProgramCall full{TERVANO_CALIBRATE};
  full.in_child = [] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  const ProgramEnd ended = Run_program(full, 600);
  EXPECT_EQ(ended.status, 1);
  EXPECT_EQ(ended.err, "tervano-calibrate: cannot write alloc1.reg: File too large\n");
  EXPECT_EQ(Read_file("alloc1.reg"), equations);
  for (const auto& entry : std::filesystem::directory_iterator("."))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
}

TEST_F(SmallAreaTest, ValidateHeaderlessGridsAtTheShapeOfMain1) {
  Write_file("m10", Grid([](int, int c) { return c < 5 ? 0 : 1; }));
  Write_file("classes.csv", "type,name,colour\n0,Forest,#1b7837\n1,\"Crops, irrigated\",#dfc27d\n");
  const Outcome o = Run(TERVANO_VALIDATE, "-initial cov_all.0 cov_all.0 m10");
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string json = Read_file("validate.json");
  // 20 cells changed to type 0 in the observed map, none simulated.
  for (const char* expected :
       {"\"cells\": 100,", "\"agreement\": 0.8,", "\"quantity_disagreement\": 0.2,",
        "\"misses\": 20,", "\"hits\": 0,", "\"figure_of_merit\": 0,",
        "{\"type\": 1, \"name\": \"Crops, irrigated\", "})
    EXPECT_NE(json.find(expected), std::string::npos) << expected << "\n" << json;
}

}  // namespace
}  // namespace tervano::testing
