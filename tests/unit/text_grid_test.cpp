/*
 * Exercises a text grid reader and writer through real files: header parsing on a string alone,
 * then whole reads, then writes that are read back. A read takes a request with the shape in rows
 * and columns, a header rule and the choice to take integers written as reals; an empty request
 * leaves the shape to the header. Success is an empty optional, and a failure is a problem object
 * that Describe turns into one line starting with the file's name. Cell positions in these lines
 * count from 0, row first.
 */
#include "input/text_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "input/tokens.h"
#include "output/grid_writer.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

using TextGridTest = TempDirTest;

// The header of the run's maps and the one of GDAL's AAIGrid driver, which
// leaves NODATA_value out when the raster has no no-data value.
constexpr const char* MAP_HEADER =
    "ncols    3\nnrows    2\nxllcorner  1.500000\nyllcorner  -2.000000\n"
    "cellsize   20.000000\nNODATA_value   -9999\n";
constexpr const char* GDAL_HEADER_WITHOUT_NODATA =
    "ncols        3\nnrows        2\nxllcorner    -2000000.000000000000\n"
    "yllcorner    1500000.000000000000\ncellsize     3000.000000000000\n";

TEST(GridHeader, KeywordLinesAreCountedAndRead) {
  const GridHeader map = Parse_grid_header(std::string(MAP_HEADER) + "1 2 3\n4 5 6\n");
  EXPECT_EQ(map.lines, 6);
  // The offset is the header's length in characters, so the body starts right after the newline of
  // the last keyword line.
  EXPECT_EQ(map.body_offset, std::string(MAP_HEADER).size());
  EXPECT_EQ(map.ncols, 3);
  EXPECT_EQ(map.nrows, 2);
  EXPECT_EQ(map.xll, 1.5);
  EXPECT_EQ(map.yll, -2.0);
  EXPECT_EQ(map.cellsize, 20.0);
  EXPECT_EQ(map.nodata, -9999.0);

  const GridHeader gdal = Parse_grid_header(std::string(GDAL_HEADER_WITHOUT_NODATA) + "11 11 42\n");
  EXPECT_EQ(gdal.lines, 5);
  EXPECT_EQ(gdal.body_offset, std::string(GDAL_HEADER_WITHOUT_NODATA).size());
  EXPECT_EQ(gdal.xll, -2000000.0);
  EXPECT_EQ(gdal.cellsize, 3000.0);
  // A missing no-data line stays an empty optional, which keeps it apart from a header that names
  // one, even one of nan as below.
  EXPECT_FALSE(gdal.nodata.has_value());

  // Letter case, centres, CRLF line ends, a "nan" no-data value.
  const GridHeader mixed = Parse_grid_header(
      "NCOLS 4\r\nNRows 1\r\nXLLCENTER 0.5\r\nyllCenter 2.5\r\nCELLSIZE 1\r\nnodata_value nan\r\n"
      "1 2 3 4\r\n");
  EXPECT_EQ(mixed.lines, 6);
  EXPECT_EQ(mixed.ncols, 4);
  EXPECT_TRUE(mixed.xll_is_centre);
  EXPECT_TRUE(mixed.yll_is_centre);
  EXPECT_EQ(mixed.yll, 2.5);
  ASSERT_TRUE(mixed.nodata.has_value());
  // NaN compares unequal to itself, so an equality check could not confirm it.
  EXPECT_TRUE(std::isnan(*mixed.nodata));

  // No header at all; a line that is no keyword line ends the header.
  EXPECT_EQ(Parse_grid_header("1 2\n3 4\n").lines, 0);
  // "rows" is not a keyword, so counting stops after the ncols line; below, "ncols 2 3" fails at
  // once because a keyword line holds exactly one value.
  EXPECT_EQ(Parse_grid_header("ncols 2\nrows 2\n1 2\n").lines, 1);
  EXPECT_EQ(Parse_grid_header("ncols 2 3\n1 2\n").lines, 0);
  // The run's header with anything on its lines: only keyword lines count.
  EXPECT_EQ(Parse_grid_header("a\nb\nc\nd\ne\nf\n1 2\n").lines, 0);
}

