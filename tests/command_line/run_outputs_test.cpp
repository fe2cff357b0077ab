// The tools that read a run (tervano-export, -validate, -report) take a run
// made with tervano-batch --out DIR as they take a run in its study area's
// folder: the same files, byte for byte, into DIR, and the study area's
// folder left as the run and the tools found it.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "child_process.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

namespace fs = std::filesystem;

// Every file under a folder, by its path below it, with its bytes.
std::map<std::string, std::string> Files_under(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).string()] = Read_file(entry.path());
  return files;
}

class RunOutputsTest : public TempDirTest {
 protected:
  // The Olinda example with a coordinate system and an observed map,
  // run in its own folder ("inplace") and with --out ../runs/a from a copy
  // ("study"); a probability map of a probability-maps-only run beside
  // the maps of both.
  void SetUp() override {
    TempDirTest::SetUp();
    for (const char* folder : {"inplace", "study", "probability"}) {
      fs::copy(TERVANO_OLINDA, folder, fs::copy_options::recursive);
      Write_file(fs::path(folder) / "cov_all.prj", WGS84);
    }
    Run_batch({"-C", "inplace", "demand.in1", "region.fil"});
    for (const char* folder : {"inplace", "study"})
      fs::copy_file("inplace/cov_all.10", fs::path(folder) / "observed.asc");
    study_ = Files_under("study");
    fs::create_directory("runs");
    Run_batch({"-C", "study", "--out", "../runs/a", "demand.in1", "region.fil"});
    Run_batch({"-C", "probability", "--prob-only", "demand.in1", "region.fil"});
    for (const char* folder : {"inplace", "runs/a"})
      fs::copy_file("probability/prob1_1.1", fs::path(folder) / "prob1_1.1");
  }

  static void Run_batch(const std::vector<std::string>& arguments) {
    const ProgramEnd run = Run_program({TERVANO_BATCH, arguments}, 300);
    ASSERT_EQ(run.status, 0) << run.err;
  }

  void TearDown() override {
    EXPECT_TRUE(Files_under("study") == study_) << "the study area's folder changed";
    TempDirTest::TearDown();
  }

  static constexpr const char* WGS84 =
      "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
      "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]]";

  std::map<std::string, std::string> study_;
};

TEST_F(RunOutputsTest, ExportWritesTheSameGeoTiffsIntoTheOutputFolder) {
  const ProgramEnd in_place = Run_program({TERVANO_EXPORT, {"-q", "-o", "tifs", "inplace"}}, 300);
  ASSERT_EQ(in_place.status, 0) << in_place.err;
  const ProgramEnd apart =
      Run_program({TERVANO_EXPORT, {"-q", "--out", "../runs/a", "study"}}, 300);
  ASSERT_EQ(apart.status, 0) << apart.err;
  EXPECT_EQ(apart.out, in_place.out);
  EXPECT_NE(apart.out.find("32 GeoTIFFs written"), std::string::npos) << apart.out;

  std::map<std::string, std::string> written;
  for (const auto& [name, bytes] : Files_under("runs/a"))
    if (name.find(".tif") != std::string::npos) written[name] = bytes;  // and its sidecar
  EXPECT_TRUE(written == Files_under("tifs")) << written.size() << " GeoTIFFs in runs/a";
}

TEST_F(RunOutputsTest, ValidateReadsTheSimulatedMapsThereAndWritesItsReportThere) {
  const std::vector<std::string> compared = {"-initial",  "cov_all.0",  "-prob",
                                             "prob1_1.1", "cov_all.15", "observed.asc"};
  std::vector<std::string> in_place = {"-C", "inplace"};
  in_place.insert(in_place.end(), compared.begin(), compared.end());
  std::vector<std::string> apart = {"-C", "study", "--out", "../runs/a"};
  apart.insert(apart.end(), compared.begin(), compared.end());

  const ProgramEnd here = Run_program({TERVANO_VALIDATE, in_place}, 300);
  ASSERT_EQ(here.status, 0) << here.err;
  const ProgramEnd there = Run_program({TERVANO_VALIDATE, apart}, 300);
  ASSERT_EQ(there.status, 0) << there.err;
  EXPECT_EQ(there.err, here.err);
  const std::string wrote = "\nWrote validate.csv, validate.json, validate_toc.csv\n";
  ASSERT_TRUE(here.out.ends_with(wrote)) << here.out;
  EXPECT_EQ(there.out, here.out.substr(0, here.out.size() - wrote.size()) +
                           "\nWrote ../runs/a/validate.csv, ../runs/a/validate.json, "
                           "../runs/a/validate_toc.csv\n");
  for (const char* report : {"validate.csv", "validate_toc.csv"})
    EXPECT_EQ(Read_file(fs::path("runs/a") / report), Read_file(fs::path("inplace") / report))
        << report;
  // The JSON is the same up to the maps' paths: the run's outputs are DIR's,
  // the study area's files its own, and their years the same.
  const std::string json = Read_file("runs/a/validate.json");
  const std::string maps = "\n\"maps\": ";
  EXPECT_EQ(json.substr(0, json.find(maps)),
            Read_file("inplace/validate.json").substr(0, json.find(maps)));
  for (const std::string& expected :
       {"\"simulated\": {\"file\": \"cov_all.15\", \"path\": \"" +
            (fs::current_path() / "runs/a").string() +
            "/cov_all.15\", \"year\": 2015, \"year_index\": 15,",
        "\"initial\": {\"file\": \"cov_all.0\", \"path\": \"" +
            (fs::current_path() / "study").string() +
            "/cov_all.0\", \"year\": 2000, \"year_index\": 0,",
        "\"probability\": {\"file\": \"prob1_1.1\", \"path\": \"" +
            (fs::current_path() / "runs/a").string() + "/prob1_1.1\","})
    EXPECT_NE(json.find(expected), std::string::npos) << expected << "\n"
                                                      << json.substr(json.find(maps));
}

