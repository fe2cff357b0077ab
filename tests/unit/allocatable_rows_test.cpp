// The open cells per row of the region file, counted by every number of
// parts to the counts of one process: each part counts its share of the
// file's bytes, wherever the cut between shares falls.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/cell_parts.h"
#include "input/input.h"
#include "test_dir.h"
#include "thread_parts.h"

namespace tervano::testing {
namespace {

constexpr const char* HEADER =
    "ncols 4\nnrows 3\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n";
constexpr const char* HEADER_CRLF =
    "ncols 4\r\nnrows 3\r\nxllcorner 0\r\nyllcorner 0\r\ncellsize 1\r\nNODATA_value -9999\r\n";

struct CountCase {
  const char* name;
  std::string text;                 // the region file; empty: no file
  bool header;                      // output_switch > 0: six header lines are passed
  std::vector<long long> expected;  // 3 rows x 4 columns
};

class AllocatableCellsByRow : public TempDirTest, public ::testing::WithParamInterface<CountCase> {
 protected:
  // The counts of `parts` parts (0: one process without parts), the same on
  // every part.
  std::vector<long long> Counts(int nrows, int ncols, bool header, int parts) {
    const auto count = [&](CellParts* mine) {
      RunContext run;
      run.folders.study = dir_.string();
      run.state.region_file_name = "region.fil";
      run.state.nrows = nrows;
      run.state.ncols = ncols;
      run.state.output_switch = header ? 1 : 0;
      run.state.parts = mine;
      return Allocatable_cells_by_row(run);
    };
    if (parts == 0) return count(nullptr);
    ThreadParts threads(parts);
    std::vector<std::vector<long long>> by_part(parts);
    threads.Run_each([&](int p) { by_part[p] = count(&threads.Of(p)); });
    for (int p = 1; p < parts; ++p) EXPECT_EQ(by_part[p], by_part[0]) << "part " << p;
    return by_part[0];
  }
};

TEST_P(AllocatableCellsByRow, EveryNumberOfPartsCountsAsOneProcess) {
  const CountCase& c = GetParam();
  if (!c.text.empty()) Write_file(dir_ / "region.fil", c.text);
  for (int parts = 0; parts <= 4; ++parts)
    EXPECT_EQ(Counts(3, 4, c.header, parts), c.expected) << parts << " parts";
}

// -9899 is the first allocatable code; no data (-9999), protected codes
// (-9998 .. -9901) and -9900 are not.
INSTANTIATE_TEST_SUITE_P(
    Files, AllocatableCellsByRow,
    ::testing::Values(
        CountCase{"RowPerLine",
                  std::string(HEADER) + "0 1 -9999 2\n-9998 -9899 -9900 0\n7 1 1 -9901\n",
                  true,
                  {3, 2, 3}},
        CountCase{"CrlfHeaderAndByteOrderMark",
                  "\xEF\xBB\xBF" + std::string(HEADER_CRLF) +
                      "0 1 -9999 2\r\n-9998 -9899 -9900 0\r\n7 1 1 -9901\r\n",
                  true,
                  {3, 2, 3}},
        CountCase{"NoHeaderValuesSplitUnevenly",
                  "0 1\r\n-9999 2 -9998 -9899 -9900\r\n\r\n0 7 1\n  1\t-9901   \n",
                  false,
                  {3, 2, 3}},
        CountCase{"OneLineAfterAByteOrderMark",
                  "\xEF\xBB\xBF"
                  "0 1 -9999 2 -9998 -9899 -9900 0 7 1 1 -9901",
                  false,
                  {3, 2, 3}},
        // A value that is no integer counts as not allocatable.
        CountCase{"MalformedValues",
                  std::string(HEADER) + "0 x 1.5 2\n3 3 3 3\n+4 -0 2147483648 4\n",
                  true,
                  {2, 4, 3}},
        // The rows the file does not reach count nothing.
        CountCase{"TooFewValues", std::string(HEADER) + "0 1 2 3\n4 5\n", true, {4, 2, 0}},
        // Values after the last cell are not the grid's.
        CountCase{"TooManyValues",
                  std::string(HEADER) + "0 0 0 0\n0 0 0 0\n0 0 0 0\n0 0 0 0\n",
                  true,
                  {4, 4, 4}},
        CountCase{"HeaderEndsEarly", "ncols 4\nnrows 3\n0 0 0 0\n0 0 0 0\n", true, {0, 0, 0}},
        CountCase{"NoFile", "", true, {0, 0, 0}}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return info.param.name; });

// A larger grid whose values are spread over lines of random lengths,
// counted by the very values written.
TEST_F(AllocatableCellsByRow, ValuesSpreadOverLinesOfAnyLength) {
  constexpr int NROWS = 37, NCOLS = 11;
  std::mt19937 random(26);
  const std::vector<int> codes = {-9999, -9998, -9950, -9900, -9899, 0, 1, 2, 13};
  std::vector<long long> expected(NROWS, 0);
  std::string text =
      "ncols 11\r\nnrows 37\r\nxllcorner 0\r\nyllcorner 0\r\ncellsize 1\r\n"
      "NODATA_value -9999\r\n";
  for (int i = 0; i < NROWS * NCOLS; ++i) {
    const int code = codes[random() % codes.size()];
    if (code >= -9899) ++expected[i / NCOLS];
    text += std::to_string(code);
    text += random() % 5 == 0 ? (random() % 2 ? "\r\n" : "\n") : (random() % 3 ? " " : "\t  ");
  }
  Write_file(dir_ / "region.fil", text);
  for (int parts = 0; parts <= 4; ++parts)
    EXPECT_EQ(Counts(NROWS, NCOLS, true, parts), expected) << parts << " parts";
}

}  // namespace
}  // namespace tervano::testing
