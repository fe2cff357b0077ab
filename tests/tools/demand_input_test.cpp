// tervano-demand on what a user gives it: a table saved by a spreadsheet,
// and a region map without any region.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "child_process.h"
#include "files.h"
#include "scratch_dir.h"

namespace tervano::testing {
namespace {

// The Olinda example's table as Excel's "CSV UTF-8" saves it gives the
// scenario of the plain table.
TEST(DemandInput, SpreadsheetTableReadsAsThePlainOne) {
  ScratchDir scratch;
  std::filesystem::copy(TERVANO_OLINDA, "run", std::filesystem::copy_options::recursive);
  Write_file("run/plain.csv",
             "year,0,1,2,3,4\n2000,146.61,3721.95,1657.26,1817.64,828.63\n"
             "2015,146.61,4529.79,1556.55,1412.52,526.61\n");
  Write_file("run/excel.csv",
             "\xEF\xBB\xBF\"year\",\"0\",\"1\",\"2\",\"3\",\"4\"\r\n"
             "2000,146.61,3721.95,1657.26,1817.64,828.63\r\n"
             "\"2015\",\"146.61\",4529.79,1556.55,1412.52,526.61\r\n");
  for (const char* table : {"plain", "excel"}) {
    const ProgramEnd end = Run_program(
        {TERVANO_DEMAND, Words(std::string("-C run -csv ") + table + ".csv " + table + ".in")});
    ASSERT_EQ(end.status, 0) << table << ": " << end.err;
  }
  EXPECT_EQ(Read_file("run/excel.in"), Read_file("run/plain.in"));
}

TEST(DemandInput, RegionMapWithoutARegionIsRefused) {
  ScratchDir scratch;
  std::filesystem::copy(TERVANO_OLINDA, "run", std::filesystem::copy_options::recursive);
  std::string nodata =
      "ncols 110\nnrows 108\nxllcorner 0\nyllcorner 0\ncellsize 90\n"
      "NODATA_value -9999\n";
  for (int cell = 0; cell < 108 * 110; ++cell) nodata += "-9999 ";
  Write_file("run/regnodata.fil", nodata);
  Write_file("run/areas.csv", "year,0,1,2,3,4\n2000,1,1,1,1,1\n");
  const ProgramEnd end = Run_program(
      {TERVANO_DEMAND, Words("-C run -region regnodata.fil -csv areas.csv demand.in2")});
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.err,
            "tervano-demand: regnodata.fil has no cell of any region (every cell is no data): a "
            "demand needs the area of a region\n");
  EXPECT_FALSE(File_exists("run/demand.in2"));
}

}  // namespace
}  // namespace tervano::testing
