// tervano-import and tervano-export as a user starts them: help with an
// example, one line and a non-zero status on failure, GDAL's progress.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "child_process.h"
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

}  // namespace
}  // namespace tervano::testing
