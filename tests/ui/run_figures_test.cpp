// The run's figures as the log gives them: its reading, the charts and the
// report's CSV, each against an independent reading of the log.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QStringList>
#include <QTableWidget>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <utility>

#include "charts_view.h"
#include "child_process.h"
#include "log_text.h"
#include "report.h"
#include "run_log.h"
#include "validation.h"
#include "validation_view.h"
#include "view_fixture.h"

namespace tervano::testing {
namespace {

using RunFiguresTest = TempDirTest;

// Checks the parsed log against figures known for the small run: the settings first, then the
// demand and one pass of the second year.
TEST_F(RunFiguresTest, LogGivesTheParametersTheDemandAndEveryPass) {
  Write_small_run();
  const Run_log log = Parse_run_log(Read_file("log.fil"));
  EXPECT_EQ(log.n_cover, 2);
  EXPECT_EQ(log.cover_codes, (std::vector<int>{0, 1}));
  EXPECT_EQ(log.start_year, 2000);
  EXPECT_EQ(log.end_year, 2002);
  EXPECT_EQ(log.nrows, 3);
  EXPECT_EQ(log.ncols, 4);
  EXPECT_DOUBLE_EQ(log.gridsize, 100);
  EXPECT_DOUBLE_EQ(log.average_allowed, 5);
  EXPECT_DOUBLE_EQ(log.largest_allowed, 10);
  EXPECT_TRUE(log.percentage_deviations);
  EXPECT_TRUE(log.finished);
  EXPECT_EQ(log.demand_file, "demand.in1");
  ASSERT_EQ(log.years.size(), 2u);
  // The outer list holds one entry for each set of regressions, the inner one a value for each
  // type. This run has a single set, hence the double braces around 4.0 and 7.0.
  EXPECT_EQ(log.years[1].demand, (std::vector<std::vector<double>>{{4.0, 7.0}}));
  ASSERT_EQ(log.years[1].passes.size(), 3u);
  EXPECT_EQ(log.years[1].passes[1].pass, 2);
  EXPECT_EQ(log.years[1].passes[1].allocated, (std::vector<std::vector<double>>{{4.5, 6.5}}));
  // In percent of the demand: 4.5 allocated against 4.0 demanded is 0.5 / 4.0 = 12.5 %.
  EXPECT_DOUBLE_EQ(log.years[1].passes[1].largest_deviation, 12.5);
  EXPECT_DOUBLE_EQ(log.years[1].passes[1].average_deviation, 8.93);
}

TEST_F(RunFiguresTest, LogWithRegionSetsAndALineStillBeingWritten) {
  // Region-specific regressions with two regions: two areas and two
  // iteration variables per type; the last line has no end yet.
  const std::string log_text =
      " number of cover types: 2\n number of regions: 2\n"
      " region specific regression switch: 1\n start: 1990 end: 1991 \n"
      "__++__   simulation for year 1  __+__ \n"
      " cover type: 0\n\n demand direction for region 0 is 1; demand:     10.0\n"
      " demand direction for region 1 is 0; demand:     20.0\n"
      " cover type: 1\n\n demand direction for region 0 is 1; demand:     30.0\n"
      " demand direction for region 1 is -1; demand:     40.0\n"
      "\n1         9.0       21.0  -       31.0       39.0  -  0.500  0.400    -  0.600  0.450"
      "    -  10.00 5.00 \n2        10.0";
  // The text stops in the middle of pass 2. A line without its end may hold half a number, so it
  // is left out and the year has one pass.
  const Run_log log = Parse_run_log(log_text);
  ASSERT_EQ(log.Sets(), 2);
  ASSERT_EQ(log.years.size(), 1u);
  // The log goes type by type, with the regions inside: 10 and 20, then 30 and 40. The parsed
  // demand goes region by region, so region 0 has 10 and 30.
  EXPECT_EQ(log.years[0].demand, (std::vector<std::vector<double>>{{10, 30}, {20, 40}}));
  ASSERT_EQ(log.years[0].passes.size(), 1u);
  // The pass line is turned round in the same way: "9 21 - 31 39" becomes 9 and 31 for region 0,
  // 21 and 39 for region 1.
  EXPECT_EQ(log.years[0].passes[0].allocated,
            (std::vector<std::vector<double>>{{9, 31}, {21, 39}}));
  // Totals add up the regions for each type: 9 + 21 = 30 and 31 + 39 = 70, which here equal the
  // demand.
  const Year_totals totals = Totals_of(log.years[0], 2);
  EXPECT_EQ(totals.allocated, (std::vector<double>{30, 70}));
  EXPECT_EQ(totals.demand, (std::vector<double>{30, 70}));
  // The text has no line for the end of the simulation, so the run does not count as finished.
  EXPECT_FALSE(log.finished);
}

// Logged_years() reads the same text separately from Parse_run_log(). Both start from the same
// printed digits, so the doubles are compared for exact equality.
TEST_F(RunFiguresTest, OlindaLogReadsAsAnIndependentReadingDoes) {
  Copy_olinda_run();
  const std::string text = Read_file("log.fil");
  const Run_log log = Parse_run_log(text);
  const std::vector<Logged_year> expected = Logged_years(text, 5);
  // Both sizes are settled before the loop, which uses one index for the two lists.
  ASSERT_EQ(log.years.size(), 15u);
  ASSERT_EQ(expected.size(), 15u);
  for (size_t y = 0; y < expected.size(); ++y) {
    SCOPED_TRACE(y);
    const Year_totals totals = Totals_of(log.years[y], log.n_cover);
    EXPECT_EQ(totals.passes, expected[y].passes);
    EXPECT_EQ(static_cast<int>(log.years[y].passes.size()), expected[y].passes);
    EXPECT_EQ(totals.allocated, expected[y].allocated);
    EXPECT_EQ(totals.demand, expected[y].demand);
    EXPECT_EQ(totals.largest_deviation, expected[y].largest);
    EXPECT_EQ(totals.average_deviation, expected[y].average);
  }
}

// Compares the points of the charts with the separate reading of the log, for each type and year.
TEST_F(RunFiguresTest, ChartSeriesHoldTheLoggedAreasDemandsAndDeviations) {
  Copy_olinda_run();
  const std::vector<Logged_year> expected = Logged_years(Read_file("log.fil"), 5);
  Charts_view charts;
  const Run_results run(".");
  charts.Show_run(run);
  ASSERT_EQ(charts.Areas()->Classes(), 5);
  // The initial map's cells of each type (an independent count of its
  // text) times the 0.81 ha of main.1 come before the logged years.
  const std::vector<long> initial_cells = Cells_of_types(Read_file("cov_all.0"), 5);
  for (int k = 0; k < 5; ++k) {
    const QList<QPointF> allocated = charts.Areas()->Allocated(k)->points();
    const QList<QPointF> demand = charts.Areas()->Demand(k)->points();
    // The allocated series has one point more than the demand series: the initial map gives an
    // area for 2000, but demand starts with the first simulated year.
    ASSERT_EQ(allocated.size(), 16);
    ASSERT_EQ(demand.size(), 15);
    EXPECT_EQ(allocated[0], QPointF(2000, initial_cells[k] * 0.81)) << k;
    for (int y = 0; y < 15; ++y) {
      // The extra first point shifts the index: for y = 0 the allocated point is number 1, at
      // 2001, while the demand point for that year is number 0.
      EXPECT_EQ(allocated[1 + y].x(), 2001 + y);
      EXPECT_EQ(allocated[1 + y].y(), expected[y].allocated[k]) << k << " " << y;
      EXPECT_EQ(demand[y].y(), expected[y].demand[k]) << k << " " << y;
    }
  }
  // The convergence chart shows the last year's every pass.
  const QList<QPointF> largest = charts.Convergence()->Largest()->points();
  const QList<QPointF> average = charts.Convergence()->Average()->points();
  // One point for each pass, so the series is as long as the year's number of passes, and the last
  // point lies at that number.
  ASSERT_EQ(largest.size(), expected.back().passes);
  EXPECT_EQ(largest.back(), QPointF(expected.back().passes, expected.back().largest));
  EXPECT_EQ(average.back(), QPointF(expected.back().passes, expected.back().average));
  // Another year chosen: its passes.
  charts.Convergence_year()->setCurrentIndex(0);
  // Entry 0 is the first simulated year. Its number of passes shows that the chart was filled
  // again for the new choice.
  EXPECT_EQ(charts.Convergence()->Largest()->points().size(), expected.front().passes);
}

// Reads the CSV back field by field, then checks that the convergence CSV has a row for each
// logged pass.
TEST_F(RunFiguresTest, AreasCsvHoldsTheLoggedFiguresOfEveryYearAndType) {
  Copy_olinda_run();
  const std::vector<Logged_year> expected = Logged_years(Read_file("log.fil"), 5);
  // The text ends with a newline, so splitting leaves an empty last piece; skipping empty parts
  // keeps it from counting as a row.
  const QStringList lines = Areas_csv(Run_results(".")).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 1 + 15 * 5);
  EXPECT_EQ(lines[0],
            "year,region,type,class,demand,allocated,passes,largest_deviation,average_deviation");
  for (int y = 0; y < 15; ++y)
    for (int k = 0; k < 5; ++k) {
      const QStringList fields = lines[1 + y * 5 + k].split(',');
      // Splitting at commas works because there is no classes.csv here and names such as "type 3"
      // need no quotes. A class name with a comma would give more fields.
      ASSERT_EQ(fields.size(), 9);
      EXPECT_EQ(fields[0].toInt(), 2001 + y);
      EXPECT_EQ(fields[1], "0");
      EXPECT_EQ(fields[2].toInt(), k);
      EXPECT_EQ(fields[3], QStringLiteral("type %1").arg(k));
      EXPECT_EQ(fields[4].toDouble(), expected[y].demand[k]);
      EXPECT_EQ(fields[5].toDouble(), expected[y].allocated[k]);
      EXPECT_EQ(fields[6].toInt(), expected[y].passes);
      EXPECT_EQ(fields[7].toDouble(), expected[y].largest);
      EXPECT_EQ(fields[8].toDouble(), expected[y].average);
    }
  // The temporary Run_results lives to the end of this statement, so the log it hands out is still
  // valid while the CSV is made.
  const QStringList passes =
      Convergence_csv(*Run_results(".").Log()).split('\n', Qt::SkipEmptyParts);
  int total = 0;
  for (const Logged_year& year : expected) total += year.passes;
  EXPECT_EQ(passes.size(), 1 + total);
}

// Takes the pass lines out of the log and checks the whole CSV text, including the quotes around a
// class name with a comma.
TEST_F(RunFiguresTest, AreasCsvQuotesClassNamesAndTakesMapAreasWithoutIterationLines) {
  Write_small_run();
  // A quiet log (output switch 2) has no iteration lines: the areas come
  // from the maps, the passes stay empty.
  std::string log = Read_file("log.fil");
  std::string quiet;
  std::istringstream in(log);
  // A line is dropped if it begins with a digit and contains " - ", the form of a pass line. The
  // settings and the demand stay, so the demand column is still filled.
  for (std::string line; std::getline(in, line);)
    if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0])) ||
        line.find(" - ") == std::string::npos)
      quiet += line + "\n";
  Write_file("log.fil", quiet);
  const QString csv = Areas_csv(Run_results("."));
  // Cells of 100 m by 100 m are 1 ha each, so the 5 forest cells of 2001 give 5.0. The three
  // commas at a row's end are the empty passes and deviations.
  EXPECT_EQ(csv,
            "year,region,type,class,demand,allocated,passes,largest_deviation,average_deviation\n"
            "2001,0,0,Forest,5.0,5.0,,,\n"
            "2001,0,1,\"Crops, irrigated\",6.0,6.0,,,\n"
            "2002,0,0,Forest,4.0,4.0,,,\n"
            "2002,0,1,\"Crops, irrigated\",7.0,7.0,,,\n");
}