TEST_F(TextGridTest, ShapeAndValuesComeFromTheHeader) {
  // A five-line header followed by data is read from the sixth line on.
  Write_file("five.asc", std::string(GDAL_HEADER_WITHOUT_NODATA) + "11 21 31\n41 52 -9999\n");
  TextGrid<int> grid;
  ASSERT_EQ(Read_text_grid("five.asc", {}, grid), std::nullopt);
  EXPECT_EQ(grid.nrows, 2);
  EXPECT_EQ(grid.ncols, 3);
  // The values lie row after row, and a -9999 in the body is kept as an ordinary value.
  EXPECT_EQ(grid.values, (std::vector<int>{11, 21, 31, 41, 52, -9999}));
  // Row 1, column 0 is index 1 * 3 + 0 = 3, the fourth value.
  EXPECT_EQ(grid.at(1, 0), 41);

  // The run's way of passing six lines eats the first data row instead.
  GridRequest six{2, 3, HeaderRule::six_lines};
  // Six lines are the five header lines plus "11 21 31". That leaves 3 of the 6 values, so the
  // first gap is index 3, which is row 1, column 0.
  const auto problem = Read_text_grid("five.asc", six, grid);
  ASSERT_TRUE(problem.has_value());
  EXPECT_EQ(Describe(*problem),
            "five.asc: row 1, column 0: value missing: the file ends after 3 of 6 values");
}

TEST_F(TextGridTest, ValuesParseAsTheRunParsesThem) {
  // Chosen to expose a detour in the conversion: 16777217 is 2^24 + 1, which a float cannot hold,
  // the long decimal lies just above the midpoint of two floats, and 1e-50 becomes zero as a float
  // but not as a double.
  const std::vector<std::string> tokens = {"0.1", "-2.5e-3", "16777217", "1.00000005960464477550",
                                           "7.",  "+3",      "1e-50"};
  std::string text;
  // One token per line, yet the request below asks for one row of seven: line breaks separate
  // values like blanks and do not end a row.
  for (const auto& token : tokens) text += token + "\n ";
  Write_file("reals", text);
  TextGrid<float> reals;
  TextGrid<double> doubles;
  ASSERT_EQ(Read_text_grid("reals", {1, 7, HeaderRule::none}, reals), std::nullopt);
  ASSERT_EQ(Read_text_grid("reals", {1, 7, HeaderRule::none}, doubles), std::nullopt);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    float as_real = 0;
    double as_double = 0;
    ASSERT_TRUE(TokenReader::Parse_real(tokens[i], as_real));
    ASSERT_TRUE(TokenReader::Parse_double(tokens[i], as_double));
    EXPECT_EQ(std::memcmp(&reals.values[i], &as_real, sizeof as_real), 0) << tokens[i];
    EXPECT_EQ(std::memcmp(&doubles.values[i], &as_double, sizeof as_double), 0) << tokens[i];
  }
}

// For a token that is refused in both modes the value is not compared, and its 0 in the table
// means nothing.
struct IntegerCase {
  const char* token;
  bool strict;    // taken as the run takes integers
  bool as_reals;  // taken with integers_as_reals
  int value;
};

TEST_F(TextGridTest, IntegersWrittenAsRealsOnlyOnRequest) {
  // "1e10" is whole but beyond int's range, so it is refused like "3.5". "2147483647.0" must be
  // accepted exactly: in single precision it would round to 2147483648 and fall outside the range.
  const IntegerCase cases[] = {
      {"3", true, true, 3},         {"3.0", false, true, 3},
      {"3.000000", false, true, 3}, {"-9999.0", false, true, -9999},
      {"1e3", false, true, 1000},   {"-0.0", false, true, 0},
      {"3.5", false, false, 0},     {"1e10", false, false, 0},
      {"abc", false, false, 0},     {"2147483647.0", false, true, 2147483647},
      {"nan", false, false, 0}};
  for (const auto& c : cases) {
    Write_file("grid", std::string(c.token) + "\n");
    for (const bool as_reals : {false, true}) {
      GridRequest request{1, 1, HeaderRule::none, as_reals};
      TextGrid<int> grid;
      const auto problem = Read_text_grid("grid", request, grid);
      const bool expected = as_reals ? c.as_reals : c.strict;
      EXPECT_EQ(!problem.has_value(), expected) << c.token << " as_reals " << as_reals;
      if (problem) {
        // The message is the same in both modes, also for a number that is whole but too large.
        EXPECT_EQ(Describe(*problem),
                  "grid: row 0, column 0: \"" + std::string(c.token) + "\" is not an integer");
      } else {
        EXPECT_EQ(grid.values[0], c.value) << c.token;
      }
    }
  }
}

// The name serves twice: as the file to write and as the start of the expected report.
struct FaultCase {
  const char* name;
  std::string text;
  GridRequest request;
  const char* report;
};

