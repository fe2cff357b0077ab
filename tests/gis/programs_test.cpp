// tervano-import and tervano-export as a user starts them: help with an
// example, one line and a non-zero status on failure, GDAL's progress.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "files.h"
#include "gis_fixture.h"

namespace tervano::testing {
namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

class ProgramsTest : public GisTest {
 protected:
  // Runs the program in the test directory; the arguments are separated by
  // blanks (none of them holds one).
  static Outcome Run(const std::string& program, const std::string& arguments) {
    const ProgramEnd end = Run_program({program, Words(arguments)});
    return {end.status, end.out, end.err};
  }
};

TEST_F(ProgramsTest, HelpFailureAndProgress) {
  for (const char* program : {TERVANO_IMPORT_PROGRAM, TERVANO_EXPORT_PROGRAM}) {
    const Outcome help = Run(program, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Example:"), std::string::npos) << program;
    EXPECT_EQ(Run(program, "-frobnicate x").status, 64) << program;
  }

  Write_file("classes.csv", "value,type,name,colour\n1,0,A,#000000\n");
  Make_raster("lc.tif", {}, GDT_Byte, std::vector<double>(12, 2));
  const Outcome refused = Run(TERVANO_IMPORT_PROGRAM, "-classes classes.csv lc.tif run");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "tervano-import: lc.tif: value 2 is missing from the class table classes.csv\n");

  Write_file("classes.csv", "value,type,name,colour\n2,0,A,#000000\n");
  const Outcome imported = Run(TERVANO_IMPORT_PROGRAM, "-classes classes.csv lc.tif run");
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out.substr(0, 10), "0...10...2");
  EXPECT_NE(imported.out.find("Study area: 3 x 4 cells of 0.09 ha, 1 type, 1 region"),
            std::string::npos)
      << imported.out;
  EXPECT_EQ(Run(TERVANO_IMPORT_PROGRAM, "-classes classes.csv lc.tif run").status, 1);

  const Outcome missing = Run(TERVANO_EXPORT_PROGRAM, "-q nowhere");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "tervano-export: nowhere/main.1: cannot be opened or read\n");
  const Outcome exported = Run(TERVANO_EXPORT_PROGRAM, "-q -o maps run cov_all.0");
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out, "1 GeoTIFF written\n");
  EXPECT_TRUE(File_exists("maps/cov_all.0.tif"));
}

// A study area beyond the classic limits is made all the same, and the
// program says how to run it.
TEST_F(ProgramsTest, ImportSaysWhenLargeIsNeeded) {
  Write_file("classes.csv", "value,type,name,colour\n2,0,A,#000000\n");
  RasterGrid wide;
  wide.ncols = 129;
  wide.nrows = 2;
  Make_raster("lc.tif", wide, GDT_Byte, std::vector<double>(258, 2));
  const Outcome imported = Run(TERVANO_IMPORT_PROGRAM, "-q -classes classes.csv lc.tif run");
  EXPECT_EQ(imported.status, 0);
  EXPECT_NE(imported.out.find("Beyond the classic limits (108 x 128 cells, 5 types, 1 region, "
                              "12 factors): run it with --large:\n  tervano-batch --large -C run "
                              "demand.in1 region.fil\n"),
            std::string::npos)
      << imported.out;
}

// The tolerances of main.1 follow the cell size: one cell of the smallest
// type passes for the largest deviation; the study area passes the check
// and runs.
TEST_F(ProgramsTest, ImportChoosesTolerancesWholeCellsCanMeet) {
  Write_file("classes.csv", "value,type,name,colour\n1,0,A,#000000\n2,1,B,#ffffff\n");
  struct Case {
    double side;  // metres
    int side_cells;
    int b_cells;
    const char* tolerances;
    const char* said;
  };
  const Case cases[] = {
      {3000, 10, 3, "0 17 34\n",
       "17 % on average, 34 % per type: one cell is 33 % of the smallest "
       "type, B with 3 cells"},
      {30, 10, 40, "0 1.3 2.5\n",
       "1.3 % on average, 2.5 % per type: one cell is 2.5 % of the "
       "smallest type, B with 40 cells"},
      {30, 20, 200, "0 0.5 1\n",
       "0.5 % on average, 1 % per type: one cell is 0.5 % of the smallest type, A with 200 cells"},
  };
  for (const Case& c : cases) {
    const std::string dir = "run" + std::to_string(c.b_cells);
    RasterGrid grid;
    grid.ncols = c.side_cells;
    grid.nrows = c.side_cells;
    grid.side = c.side;
    std::vector<double> values(c.side_cells * c.side_cells, 1);
    for (int i = 0; i < c.b_cells; ++i) values[i] = 2;
    Make_raster(dir + ".tif", grid, GDT_Byte, values);
    const Outcome imported =
        Run(TERVANO_IMPORT_PROGRAM, "-q -classes classes.csv " + dir + ".tif " + dir);
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_NE(imported.out.find(c.said), std::string::npos) << imported.out;
    EXPECT_NE(Read_file(dir + "/main.1").find(std::string("\n") + c.tolerances), std::string::npos)
        << Read_file(dir + "/main.1");
    const Outcome check =
        Run(TERVANO_BATCH_PROGRAM, "--check -C " + dir + " demand.in1 region.fil");
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(Run(TERVANO_BATCH_PROGRAM, "-C " + dir + " demand.in1 region.fil").status, 0) << dir;
  }
}