// Runs the report program on a full run with its own class names and checks both ways: the
// expected files exist, and so does each picture that the page names.
TEST_F(RunFiguresTest, ReportProgramWritesEveryFileThatItsPageShows) {
  Copy_olinda_run();
  Write_file("classes.csv",
             "type,name,colour\n0,water,#0072b2\n1,built-up,#d55e00\n2,dense vegetation,#009e73\n"
             "3,other vegetation,#f0e442\n4,bare soil,#e69f00\n");
  const ProgramEnd report = Run_program({TERVANO_REPORT_PROGRAM, {"-q", "."}}, 120);
  ASSERT_EQ(report.status, 0) << report.err;
  for (const char* file :
       {"areas.csv", "convergence.csv", "areas.png", "change_2000_2015.png", "landcover_2000.png",
        "landcover_2015.png", "convergence_2015.png", "index.html"})
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path("report") / file)) << file;
  const std::string html = Read_file("report/index.html");
  size_t images = 0;
  for (size_t at = html.find("<img src=\""); at != std::string::npos;
       at = html.find("<img src=\"", at + 1)) {
    // The search text <img src=" has 10 characters, so the file name starts 10 places on and runs
    // to the next quote.
    const size_t start = at + 10;
    const std::string name = html.substr(start, html.find('"', start) - start);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path("report") / name)) << name;
    ++images;
  }
  // 33 pictures in all. Land cover has 16 because the initial map counts too, while convergence
  // has one for each of the 15 simulated years.
  EXPECT_EQ(images, 1 + 1 + 16 + 15u);  // areas, change, land cover 0-15, convergence 1-15
  EXPECT_NE(html.find("bare soil"), std::string::npos);
  EXPECT_NE(html.find("gridsize"), std::string::npos);
  EXPECT_NE(html.find("<td>ha</td>"), std::string::npos);
  // The class name from classes.csv has to reach the CSV as well as the page; the row is found by
  // year, region and type.
  EXPECT_NE(Read_file("report/areas.csv").find("2015,0,1,built-up,"), std::string::npos);
  const QImage map("report/landcover_2015.png");
  EXPECT_GT(map.width(), 110 * 4);
}