TEST_F(TextGridTest, EveryFaultIsReportedWithItsPlace) {
  // In "short" five values fill indices 0 to 4, so index 5, row 1, column 2, is missing. "wide"
  // asks for 2^32 cells, a product that wraps to 0 in 32 bits; it must be refused for its size
  // before its single value is looked at.
  const FaultCase cases[] = {
      {"short",
       "1 2 3\n4 5\n",
       {2, 3, HeaderRule::none},
       "short: row 1, column 2: value missing: the file ends after 5 of 6 values"},
      {"malformed",
       "1 2 3\n4 x5 6\n",
       {2, 3, HeaderRule::none},
       "malformed: row 1, column 1: \"x5\" is not an integer"},
      {"extra",
       "1 2 3\n4 5 6 7\n",
       {2, 3, HeaderRule::none},
       "extra: more values than the 2 x 3 cells of the grid (\"7\" follows the last cell)"},
      {"shapeless", "1 2 3\n", {}, "shapeless: no grid shape: the header gives no ncols and nrows"},
      {"cut",
       "ncols 3\nnrows 1\n1 2 3\n",
       {1, 3, HeaderRule::six_lines},
       "cut: header has fewer than six lines"},
      {"wide",
       "1\n",
       {65536, 65536, HeaderRule::none},
       "wide: a grid of 65536 x 65536 cells cannot be read"},
  };
  for (const auto& c : cases) {
    Write_file(c.name, c.text);
    TextGrid<int> grid;
    const auto problem = Read_text_grid(c.name, c.request, grid);
    ASSERT_TRUE(problem.has_value()) << c.name;
    EXPECT_EQ(Describe(*problem), c.report);
  }
  TextGrid<float> reals;
  Write_file("real", "1.5 2,5\n");
  // A decimal comma does not split the token: "2,5" is quoted whole and counts as one value.
  EXPECT_EQ(Describe(*Read_text_grid("real", {1, 2, HeaderRule::none}, reals)),
            "real: row 0, column 1: \"2,5\" is not a number");
  EXPECT_EQ(Describe(*Read_text_grid("absent", {1, 2, HeaderRule::none}, reals)),
            "absent: cannot be opened or read");
}

TEST_F(TextGridTest, WrittenGridsHaveTheMapsLayoutAndReadBack) {
  // Columns come first here, then rows, the two corner coordinates and the cell size; a
  // GridRequest takes rows first.
  const GridPlacement placement{3, 2, 1.5, -2, 20};
  EXPECT_EQ(Format_grid_header(placement), MAP_HEADER);

  const std::vector<int> codes = {2, -9999, 0, 1, 1, 0};
  ASSERT_TRUE(Write_text_grid("cover", placement, codes));
  // Each value is followed by a newline and a blank, with nothing to mark the end of a row, so the
  // file ends in a blank that the reader has to accept.
  EXPECT_EQ(Read_file("cover"), std::string(MAP_HEADER) + "2\n -9999\n 0\n 1\n 1\n 0\n ");
  // Without a placement no header is written, and such a file can be read only with a shape in the
  // request.
  ASSERT_TRUE(Write_text_grid("bare", std::nullopt, codes));
  EXPECT_EQ(Read_file("bare"), "2\n -9999\n 0\n 1\n 1\n 0\n ");

  TextGrid<int> cover;
  ASSERT_EQ(Read_text_grid("cover", {}, cover), std::nullopt);
  EXPECT_EQ(cover.values, codes);
  EXPECT_EQ(cover.header.xll, 1.5);

  const std::vector<float> shares = {0.25f, 1, 0, 0.125f, 1e-7f, 3.4e38f};
  ASSERT_TRUE(Write_text_grid("prob", placement, shares, 11, 6));
  // Width 11 and six decimals give 11 characters per value, plus newline and blank 13, so 26
  // characters cover the first two values.
  EXPECT_EQ(Read_file("prob").substr(std::string(MAP_HEADER).size(), 26),
            "   0.250000\n    1.000000\n ");
  // A value wider than the usual formats is written whole.
  ASSERT_TRUE(Write_text_grid("wide", std::nullopt, {3.4e38f}, 60, 20));
  // 3.4e38 has 39 digits before the point; with the point and 20 decimals that makes 60
  // characters.
  TextGrid<float> wide;
  ASSERT_EQ(Read_text_grid("wide", {1, 1, HeaderRule::none}, wide), std::nullopt);
  EXPECT_EQ(wide.values[0], 3.4e38f);

  // A directory that does not exist is not created; the writer reports the failure by its result.
  EXPECT_FALSE(Write_text_grid("no/such/dir/grid", std::nullopt, codes));
}

}  // namespace
}  // namespace tervano::testing
