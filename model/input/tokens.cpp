#include "input/tokens.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "run/log.h"

namespace tervano {

namespace {

bool Is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool Is_digit(char c) { return c >= '0' && c <= '9'; }

// A plain decimal number: sign, digits with an optional point (or a point
// and digits), an optional exponent. No inf, nan, hexadecimal or commas.
bool Is_plain_decimal(const std::string& t) {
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
  return i == n;
}

}  // namespace

bool TokenReader::Open(const std::string& file_name) {
  file_name_ = file_name;
  text_.clear();
  pos_ = 0;
  values_read_ = 0;
  std::FILE* file = std::fopen(file_name.c_str(), "r");
  if (file == nullptr) return false;
  char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text_.append(buffer, got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  return !failed;
}

void TokenReader::Skip_header() {
  int newlines = 0;
  while (newlines < 6) {
    if (pos_ >= text_.size())
      Fatal("\n ERROR in %s: header has fewer than six lines -- Exit\n", file_name_.c_str());
    if (text_[pos_++] == '\n') ++newlines;
  }
}

bool TokenReader::Next_token(std::string& token) {
  while (pos_ < text_.size() && Is_space(text_[pos_])) ++pos_;
  if (pos_ >= text_.size()) return false;
  const std::size_t start = pos_;
  while (pos_ < text_.size() && !Is_space(text_[pos_])) ++pos_;
  token.assign(text_, start, pos_ - start);
  return true;
}

void TokenReader::Fail_missing() {
  Fatal("\n ERROR in %s: value %ld is missing -- Exit\n", file_name_.c_str(), values_read_ + 1);
}

void TokenReader::Fail_malformed(const std::string& token, bool integer) {
  Fatal(integer ? "\n ERROR in %s: value %ld \"%.40s\" is not an integer -- Exit\n"
                : "\n ERROR in %s: value %ld \"%.40s\" is not a number -- Exit\n",
        file_name_.c_str(), values_read_ + 1, token.c_str());
}

bool TokenReader::Parse_int(const std::string& t, int& value) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  if (i == t.size()) return false;
  for (std::size_t j = i; j < t.size(); ++j)
    if (!Is_digit(t[j])) return false;
  errno = 0;
  const long long parsed = std::strtoll(t.c_str(), nullptr, 10);
  if (errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) return false;
  value = static_cast<int>(parsed);
  return true;
}

bool TokenReader::Parse_real(const std::string& t, float& value) {
  if (!Is_plain_decimal(t)) return false;
  const float parsed = std::strtof(t.c_str(), nullptr);
  if (std::isinf(parsed)) return false;
  value = parsed;
  return true;
}

bool TokenReader::Parse_double(const std::string& t, double& value) {
  if (!Is_plain_decimal(t)) return false;
  const double parsed = std::strtod(t.c_str(), nullptr);
  if (std::isinf(parsed)) return false;
  value = parsed;
  return true;
}

int TokenReader::Read_int() {
  std::string token;
  if (!Next_token(token)) Fail_missing();
  int value = 0;
  if (!Parse_int(token, value)) Fail_malformed(token, true);
  ++values_read_;
  return value;
}

float TokenReader::Read_real() {
  std::string token;
  if (!Next_token(token)) Fail_missing();
  float value = 0;
  if (!Parse_real(token, value)) Fail_malformed(token, false);
  ++values_read_;
  return value;
}

double TokenReader::Read_double() {
  std::string token;
  if (!Next_token(token)) Fail_missing();
  double value = 0;
  if (!Parse_double(token, value)) Fail_malformed(token, false);
  ++values_read_;
  return value;
}

void Read_grid(TokenReader& reader, IntGrid& grid) {
  for (int r = 0; r < state.nrows; ++r)
    for (int c = 0; c < state.ncols; ++c) grid[r][c] = reader.Read_int();
}

void Read_grid(TokenReader& reader, RealGrid& grid) {
  for (int r = 0; r < state.nrows; ++r)
    for (int c = 0; c < state.ncols; ++c) grid[r][c] = reader.Read_real();
}

bool Open_grid_file(TokenReader& reader, const std::string& file_name) {
  if (!reader.Open(file_name)) return false;
  if (state.output_switch > 0) reader.Skip_header();
  return true;
}

}  // namespace tervano