// An area whose years are no calendar years names its pictures
// "landcover_year_2.png", without a blank, and its page shows them.
TEST_F(RunFiguresTest, ReportNamesNoPictureWithABlank) {
  Copy_olinda_run();
  std::string log = Read_file("log.fil");
  // The piece replaced is 23 characters long, both outer blanks included. Should the log not
  // contain it, find() gives npos and replace() throws, so the test cannot pass on an unchanged
  // log.
  log.replace(log.find(" start: 2000 end: 2015 "), 23, " start: 0 end: 15 ");
  Write_file("log.fil", log);
  const ProgramEnd report = Run_program({TERVANO_REPORT_PROGRAM, {"-q", "."}}, 120);
  ASSERT_EQ(report.status, 0) << report.err;
  // Looks at each file in the folder, not only the pictures named below, so a blank in another
  // kind of name is found too.
  for (const auto& entry : std::filesystem::directory_iterator("report"))
    EXPECT_EQ(entry.path().filename().string().find(' '), std::string::npos) << entry.path();
  EXPECT_TRUE(std::filesystem::exists("report/landcover_year_15.png"));
  EXPECT_TRUE(std::filesystem::exists("report/change_year_0_year_15.png"));
  const std::string html = Read_file("report/index.html");
  // The file name and the page's link to it are made to agree; checking the file alone would not
  // show that the page finds it.
  EXPECT_NE(html.find("<img src=\"landcover_year_15.png\""), std::string::npos);
}