// -overwrite replaces a study area, not the results of its runs: they are
// named, and nothing is touched; nor is a source that the new area's files
// would replace.
TEST_F(ProgramsTest, ImportRefusesToLeaveResultsOrToReplaceItsSources) {
  Write_file("classes.csv", "value,type,name,colour\n2,0,A,#000000\n");
  Make_raster("lc.tif", {}, GDT_Byte, std::vector<double>(12, 2));
  ASSERT_EQ(Run(TERVANO_IMPORT_PROGRAM, "-q -classes classes.csv lc.tif run").status, 0);
  for (const char* result : {"run/log.fil", "run/cov_all.1", "run/calibrate_roc.csv"})
    Write_file(result, "an earlier run's\n");
  const std::string main_1 = Read_file("run/main.1");

  const Outcome results =
      Run(TERVANO_IMPORT_PROGRAM, "-q -overwrite -classes classes.csv lc.tif run");
  EXPECT_EQ(results.status, 1);
  EXPECT_EQ(results.err,
            "tervano-import: run holds the results of runs of its study area (calibrate_roc.csv, "
            "cov_all.1, log.fil); remove them or import into another folder: a new study area "
            "does not replace them\n");
  EXPECT_EQ(Read_file("run/main.1"), main_1);

  for (const char* result : {"run/log.fil", "run/cov_all.1", "run/calibrate_roc.csv"})
    std::filesystem::remove(result);
  // The class table kept in the study area under the name of the area's own.
  std::filesystem::copy_file("classes.csv", "run/classes.csv",
                             std::filesystem::copy_options::overwrite_existing);
  const Outcome source =
      Run(TERVANO_IMPORT_PROGRAM, "-q -overwrite -classes run/classes.csv lc.tif run");
  EXPECT_EQ(source.status, 1);
  EXPECT_EQ(source.err,
            "tervano-import: run/classes.csv: the study area's classes.csv would replace it; keep "
            "the sources outside DST_DIR or name them otherwise\n");
  EXPECT_EQ(Read_file("run/classes.csv"), Read_file("classes.csv"));
  EXPECT_EQ(Run(TERVANO_IMPORT_PROGRAM, "-q -overwrite -classes classes.csv lc.tif run").status, 0);
}

// Export replaces a GeoTIFF only with -overwrite.
TEST_F(ProgramsTest, ExportRefusesAnExistingFileWithoutOverwrite) {
  Write_file("classes.csv", "value,type,name,colour\n2,0,A,#000000\n");
  Make_raster("lc.tif", {}, GDT_Byte, std::vector<double>(12, 2));
  ASSERT_EQ(Run(TERVANO_IMPORT_PROGRAM, "-q -classes classes.csv lc.tif run").status, 0);
  ASSERT_EQ(Run(TERVANO_EXPORT_PROGRAM, "-q -o maps run cov_all.0").status, 0);
  Write_file("maps/cov_all.0.tif", "mine");
  const Outcome refused = Run(TERVANO_EXPORT_PROGRAM, "-q -o maps run cov_all.0");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "tervano-export: maps/cov_all.0.tif: exists; -overwrite replaces it\n");
  EXPECT_EQ(Read_file("maps/cov_all.0.tif"), "mine");
  EXPECT_EQ(Run(TERVANO_EXPORT_PROGRAM, "-q -overwrite -o maps run cov_all.0").status, 0);
  EXPECT_NE(Read_file("maps/cov_all.0.tif"), "mine");

  // A GeoTIFF's name that is a link to the study area's initial map.
  std::filesystem::create_symlink("cov_all.0", "run/age.0.tif");
  const Outcome input = Run(TERVANO_EXPORT_PROGRAM, "-q -overwrite run age.0");
  EXPECT_EQ(input.status, 1);
  EXPECT_EQ(input.err,
            "tervano-export: run/age.0.tif: is the study area's initial land-cover map cov_all.0; "
            "a tool never overwrites it: name another file\n");
}

}  // namespace
}  // namespace tervano::testing
