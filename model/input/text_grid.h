// Text grids read whole, for the tools, the input check and the warnings
// about grid headers: the ESRI keyword header (as GDAL's AAIGrid driver and
// the run's maps write it) and every value of the grid, with a fault
// returned as an InputProblem instead of ending a run. Values parse exactly
// as a run parses them (TokenReader's parsers). The run itself reads its
// grids with TokenReader and passes six header lines unread. A large grid
// is parsed on several threads, to the same values and the same fault.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/thread_pool.h"
#include "input/problem.h"

namespace tervano {

// The keyword lines at the top of a grid file: "ncols", "nrows",
// "xllcorner" or "xllcenter", "yllcorner" or "yllcenter", "cellsize",
// "NODATA_value" (and GDAL's "dx", "dy"), in any letter case, each followed
// by one value. A line that is anything else ends the header.
struct GridHeader {
  int lines = 0;                // keyword lines found (0: no header)
  std::size_t body_offset = 0;  // first byte after them
  std::optional<long long> ncols;
  std::optional<long long> nrows;
  std::optional<double> xll;  // as written; a centre when xll_is_centre
  std::optional<double> yll;
  bool xll_is_centre = false;  // xllcenter: the centre of the lower-left cell
  bool yll_is_centre = false;
  std::optional<double> cellsize;
  std::optional<double> nodata;  // NaN for "nan"
};

GridHeader Parse_grid_header(std::string_view text);

// Where the values begin.
enum class HeaderRule {
  keywords,   // after the keyword lines, however many there are
  six_lines,  // after six lines, as a run with output switch > 0 reads
  none,       // at the first byte, as a run with output switch <= 0 reads
};

struct GridRequest {
  long long nrows = 0;  // the grid's shape; 0 and 0: the header's
  long long ncols = 0;
  HeaderRule header = HeaderRule::keywords;
  // Integer grids: also take integers written as reals ("3.0", "3.000000",
  // "-9999.0"), as GDAL writes integer rasters stored as floats.
  bool integers_as_reals = false;
  // Values after the last cell are left unread, as a run leaves them,
  // instead of being a fault.
  bool extra_values_allowed = false;
  // The threads that parse a large grid (0: one per core); every count
  // gives the same values and the same first fault.
  int threads = 1;
};

template <class Value>
struct TextGrid {
  GridHeader header;
  long long nrows = 0;
  long long ncols = 0;
  std::vector<Value> values;  // row-major: row 0 first, column 0 first

  const Value& at(long long row, long long column) const { return values[row * ncols + column]; }
};

// Reads a whole grid: int as the run's "%d", float as its "%f", double as
// its "%lf". Returns the first fault: the file cannot be read, no shape is
// known, a six-line header ends early, a value is missing or malformed
// (with its row and column), or values are left over after the last cell.
std::optional<InputProblem> Read_text_grid(const std::string& file_name, const GridRequest& request,
                                           TextGrid<int>& grid);
std::optional<InputProblem> Read_text_grid(const std::string& file_name, const GridRequest& request,
                                           TextGrid<float>& grid);
std::optional<InputProblem> Read_text_grid(const std::string& file_name, const GridRequest& request,
                                           TextGrid<double>& grid);

// The same from a file's text already in memory; file_name names it in
// the problem.
std::optional<InputProblem> Parse_text_grid(std::string_view text, const std::string& file_name,
                                            const GridRequest& request, TextGrid<int>& grid);
std::optional<InputProblem> Parse_text_grid(std::string_view text, const std::string& file_name,
                                            const GridRequest& request, TextGrid<float>& grid);
std::optional<InputProblem> Parse_text_grid(std::string_view text, const std::string& file_name,
                                            const GridRequest& request, TextGrid<double>& grid);

// What a run's reading of a grid file would take wrongly without a word:
// the run passes six header lines unread (header_skipped: output switch
// > 0) and reads nrows x ncols values. Empty when nothing disagrees; else
// one sentence naming the shapes: a keyword header whose ncols or nrows
// differ from the run's, more values than the run's cells, or a header of
// five keyword lines whose sixth line is data.
std::string Grid_shape_disagreement(std::string_view text, long long nrows, long long ncols,
                                    bool header_skipped);
// The same with the values counted on up to `threads` threads.
std::string Grid_shape_disagreement(std::string_view text, long long nrows, long long ncols,
                                    bool header_skipped, HelperThreads& helpers, int threads);
// The same from what a reader found of the file without holding its text:
// its keyword lines, whether any byte follows them, and the number of its
// values (from the first byte, or after six lines when header_skipped;
// nothing when it has fewer lines).
std::string Grid_shape_disagreement(const GridHeader& header, bool bytes_after_header,
                                    std::optional<long long> values, long long nrows,
                                    long long ncols, bool header_skipped);

// An integer written as a real ("3.0", "-9999.000000", "1e3"): false when
// the token is no number, not whole or beyond int's range.
bool Parse_integral_real(std::string_view token, int& value);

}  // namespace tervano