// The images an index.html shows, in its order.
std::vector<std::string> Images_of(const std::string& html) {
  // Order and repeats are kept, so a test can compare the result with the exact list of pictures
  // it expects.
  std::vector<std::string> names;
  for (size_t at = html.find("<img src=\""); at != std::string::npos;
       at = html.find("<img src=\"", at + 1)) {
    const size_t start = at + 10;
    names.push_back(html.substr(start, html.find('"', start) - start));
  }
  return names;
}

// Ctrl-C in year 3 of a rerun: the maps of 2003 to 2015 on disk are the
// earlier run's, and the report shows none of them as this run's.
TEST_F(RunFiguresTest, ReportOfAStoppedRerunShowsOnlyTheYearsItWrote) {
  Copy_olinda_run();
  // Cuts the log at the start of year 3 but leaves the map files alone. Years 1 and 2 are then the
  // finished ones, and the later maps are still there to be picked up by mistake.
  Write_file("log.fil", Log_stopped_at_year_start(Read_file("log.fil"), 3));
  const ProgramEnd report = Run_program({TERVANO_REPORT_PROGRAM, {"-q", "."}}, 120);
  ASSERT_EQ(report.status, 0) << report.err;
  const std::string html = Read_file("report/index.html");
  // The exact list matters here: the change map must end at 2002, the last finished year, and not
  // at the 2015 that the log's settings name.
  EXPECT_EQ(Images_of(html),
            (std::vector<std::string>{"areas.png", "change_2000_2002.png", "landcover_2000.png",
                                      "landcover_2001.png", "landcover_2002.png",
                                      "convergence_2001.png", "convergence_2002.png"}));
  EXPECT_NE(html.find("the run stopped in year 3 of 15; it finished the years 2001 to 2002"),
            std::string::npos)
      << html;
  EXPECT_FALSE(std::filesystem::exists("report/landcover_2003.png"));
  const QStringList rows =
      QString::fromStdString(Read_file("report/areas.csv")).split('\n', Qt::SkipEmptyParts);
  // One heading line and two years of five types make 11 rows, and the last is type 4 of 2002.
  ASSERT_EQ(rows.size(), 1 + 2 * 5);
  EXPECT_TRUE(rows.last().startsWith("2002,0,4,")) << rows.last().toStdString();
}

