/*
 * Turns the text of input files into numbers, ending the run at the first value that is absent or
 * malformed. Open loads a file into text_, and each read then moves pos_ through it and raises
 * values_read_, from which fault messages take their position. When the parts of a run share a
 * grid file, Open_shared leaves text_ empty and the held rows come through shared_ instead. Grid
 * files go through Open_grid_file first, which also compares shapes and passes the header, and
 * then Read_grid; both choose between the two ways by Row_parts, so they agree on how the file was
 * opened.
 */
#include "input/tokens.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <type_traits>

#include "host/run_events.h"
#include "input/files.h"
#include "input/grid_values.h"
#include "input/shared_grid_file.h"
#include "input/text_grid.h"
#include "run/log.h"
#include "state/formatted.h"
#include "state/memory.h"

namespace tervano {

namespace {

constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// White space as isspace knows it in the C locale, whatever locale the
// program runs in.
constexpr std::array<bool, 256> SPACE = [] {
  std::array<bool, 256> table{};
  for (const char c : {' ', '\t', '\n', '\v', '\f', '\r'})
    table[static_cast<unsigned char>(c)] = true;
  return table;
}();

// The cast matters where char is signed: a byte above 127 would otherwise index the table with a
// negative number.
bool Is_space(char c) { return SPACE[static_cast<unsigned char>(c)]; }
bool Is_digit(char c) { return c >= '0' && c <= '9'; }

// A plain decimal number: sign, digits with an optional point (or a point
// and digits), an optional exponent. No inf, nan, hexadecimal or commas.
bool Is_plain_decimal(std::string_view t) {
  // Takes "1.", ".5" and "-2e+3"; refuses ".", "1e" and "1.5x". This check runs before from_chars,
  // which by itself would accept "inf" and "nan".
  std::size_t i = 0;
  const std::size_t n = t.size();
  if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < n && Is_digit(t[i])) ++i, ++digits;
  if (i < n && t[i] == '.') {
    ++i;
    while (i < n && Is_digit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < n && Is_digit(t[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  // Characters left over after the number make the whole token malformed.
  return i == n;
}

// A plain decimal token rounded to Real exactly as strtof / strtod round
// it. from_chars rounds correctly too and is several times faster; a token
// it refuses (a value out of its range, which it leaves unset) goes to the
// C function, so overflow and underflow come out as before.
template <class Real>
Real Convert_decimal(std::string_view t) {
  // Expects a token that passed Is_plain_decimal: front() needs at least one character, and a
  // digit or point must follow a plus sign.
  std::string_view number = t;
  if (number.front() == '+') number.remove_prefix(1);  // from_chars takes no plus
  Real value = 0;
  const char* last = number.data() + number.size();
  const auto [end, error] = std::from_chars(number.data(), last, value);
  if (error == std::errc() && end == last) return value;
  // The token is a view into a larger text with no terminator of its own, so the C functions need
  // a copy that ends where the token ends.
  const std::string copy(t);
  if constexpr (std::is_same_v<Real, float>)
    return std::strtof(copy.c_str(), nullptr);
  else
    return std::strtod(copy.c_str(), nullptr);
}

// The short decimals that make up most grids ("-12.5", "0.031", "7"): at
// most as many digits as Real holds exactly and no exponent. The digits
// make an integer m and the point a power of ten p, both exact in Real, so
// the one correctly rounded division m / p is the correctly rounded value
// of the decimal, the very number strtof / strtod give. False when the
// token is not such a decimal; it then takes the general path.
template <class Real>
bool Parse_short_decimal(std::string_view t, Real& value) {
  // Digits whose integer and whose power of ten Real holds exactly.
  constexpr int MOST_DIGITS = std::is_same_v<Real, float> ? 7 : 15;
  // Entry k is 10 to the power k. The largest, 1e7 for float and 1e15 for double, lie below 2^24
  // and 2^53, so each entry is exact.
  constexpr std::array<Real, MOST_DIGITS + 1> POWERS = [] {
    std::array<Real, MOST_DIGITS + 1> powers{};
    Real power = 1;
    for (Real& p : powers) p = power, power *= 10;
    return powers;
  }();
  // For example "-12.50" gives digits 1250 with two after the point, so 1250 / 100 = 12.5, then
  // negated.
  std::size_t i = 0;
  const std::size_t n = t.size();
  const bool negative = n > 0 && t[0] == '-';
  if (n > 0 && (t[0] == '+' || t[0] == '-')) ++i;
  std::int64_t digits = 0;
  int count = 0, after_point = 0;
  bool point = false;
  for (; i < n; ++i) {
    const char c = t[i];
    if (Is_digit(c)) {
      // Leading and trailing zeros count too: as a float "0.0000001" has eight digits and takes
      // the general path, although its value is short.
      if (++count > MOST_DIGITS) return false;
      digits = digits * 10 + (c - '0');
      // Adds one for each digit met once the point has been seen.
      after_point += point;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // No digit at all: an empty token, a lone sign or a lone point.
  if (count == 0) return false;
  const Real magnitude = static_cast<Real>(digits) / POWERS[after_point];
  // The sign is applied to the quotient and not to the integer, so "-0" gives negative zero, as
  // strtod does.
  value = negative ? -magnitude : magnitude;
  return true;
}

// Tries the quick path first, then checks the form of the token before converting it. A number too
// large for Real is refused, while one too small is accepted as what strtof or strtod returns:
// "1e-50" as a float becomes 0. On failure value keeps what it had.
template <class Real>
bool Parse_decimal(std::string_view t, Real& value) {
  if (Parse_short_decimal(t, value)) return true;
  if (!Is_plain_decimal(t)) return false;
  const Real parsed = Convert_decimal<Real>(t);
  if (std::isinf(parsed)) return false;
  value = parsed;
  return true;
}

}  // namespace

bool Read_whole_file(const std::string& path, std::string& bytes, const std::string& file_name) {
  bytes.clear();
  const int fd = Open_regular_file(path);
  if (fd < 0) return false;
  // One read for the whole file when its size is known; more if it grows.
  struct stat info {};
  // Used when the size is unknown or reported as zero. Otherwise one byte more than the size is
  // reserved, so that a 100-byte file gets 101: the first read can fill 100 and the next finds the
  // end without growing the buffer.
  std::size_t capacity = 65536;
  if (fstat(fd, &info) == 0 && info.st_size > 0)
    capacity = static_cast<std::size_t>(info.st_size) + 1;
  std::size_t size = 0;
  bool failed = false;
  try {
    bytes.resize(capacity);
    for (;;) {
      const ssize_t got = read(fd, bytes.data() + size, bytes.size() - size);
      // A signal interrupted the read before any byte came; the same read is tried again.
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        failed = got < 0;
        break;
      }
      size += static_cast<std::size_t>(got);
      // A full buffer must grow before the next read: a read of zero bytes returns 0, which would
      // pass for the end of the file.
      if (size == bytes.size()) bytes.resize(2 * size);
    }
  } catch (const std::bad_alloc&) {
    close(fd);
    // With nothing read yet it was the first allocation that failed; otherwise it was the
    // doubling.
    const std::size_t needed = size == 0 ? capacity : 2 * size;
    // The swap gives the memory back at once, where clear would keep the capacity.
    std::string().swap(bytes);
    throw MemoryShortage("read " + (file_name.empty() ? path : file_name), needed);
  }
  // Cuts off the unused tail. After a failed read, bytes holds what came before the failure, so
  // callers must go by the result.
  bytes.resize(size);
  close(fd);
  return !failed;
}

// Only the log's address is kept, so the log must outlive the reader.
TokenReader::TokenReader(RunLog& log, std::string folder)
    : log_(&log), folder_(std::move(folder)) {}

// Defined here because the header only declares SharedGridFile, and unique_ptr needs the complete
// type to delete it.
TokenReader::~TokenReader() = default;

bool TokenReader::Open(const std::string& file_name) {
  file_name_ = file_name;
  pos_ = 0;
  values_read_ = 0;
  // Dropping the shared file makes shared() null, which sends later shape checks and Skip_header
  // to text_.
  shared_.reset();
  if (!Read_whole_file(RunFolders::In(folder_, file_name), text_, file_name)) return false;
  // A byte order mark that a Windows editor put before the first value.
  if (text_.starts_with(UTF8_BYTE_ORDER_MARK)) pos_ = UTF8_BYTE_ORDER_MARK.size();
  return true;
}

bool TokenReader::Open_shared(const std::string& file_name, bool header_lines,
                              long long first_wanted, CellParts& parts, HelperThreads& helpers,
                              int threads) {
  file_name_ = file_name;
  pos_ = 0;
  values_read_ = 0;
  // Frees the text of a file opened earlier; with text_ empty and pos_ at 0, the one-value reads
  // would report a missing value.
  std::string().swap(text_);
  shared_ = std::make_unique<SharedGridFile>();
  return shared_->Open(RunFolders::In(folder_, file_name), header_lines, first_wanted, parts,
                       helpers, threads);
}

// When a shared file's header ended early, the loop below runs on the empty text_ and so ends the
// run with the same message as for a file read whole. Six newline characters are required, so a
// sixth line that the file ends without a newline is a fault too.
void TokenReader::Skip_header() {
  // A shared grid file has passed its header already, if it has one.
  if (shared_ && !shared_->header_ended_early()) return;
  int newlines = 0;
  while (newlines < 6) {
    if (pos_ >= text_.size())
      Fatal(*log_, "\n ERROR in %s: header has fewer than six lines -- Exit\n", file_name_.c_str());
    if (text_[pos_++] == '\n') ++newlines;
  }
}

// The token is a view that lives only as long as the text. At the end of the text pos has passed
// the trailing white space and token is left as it was.
bool Next_token(std::string_view text, std::size_t& pos, std::string_view& token) {
  const std::size_t size = text.size();
  while (pos < size && Is_space(text[pos])) ++pos;
  if (pos >= size) return false;
  const std::size_t start = pos;
  while (pos < size && !Is_space(text[pos])) ++pos;
  token = text.substr(start, pos - start);
  return true;
}

bool TokenReader::Next_token(std::string_view& token) {
  // The qualified name is needed, since the member function hides the free one of the same name.
  return tervano::Next_token(text_, pos_, token);
}

std::string TokenReader::Missing_message(long index) const {
  // Indices count from 0 and messages from 1.
  return Formatted("\n ERROR in %s: value %ld is missing -- Exit\n", file_name_.c_str(), index + 1);
}

std::string TokenReader::Malformed_message(long index, std::string_view token, bool integer) const {
  // The copy supplies the terminator that %s relies on; the format shows at most 40 characters of
  // a long token.
  const std::string text(token);
  return Formatted(integer ? "\n ERROR in %s: value %ld \"%.40s\" is not an integer -- Exit\n"
                           : "\n ERROR in %s: value %ld \"%.40s\" is not a number -- Exit\n",
                   file_name_.c_str(), index + 1, text.c_str());
}

// values_read_ rises only after a value has parsed, so here it is the index of the value that
// failed.
void TokenReader::Fail_missing() { throw Fatal_error(*log_, Missing_message(values_read_)); }

void TokenReader::Fail_malformed(std::string_view token, bool integer) {
  throw Fatal_error(*log_, Malformed_message(values_read_, token, integer));
}

bool TokenReader::Parse_int(std::string_view t, int& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  // An empty token or a lone sign.
  if (i == t.size()) return false;
  // The magnitude stops growing once past int's range; the digits are
  // still checked.
  constexpr long long beyond = 1LL + INT_MAX + 1;
  long long magnitude = 0;
  for (; i < t.size(); ++i) {
    if (!Is_digit(t[i])) return false;
    // The limit is 2147483649, one above the magnitude of INT_MIN, so "-2147483648" is still built
    // exactly and accepted. One more step from below the limit stays far inside long long, and a
    // magnitude that has reached it is refused whatever digits follow.
    if (magnitude < beyond) magnitude = magnitude * 10 + (t[i] - '0');
  }
  const long long parsed = negative ? -magnitude : magnitude;
  if (parsed < INT_MIN || parsed > INT_MAX) return false;
  value = static_cast<int>(parsed);
  return true;
}

bool TokenReader::Parse_real(std::string_view t, float& value) { return Parse_decimal(t, value); }

bool TokenReader::Parse_double(std::string_view t, double& value) {
  return Parse_decimal(t, value);
}

int TokenReader::Read_int() {
  std::string_view token;
  if (!Next_token(token)) Fail_missing();
  int value = 0;
  if (!Parse_int(token, value)) Fail_malformed(token, true);
  ++values_read_;
  return value;
}

float TokenReader::Read_real() {
  std::string_view token;
  if (!Next_token(token)) Fail_missing();
  float value = 0;
  if (!Parse_real(token, value)) Fail_malformed(token, false);
  ++values_read_;
  return value;
}

double TokenReader::Read_double() {
  std::string_view token;
  if (!Next_token(token)) Fail_missing();
  double value = 0;
  if (!Parse_double(token, value)) Fail_malformed(token, false);
  ++values_read_;
  return value;
}

template <class Value, class Parse>
void TokenReader::Read_values_parsed(Grid<Value>& grid, int rows, int columns,
                                     HelperThreads& helpers, int threads, const Parse& parse,
                                     bool integer) {
  // Widened before the multiplication, so a large grid does not overflow int.
  const long count = static_cast<long>(rows) * columns;
  // The grid's own column count goes along with the columns to fill, because the values may take
  // up only its first columns.
  const GridCells<Value> cells{grid.data(), columns, static_cast<long>(grid.columns())};
  const ValuesTaken taken = Parse_values(helpers, text_, pos_, count, threads, cells, parse);
  // Added before the fault check so that the message names the right value: with 10 read earlier
  // and 4 taken here, the fault is at value 15.
  values_read_ += taken.count;
  if (taken.count < count) {
    // With no malformed token to show, the text ended before the count was reached.
    if (taken.malformed.empty()) Fail_missing();
    Fail_malformed(taken.malformed, integer);
  }
  pos_ = taken.end;
}

void TokenReader::Read_values(IntGrid& grid, int rows, int columns, HelperThreads& helpers,
                              int threads) {
  const auto parse = [](std::string_view token, std::int32_t& value) {
    return Parse_int(token, value);
  };
  Read_values_parsed(grid, rows, columns, helpers, threads, parse, true);
}

void TokenReader::Read_values(RealGrid& grid, int rows, int columns, HelperThreads& helpers,
                              int threads) {
  const auto parse = [](std::string_view token, float& value) { return Parse_real(token, value); };
  Read_values_parsed(grid, rows, columns, helpers, threads, parse, false);
}

template <class Value>
void TokenReader::Read_held_parsed(Grid<Value>& grid, HeldRows held, int columns, CellParts& parts,
                                   HelperThreads& helpers, int threads, bool integer) {
  // Index in the whole grid of this part's first value: with held rows from row 3 and 100 columns
  // it is 300, which a message gives as value 301. shared_ must have been set by Open_shared.
  const long long first = static_cast<long long>(held.first) * columns;
  const long long wanted = static_cast<long long>(held.Count()) * columns;
  const GridCells<Value> cells{grid.data(), columns, static_cast<long>(grid.columns())};
  const HeldValuesTaken taken = shared_->Read(first, wanted, cells, helpers, threads);
  PartFault mine;
  // A file that cannot be read to its end fails before any value would.
  if (taken.read_failed)
    mine = {-1, Formatted("\n ERROR in %s: cannot be read -- Exit\n", file_name_.c_str())};
  else if (!taken.malformed.empty())
    mine = {first + taken.count, Malformed_message(first + taken.count, taken.malformed, integer)};
  else if (taken.count < wanted)
    mine = {first + taken.count, Missing_message(first + taken.count)};
  // This part's fault is recorded and not thrown at once, because all parts must reach this call
  // to agree on one fault; a part with none of its own still throws the agreed one.
  const PartFault fault = First_fault(&parts, std::move(mine));
  if (fault.found()) throw Fatal_error(*log_, fault.message);
  // Set, not added to: the position that a single reader would have after the last held row.
  values_read_ = static_cast<long>(first + wanted);
}

void TokenReader::Read_held_rows(IntGrid& grid, HeldRows held, int columns, CellParts& parts,
                                 HelperThreads& helpers, int threads) {
  Read_held_parsed(grid, held, columns, parts, helpers, threads, true);
}

void TokenReader::Read_held_rows(RealGrid& grid, HeldRows held, int columns, CellParts& parts,
                                 HelperThreads& helpers, int threads) {
  Read_held_parsed(grid, held, columns, parts, helpers, threads, false);
}

int Read_listed_cover_type(const ModelState& state, TokenReader& reader) {
  const int type = reader.Read_int();
  // Types run from 0 to n_cover - 1, so the number returned can serve as an index below n_cover.
  if (type < 0 || type >= state.n_cover)
    Fatal(reader.log(), "\n ERROR in %s: cover type %d is not listed in main.1 -- Exit\n",
          reader.file_name().c_str(), type);
  return type;
}

namespace {

long Cells(const ModelState& state) { return static_cast<long>(state.nrows) * state.ncols; }
long Held_cells(const ModelState& state) {
  return static_cast<long>(state.held.Count()) * state.ncols;
}

template <class Value>
void Read_grid_rows(ModelState& state, TokenReader& reader, Grid<Value>& grid) {
  // Needs a reader opened by Open_grid_text, which makes the same choice: Read_held_rows uses the
  // shared file, Read_values the text. Threads are sized by the cells this process parses, its
  // held rows or the whole grid.
  if (CellParts* parts = Row_parts(state)) {
    reader.Read_held_rows(grid, state.held, state.ncols, *parts, Helpers_of(state),
                          Threads_for_values(state.threads, Held_cells(state)));
    return;
  }
  reader.Read_values(grid, state.nrows, state.ncols, Helpers_of(state),
                     Threads_for_values(state.threads, Cells(state)));
}

// The shape check of a grid file, the same on every part.
std::string Shape_disagreement(ModelState& state, TokenReader& reader) {
  const bool header_skipped = state.output_switch > 0;
  // A shared file's whole text is not in the reader, so the check takes the header and value count
  // that the shared file reports.
  if (const SharedGridFile* shared = reader.shared())
    return Grid_shape_disagreement(shared->header(), shared->bytes_after_header(),
                                   shared->Values_to_check(), state.nrows, state.ncols,
                                   header_skipped);
  return Grid_shape_disagreement(reader.text(), state.nrows, state.ncols, header_skipped,
                                 Helpers_of(state),
                                 Threads_for_values(state.threads, Cells(state)));
}

bool Open_grid_text(RunContext& run, TokenReader& reader, const std::string& file_name) {
  ModelState& state = run.state;
  // A part starts at its first held row, given as a value index: the row number times ncols.
  if (CellParts* parts = Row_parts(state))
    return reader.Open_shared(
        file_name, state.output_switch > 0, static_cast<long long>(state.held.first) * state.ncols,
        *parts, Helpers_of(state), Threads_for_values(state.threads, Held_cells(state)));
  return reader.Open(file_name);
}

}  // namespace

void Read_grid(ModelState& state, TokenReader& reader, IntGrid& grid) {
  Read_grid_rows(state, reader, grid);
}

void Read_grid(ModelState& state, TokenReader& reader, RealGrid& grid) {
  Read_grid_rows(state, reader, grid);
}

bool Open_grid_file(RunContext& run, TokenReader& reader, const std::string& file_name,
                    const std::string& yearly_source) {
  ModelState& state = run.state;
  if (!Open_grid_text(run, reader, file_name)) return false;
  // A file without a yearly source is checked in the first year only, so a later reading of it
  // does not repeat the warning.
  if (state.year <= 1 || !yearly_source.empty()) {
    const std::string disagreement = Shape_disagreement(state, reader);
    if (!disagreement.empty())
      Report_warning(run.events,
                     (yearly_source.empty() ? file_name : yearly_source) + ": " + disagreement);
  }
  // Comes after the shape check, so that a warning is already reported if a short header ends the
  // run here.
  if (state.output_switch > 0) reader.Skip_header();
  return true;
}

}  // namespace tervano