// A map of a later year than the run wrote is an earlier run's, by the log
// of the output folder.
TEST_F(RunOutputsTest, ValidateWarnsOfAnEarlierRunsMapByTheOutputFoldersLog) {
  fs::copy_file("runs/a/cov_all.15", "runs/a/cov_all.16");
  const ProgramEnd there = Run_program(
      {TERVANO_VALIDATE, {"-C", "study", "--out", "../runs/a", "cov_all.16", "observed.asc"}}, 300);
  EXPECT_EQ(there.status, 0) << there.err;
  EXPECT_NE(there.err.find("Warning: cov_all.16 is not a map of the run that log.fil records"),
            std::string::npos)
      << there.err;
}

TEST_F(RunOutputsTest, ReportShowsTheSameRunFromTheOutputFolder) {
  if (*TERVANO_REPORT == 0) GTEST_SKIP() << "built without the window";
  const ProgramEnd in_place = Run_program({TERVANO_REPORT, {"-q", "inplace"}}, 300);
  ASSERT_EQ(in_place.status, 0) << in_place.err;
  const ProgramEnd apart =
      Run_program({TERVANO_REPORT, {"-q", "--out", "../runs/a", "study"}}, 300);
  ASSERT_EQ(apart.status, 0) << apart.err;

  std::map<std::string, std::string> here = Files_under("inplace/report");
  std::map<std::string, std::string> there = Files_under("runs/a/report");
  // The page names its run's folder and the time it was written.
  const auto masked = [](std::string page) {
    page = std::regex_replace(page, std::regex("<h1>Tervano run [^<]*</h1>"), "<h1></h1>");
    return std::regex_replace(page, std::regex("Written [^ ]* by"), "Written by");
  };
  ASSERT_TRUE(here.contains("index.html"));
  here["index.html"] = masked(here["index.html"]);
  there["index.html"] = masked(there["index.html"]);
  EXPECT_TRUE(there == here) << there.size() << " files against " << here.size();
  EXPECT_TRUE(here.contains("landcover_2015.png"));
}

// The desktop program started with two files runs them unattended into the
// output folder of --out, as tervano-batch does.
TEST_F(RunOutputsTest, DesktopProgramRunsIntoTheOutputFolderOfOut) {
  if (*TERVANO_DESKTOP == 0) GTEST_SKIP() << "built without the window";
  ProgramCall call{TERVANO_DESKTOP,
                   {"--dir", "study", "--out", "../runs/window", "demand.in1", "region.fil"}};
  call.environment = {{"QT_QPA_PLATFORM", "offscreen"}};
  const ProgramEnd run = Run_program(call, 300);
  ASSERT_EQ(run.status, 0) << run.err;
  for (int year = 1; year <= 15; ++year)
    for (const std::string kind : {"cov_all.", "age."}) {
      const std::string map = kind + std::to_string(year);
      EXPECT_EQ(Read_file("runs/window/" + map), Read_file("runs/a/" + map)) << map;
    }
  EXPECT_NE(Read_file("runs/window/log.fil").find("-- End of simulation"), std::string::npos);
}

// The desktop program's --seed seeds its runs as tervano-batch's does: an
// unattended run with a seed writes the batch program's maps of that seed.
TEST_F(RunOutputsTest, DesktopProgramSeedsItsRunsAsTheBatchProgramDoes) {
  if (*TERVANO_DESKTOP == 0) GTEST_SKIP() << "built without the window";
  ProgramCall batch{
      TERVANO_BATCH,
      {"-C", "study", "--seed", "7", "--out", "../runs/seeded", "demand.in1", "region.fil"}};
  ASSERT_EQ(Run_program(batch, 300).status, 0);
  ProgramCall window{
      TERVANO_DESKTOP,
      {"--dir", "study", "--seed", "7", "--out", "../runs/window", "demand.in1", "region.fil"}};
  window.environment = {{"QT_QPA_PLATFORM", "offscreen"}};
  const ProgramEnd run = Run_program(window, 300);
  ASSERT_EQ(run.status, 0) << run.err;
  bool some_map_differs_from_the_unseeded_run = false;
  for (int year = 1; year <= 15; ++year) {
    const std::string map = "cov_all." + std::to_string(year);
    EXPECT_EQ(Read_file("runs/window/" + map), Read_file("runs/seeded/" + map)) << map;
    some_map_differs_from_the_unseeded_run |=
        Read_file("runs/seeded/" + map) != Read_file("runs/a/" + map);
  }
  EXPECT_TRUE(some_map_differs_from_the_unseeded_run);
}

}  // namespace
}  // namespace tervano::testing