// A probability-maps-only run allocates nothing: its report shows its
// probability maps, says so, and shows no land cover of an earlier run.
TEST_F(RunFiguresTest, ReportOfAProbabilityMapsRunShowsItsMapsAndNoAllocation) {
  Write_small_run();
  // Its one pass in year 1; the maps of 2001 and 2002 are an earlier run's.
  const std::string log = Read_file("log.fil");
  // Keeps the log up to its first pass line, then adds a single pass and the end line. Nothing
  // about a second year is left, and the run still counts as ended.
  Write_file("log.fil", log.substr(0, log.find("\n1         6.0")) +
                            "\n20002       6.0  -        5.0  -  0.480    -  0.530    -  20.00 "
                            "18.33 \n-- End of simulation at: 10:00:01.00 --\n..");
  // One file for each type, both for year 1. In the page's pictures they become types 0 and 1 of
  // 2001.
  Write_file("prob1_0.1", "0.1 0.2 0.3 0.4\n0.5 0.6 0.7 0.8\n0.9 1.0 0.0 -9999\n");
  Write_file("prob1_1.1", "0.9 0.8 0.7 0.6\n0.5 0.4 0.3 0.2\n0.1 0.0 1.0 -9999\n");
  const ProgramEnd report = Run_program({TERVANO_REPORT_PROGRAM, {"-q", "."}}, 120);
  ASSERT_EQ(report.status, 0) << report.err;
  const std::string html = Read_file("report/index.html");
  // The initial map of 2000 is input to this run and may be shown. The maps of 2001 and 2002 lie
  // in the folder but must not be.
  EXPECT_EQ(Images_of(html),
            (std::vector<std::string>{"landcover_2000.png", "probability_0_2001.png",
                                      "probability_1_2001.png"}));
  EXPECT_NE(html.find("probability maps only: no allocation"), std::string::npos) << html;
  // With nothing allocated, both CSV files keep their heading line and have no rows.
  EXPECT_EQ(Read_file("report/areas.csv"),
            "year,region,type,class,demand,allocated,passes,largest_deviation,average_deviation\n");
  EXPECT_EQ(Read_file("report/convergence.csv"), "year,pass,largest_deviation,average_deviation\n");
}

