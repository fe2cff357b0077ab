/*
 * Turns the text of a grid into a header and a table of values, and returns the first fault as an
 * InputProblem instead of ending the run. The Read_text_grid functions load a file and the
 * Parse_text_grid functions take text already in memory; both end in Parse_grid, which settles
 * where the values start, then the shape, then the values. Grid_shape_disagreement stands apart:
 * it compares the header and the value count with an expected shape and words what differs,
 * without storing values.
 */
#include "input/text_grid.h"

#include <climits>
#include <cmath>
#include <limits>
#include <new>
#include <type_traits>

#include "input/grid_values.h"
#include "input/tokens.h"

namespace tervano {

namespace {

// The largest grid a study area may have (nrows * ncols).
constexpr long long MAX_CELLS = INT_MAX;

bool Same_word(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::optional<long long> Parse_count(std::string_view token) {
  int value = 0;
  if (!TokenReader::Parse_int(token, value)) return std::nullopt;
  return value;
}

std::optional<double> Parse_number(std::string_view token) {
  double value = 0;
  if (TokenReader::Parse_double(token, value)) return value;
  return std::nullopt;
}

// Takes one keyword line into the header; false when the line is not one.
bool Take_keyword_line(std::string_view line, GridHeader& header) {
  std::size_t pos = 0;
  std::string_view keyword, value, extra;
  if (!Next_token(line, pos, keyword) || !Next_token(line, pos, value)) return false;
  // A keyword line has exactly two tokens, so a row of three or more values ends the header, as
  // does a blank line.
  if (Next_token(line, pos, extra)) return false;
  const auto is = [&](std::string_view word) { return Same_word(keyword, word); };
  if (is("ncols")) {
    // A count that does not parse leaves the field empty, yet the line still counts as a header
    // line. When a keyword comes twice, the later line decides.
    header.ncols = Parse_count(value);
  } else if (is("nrows")) {
    header.nrows = Parse_count(value);
  } else if (is("xllcorner") || is("xllcenter")) {
    header.xll = Parse_number(value);
    header.xll_is_centre = is("xllcenter");
  } else if (is("yllcorner") || is("yllcenter")) {
    header.yll = Parse_number(value);
    header.yll_is_centre = is("yllcenter");
  } else if (is("cellsize")) {
    header.cellsize = Parse_number(value);
  } else if (is("nodata_value")) {
    header.nodata = Same_word(value, "nan") || Same_word(value, "-nan")
                        ? std::numeric_limits<double>::quiet_NaN()
                        : Parse_number(value);
  } else if (!is("dx") && !is("dy")) {
    return false;
  }
  return true;
}

// The offset right after the n-th newline, or nothing when the text has
// fewer lines.
std::optional<std::size_t> After_lines(std::string_view text, int n) {
  std::size_t pos = 0;
  for (int line = 0; line < n; ++line) {
    const std::size_t newline = text.find('\n', pos);
    // A last line without a newline does not count. Six ended lines with nothing behind them give
    // an offset at the end of the text, so the body is there but empty.
    if (newline == std::string_view::npos) return std::nullopt;
    pos = newline + 1;
  }
  return pos;
}

// An integer grid may take reals with no fraction if the request allows it: 3.0 then becomes 3,
// while 3.5 stays a fault.
bool Parse_value(std::string_view token, const GridRequest& request, int& value) {
  return TokenReader::Parse_int(token, value) ||
         (request.integers_as_reals && Parse_integral_real(token, value));
}
bool Parse_value(std::string_view token, const GridRequest&, float& value) {
  return TokenReader::Parse_real(token, value);
}
bool Parse_value(std::string_view token, const GridRequest&, double& value) {
  return TokenReader::Parse_double(token, value);
}

template <class Value>
constexpr const char* KIND = std::is_same_v<Value, int> ? "an integer" : "a number";

std::string Quoted(std::string_view token) {
  constexpr std::size_t shown = 40;
  std::string quoted(1, '"');
  quoted.append(token.substr(0, shown));
  quoted.append(token.size() > shown ? "...\"" : "\"");
  return quoted;
}

template <class Value>
std::optional<InputProblem> Parse_grid(std::string_view text, const std::string& file_name,
                                       const GridRequest& request, TextGrid<Value>& grid) {
  grid = TextGrid<Value>();
  const auto problem = [&](std::string message) {
    return InputProblem{file_name, 0, -1, -1, std::move(message)};
  };
  grid.header = Parse_grid_header(text);
  const GridHeader& header = grid.header;

  std::size_t pos = 0;
  if (request.header == HeaderRule::keywords) {
    pos = header.body_offset;
  } else if (request.header == HeaderRule::six_lines) {
    const auto body = After_lines(text, 6);
    if (!body) return problem("header has fewer than six lines");
    pos = *body;
  }

  // A shape in the request wins over the header. Giving just one of the two numbers above zero
  // leaves the other at zero or below, which the check after this refuses.
  if (request.nrows > 0 || request.ncols > 0) {
    grid.nrows = request.nrows;
    grid.ncols = request.ncols;
  } else if (header.nrows && header.ncols) {
    grid.nrows = *header.nrows;
    grid.ncols = *header.ncols;
  } else {
    return problem("no grid shape: the header gives no ncols and nrows");
  }
  // The signs are tested first, so the division never meets a zero, and dividing avoids a product
  // that could overflow. For 50000 x 50000, 2147483647 / 50000 is 42949, less than 50000, so the
  // grid is refused.
  if (grid.nrows <= 0 || grid.ncols <= 0 || grid.nrows > MAX_CELLS / grid.ncols)
    return problem("a grid of " + std::to_string(grid.nrows) + " x " + std::to_string(grid.ncols) +
                   " cells cannot be read");

  const long long cells = grid.nrows * grid.ncols;
  try {
    grid.values.resize(static_cast<std::size_t>(cells));
  } catch (const std::bad_alloc&) {
    return problem("not enough memory for " + std::to_string(cells) + " values");
  }
  // Values lie row by row: value 7 of a grid with 3 columns is at row 2, column 1, all counted
  // from 0.
  const auto cell_problem = [&](long long i, std::string message) {
    return InputProblem{file_name, 0, i / grid.ncols, i % grid.ncols, std::move(message)};
  };
  const auto parse = [&](std::string_view token, Value& value) {
    return Parse_value(token, request, value);
  };
  const GridCells<Value> destination{grid.values.data(), static_cast<long>(grid.ncols),
                                     static_cast<long>(grid.ncols)};
  // Helper threads of the grid's own: a tool reads a grid now and then.
  HelperThreads helpers;
  const ValuesTaken taken = Parse_values(
      helpers, text, pos, cells, Threads_for_values(request.threads, cells), destination, parse);
  // The count is also the index of the first cell without a value. Whether the malformed token is
  // empty tells the end of the text from a token that does not parse.
  const long long i = taken.count;
  if (i < cells && taken.malformed.empty())
    return cell_problem(i, "value missing: the file ends after " + std::to_string(i) + " of " +
                               std::to_string(cells) + " values");
  if (i < cells) return cell_problem(i, Quoted(taken.malformed) + " is not " + KIND<Value>);
  // Parsing stops after the last cell, so one more token is enough to show a surplus. This point
  // is reached only when every cell has its value.
  pos = taken.end;
  std::string_view token;
  if (!request.extra_values_allowed && Next_token(text, pos, token))
    return problem("more values than the " + std::to_string(grid.nrows) + " x " +
                   std::to_string(grid.ncols) + " cells of the grid (" + Quoted(token) +
                   " follows the last cell)");
  return std::nullopt;
}

template <class Value>
std::optional<InputProblem> Read_grid_file(const std::string& file_name, const GridRequest& request,
                                           TextGrid<Value>& grid) {
  std::string text;
  if (!Read_whole_file(file_name, text)) {
    // The grid is emptied here because Parse_grid, which does so otherwise, is not reached.
    grid = TextGrid<Value>();
    return InputProblem{file_name, 0, -1, -1, "cannot be opened or read"};
  }
  return Parse_grid(text, file_name, request, grid);
}

}  // namespace

// Takes lines from the top until one is not a keyword line. With the lines "ncols 4", "nrows 3"
// and "1 2 3 4", each ended by one newline byte, the third stops it, leaving lines at 2 and
// body_offset at 16, the first byte of the values. Text without keyword lines gives offset 0.
GridHeader Parse_grid_header(std::string_view text) {
  GridHeader header;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t newline = text.find('\n', start);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
    if (!Take_keyword_line(text.substr(start, end - start), header)) break;
    ++header.lines;
    start = end;
  }
  header.body_offset = start;
  return header;
}

std::string Grid_shape_disagreement(std::string_view text, long long nrows, long long ncols,
                                    bool header_skipped) {
  HelperThreads helpers;
  return Grid_shape_disagreement(text, nrows, ncols, header_skipped, helpers, 1);
}

std::string Grid_shape_disagreement(std::string_view text, long long nrows, long long ncols,
                                    bool header_skipped, HelperThreads& helpers, int threads) {
  const GridHeader header = Parse_grid_header(text);
  std::optional<long long> values;
  // When no header is skipped the count starts at the first byte, so keyword lines count as
  // values: two of them before 12 values make 16. When six lines are to be skipped and the text
  // has fewer, values stays empty and the count is not judged.
  if (!header_skipped)
    values = Count_values(helpers, text, 0, threads);
  else if (const auto body = After_lines(text, 6))
    values = Count_values(helpers, text, *body, threads);
  return Grid_shape_disagreement(header, header.body_offset < text.size(), values, nrows, ncols,
                                 header_skipped);
}

// Each of the three checks adds its own words, joined by "; ", and an empty result means that none
// found a difference. Too many values are reported here, too few are not.
std::string Grid_shape_disagreement(const GridHeader& header, bool bytes_after_header,
                                    std::optional<long long> values, long long nrows,
                                    long long ncols, bool header_skipped) {
  const auto shape = [](long long rows, long long columns) {
    return std::to_string(rows) + " x " + std::to_string(columns);
  };
  std::string found;
  // A number the header lacks is filled in from the expected shape: a header with just ncols 5,
  // against 3 x 4, is shown as 3 x 5.
  if ((header.nrows && *header.nrows != nrows) || (header.ncols && *header.ncols != ncols))
    found = "the header gives " +
            shape(header.nrows.value_or(nrows), header.ncols.value_or(ncols)) +
            " cells (rows x columns), main.1 " + shape(nrows, ncols);
  if (header_skipped && header.lines == 5 && bytes_after_header)
    found += std::string(found.empty() ? "" : "; ") +
             "the header has five lines, so the first row of values is taken for its sixth";
  if (values && *values > nrows * ncols)
    found += std::string(found.empty() ? "" : "; ") + "it holds " + std::to_string(*values) +
             " values, more than the " + shape(nrows, ncols) + " cells of main.1";
  return found;
}

bool Parse_integral_real(std::string_view token, int& value) {
  double real = 0;
  if (!TokenReader::Parse_double(token, real)) return false;
  // NaN fails the first test, since it equals nothing, and infinities fail the range tests. The
  // range must hold before the cast, which is undefined for a double outside int; 3e9 is refused
  // this way. On refusal value is left as it was.
  if (real != std::trunc(real) || real < INT_MIN || real > INT_MAX) return false;
  value = static_cast<int>(real);
  return true;
}

std::optional<InputProblem> Read_text_grid(const std::string& file_name, const GridRequest& request,
                                           TextGrid<int>& grid) {
  return Read_grid_file(file_name, request, grid);
}
std::optional<InputProblem> Read_text_grid(const std::string& file_name, const GridRequest& request,
                                           TextGrid<float>& grid) {
  return Read_grid_file(file_name, request, grid);
}
std::optional<InputProblem> Read_text_grid(const std::string& file_name, const GridRequest& request,
                                           TextGrid<double>& grid) {
  return Read_grid_file(file_name, request, grid);
}

std::optional<InputProblem> Parse_text_grid(std::string_view text, const std::string& file_name,
                                            const GridRequest& request, TextGrid<int>& grid) {
  return Parse_grid(text, file_name, request, grid);
}
std::optional<InputProblem> Parse_text_grid(std::string_view text, const std::string& file_name,
                                            const GridRequest& request, TextGrid<float>& grid) {
  return Parse_grid(text, file_name, request, grid);
}
std::optional<InputProblem> Parse_text_grid(std::string_view text, const std::string& file_name,
                                            const GridRequest& request, TextGrid<double>& grid) {
  return Parse_grid(text, file_name, request, grid);
}

}  // namespace tervano