// File and class names are text: a "%3" stays itself, markup is shown
// as written, and a name that a spreadsheet would run as a formula is
// guarded in areas.csv.
TEST_F(RunFiguresTest, ReportShowsNamesAsTheyAre) {
  Write_small_run();
  std::string log = Read_file("log.fil");
  // Puts the awkward names into the log itself, where the report reads them. Each is replaced at
  // its first occurrence only.
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"demand.in1", "demand%3.in1"},
                                 {"region.fil", "regi%1<b>.fil"}})
    log.replace(log.find(from), from.size(), to);
  Write_file("log.fil", log);
  // Inside a quoted CSV field a doubled quote stands for one, so the first class name begins with
  // an equals sign and holds plain quotes.
  Write_file("classes.csv",
             "type,name,colour\n0,\"=HYPERLINK(\"\"http://x\"\")\",#1b7837\n"
             "1,<img src=x>,#dfc27d\n");
  const ProgramEnd report = Run_program({TERVANO_REPORT_PROGRAM, {"-q", "."}}, 120);
  ASSERT_EQ(report.status, 0) << report.err;
  const std::string html = Read_file("report/index.html");
  // QString::arg() would take a "%1" or "%3" inside an inserted name for a place to fill. The
  // names must come through unchanged, with only the angle brackets escaped for HTML.
  EXPECT_NE(
      html.find("Demand scenario <b>demand%3.in1</b>, region file <b>regi%1&lt;b&gt;.fil</b>, "
                "2000 to 2002; the run completed."),
      std::string::npos)
      << html;
  // The raw tag must be absent and its escaped form present; the first check alone would also pass
  // if the name had been dropped.
  EXPECT_EQ(html.find("<img src=x>"), std::string::npos);
  EXPECT_NE(html.find("&lt;img src=x&gt;"), std::string::npos);
  const std::string csv = Read_file("report/areas.csv");
  // An apostrophe in front makes the name plain text in a spreadsheet. The field stays quoted and
  // its inner quotes doubled, as in classes.csv.
  EXPECT_NE(csv.find("2001,0,0,\"'=HYPERLINK(\"\"http://x\"\")\",5.0,5.0,2,0.00,0.00\n"),
            std::string::npos)
      << csv;
  // The CSV is not HTML, so the markup stands there unescaped, and without a comma or a quote in
  // it the name needs no quotes.
  EXPECT_NE(csv.find("2001,0,1,<img src=x>,6.0,6.0,2,0.00,0.00\n"), std::string::npos) << csv;
}

// A link or a FIFO at a name of the report gives way to the report's file:
// nothing outside changes and nothing waits for a reader.
TEST_F(RunFiguresTest, ReportReplacesLinksAndFifosAtItsNames) {
  Copy_olinda_run();
  // The folder is made before the program runs, so that the links and the FIFO already occupy
  // names the report is going to use.
  std::filesystem::create_directories("report");
  std::filesystem::create_directory("outside");
  Write_file("outside/page", "kept\n");
  std::filesystem::create_symlink("../outside/page", "report/index.html");
  // This link's target does not exist. Writing through the link would create it outside the
  // report, which the check on "outside/missing" would show.
  std::filesystem::create_symlink("../outside/missing", "report/areas.csv");
  // Opening a FIFO for writing blocks until someone reads from it, so a program that opened this
  // name directly would hang.
  ASSERT_EQ(mkfifo("report/landcover_2001.png", 0644), 0);
  const ProgramEnd report = Run_program({TERVANO_REPORT_PROGRAM, {"-q", "."}}, 120);
  ASSERT_EQ(report.status, 0) << (report.status == -1 ? "hung" : report.err);
  // symlink_status() looks at the name itself. Following the link instead would report the file it
  // points to as regular, and a link left in place would pass.
  for (const char* name : {"index.html", "areas.csv", "landcover_2001.png"})
    EXPECT_TRUE(std::filesystem::is_regular_file(
        std::filesystem::symlink_status(std::filesystem::path("report") / name)))
        << name;
  EXPECT_EQ(Read_file("outside/page"), "kept\n");
  EXPECT_FALSE(std::filesystem::exists("outside/missing"));
  EXPECT_FALSE(QImage("report/landcover_2001.png").isNull());
}

// The figures by name in the documented order, each value in its unit
// (shares in percent, counts grouped, coefficients to four places), with
// what it says; the maps compared from the result's "maps".
TEST_F(RunFiguresTest, ValidationFiguresShowByNameWithTheirUnitsAndTheMapsCompared) {
  // Goes from a folder without a result to one with several JSON files, then checks both tables,
  // the choice of the file and the line that names the source.
  Validation_view view;
  EXPECT_FALSE(view.Show_run("."));
  Write_file("calibration.json", "{\"equations\": []}");  // another tool's JSON
  EXPECT_FALSE(Find_validation(".").has_value());
  // A second valid result with another kappa. If it were chosen, the table would show 0.5000 where
  // 0.7500 is expected.
  Write_file("olinda_2015.json", "{\"measures\": {\"kappa\": 0.5}}");
  // The keys are deliberately not in the order of the table, with kappa before cells, and include
  // a null value and a measure the view does not know.
  Write_file(
      "validate.json",
      "{\"measures\": {\"kappa\": 0.75, \"cells\": 10089, \"figure_of_merit\": null,"
      " \"agreement\": 0.9, \"new_measure\": 2.5},\n \"per_type\": [{\"users_accuracy\": 0.5,"
      " \"type\": 0, \"name\": \"Forest\", \"gain_hits\": 1234}, {\"type\": 1, \"name\": null,"
      " \"users_accuracy\": 0.25, \"gain_hits\": 0}], \"windows\": [],"
      " \"maps\": {\"observed\": {\"file\": \"obs.tif\", \"year\": null, \"note\": null},"
      " \"simulated\": {\"file\": \"cov_all.15\", \"year\": 2015, \"year_index\": 15,"
      " \"run\": \"the run completed\", \"note\": null}}}");
  ASSERT_TRUE(view.Show_run("."));
  QTableWidget* measures = view.Measures();
  ASSERT_EQ(measures->rowCount(), 5);
  // The formats differ by kind: 10089 gets a separator, 0.9 becomes 90.00 percent and 0.75 is
  // given four places. A null is "undefined", and the unknown measure comes last, as written and
  // without a unit.
  const QStringList rows[] = {{"Cells compared", "10,089", "cells"},
                              {"Agreement", "90.00", "%"},
                              {"Cohen's Kappa", "0.7500", ""},
                              {"Figure of merit", "undefined", "%"},
                              {"new_measure", "2.5", ""}};
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 3; ++col)
      EXPECT_EQ(measures->item(row, col)->text(), rows[row][col]) << row << " " << col;
  EXPECT_TRUE(measures->item(2, 3)->text().startsWith("Agreement beyond what chance gives"));
  EXPECT_EQ(measures->item(4, 3)->text(), "") << "a figure it does not know keeps its key";

  QTableWidget* per_type = view.Per_type();
  ASSERT_EQ(per_type->columnCount(), 4);
  // Headings carry the units, so the cells below hold bare numbers: a user's accuracy of 0.5
  // appears as 50.00 and 1234 cells as 1,234.
  const QStringList headings = {"Type", "Class", "User's accuracy (%)", "Gain hits (cells)"};
  for (int col = 0; col < 4; ++col)
    EXPECT_EQ(per_type->horizontalHeaderItem(col)->text(), headings[col]);
  ASSERT_EQ(per_type->rowCount(), 2);
  const QStringList first = {"0", "Forest", "50.00", "1,234"};
  for (int col = 0; col < 4; ++col) EXPECT_EQ(per_type->item(0, col)->text(), first[col]);
  // A null class name is shown in the same words as a null figure, and the rest of its row is
  // still filled.
  EXPECT_EQ(per_type->item(1, 1)->text(), "undefined");
  EXPECT_EQ(per_type->item(1, 2)->text(), "25.00");

  const std::optional<Validation_figures> figures = Find_validation(".");
  ASSERT_TRUE(figures.has_value());
  EXPECT_EQ(figures->file, "validate.json") << "tervano-validate's own name comes first";
  // The simulated map is named first although the JSON has the observed one first. A year is added
  // in brackets only where the result gives one.
  EXPECT_EQ(figures->maps, (QStringList{"simulated cov_all.15 (2015)", "observed obs.tif"}));
  EXPECT_EQ(figures->run, "the run completed");
  // The label is looked up by its object name, so renaming it in the view would make findChild()
  // return null here.
  EXPECT_EQ(view.findChild<QLabel*>("validationSource")->text(),
            "From validate.json: simulated cov_all.15 (2015), observed obs.tif; the years of the "
            "run that log.fil records (the run completed).");
}

// The folder holds no run, so the program must fail with status 1 and a single line that names the
// file it misses. A wrong option gives 64, which lets a caller tell the two failures apart.
TEST_F(RunFiguresTest, ReportProgramFailsWithOneLineWithoutALog) {
  const ProgramEnd report = Run_program({TERVANO_REPORT_PROGRAM, {"."}});
  EXPECT_EQ(report.status, 1);
  EXPECT_EQ(std::count(report.err.begin(), report.err.end(), '\n'), 1) << report.err;
  EXPECT_NE(report.err.find("log.fil"), std::string::npos) << report.err;
  EXPECT_EQ(Run_program({TERVANO_REPORT_PROGRAM, {"--bogus", "."}}).status, 64);
}

}  // namespace
}  // namespace tervano::testing
