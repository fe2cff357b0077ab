// The token parsers against the C library: every whitespace-separated
// token of the input is parsed as an int, a float and a double, and each
// verdict and value is checked against strtoll, strtof and strtod.
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "input/tokens.h"

namespace {

using tervano::TokenReader;

bool Is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Only the characters of a plain decimal number: digits, a point, signs
// and an exponent mark. strtof and strtod take more (inf, nan, hex), which
// the readers refuse.
bool Decimal_alphabet(std::string_view t) {
  for (const char c : t)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E'))
      return false;
  return true;
}

void Check_int(const std::string& token) {
  int value = 0;
  const bool accepted = TokenReader::Parse_int(token, value);
  errno = 0;
  char* end = nullptr;
  const long long expected = std::strtoll(token.c_str(), &end, 10);
  const bool whole = !token.empty() && end == token.c_str() + token.size();
  // strtoll also takes "+-" free forms such as " 1" (no blanks here) and
  // nothing else of a base-10 integer that Parse_int refuses.
  const bool in_range = errno != ERANGE && expected >= std::numeric_limits<int>::min() &&
                        expected <= std::numeric_limits<int>::max();
  if (accepted != (whole && in_range)) std::abort();
  if (accepted && value != expected) std::abort();
}

template <class Real>
void Check_real(const std::string& token, bool (*parse)(std::string_view, Real&),
                Real (*reference)(const char*, char**)) {
  Real value = 0;
  const bool accepted = parse(token, value);
  char* end = nullptr;
  const Real expected = reference(token.c_str(), &end);
  const bool whole = !token.empty() && end == token.c_str() + token.size();
  const bool plain = whole && Decimal_alphabet(token) && !std::isinf(expected);
  if (accepted != plain) std::abort();
  if (accepted && std::memcmp(&value, &expected, sizeof value) != 0) std::abort();
}

float To_float(const char* text, char** end) { return std::strtof(text, end); }
double To_double(const char* text, char** end) { return std::strtod(text, end); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && Is_space(text[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < text.size() && !Is_space(text[pos])) ++pos;
    if (pos == start) break;
    const std::string token(text.substr(start, pos - start));
    // A NUL inside a token ends the C functions' view of it early; the
    // parsers refuse such a token whole.
    if (token.find('\0') != std::string::npos) {
      int i = 0;
      float f = 0;
      double d = 0;
      if (TokenReader::Parse_int(token, i) || TokenReader::Parse_real(token, f) ||
          TokenReader::Parse_double(token, d))
        std::abort();
      continue;
    }
    Check_int(token);
    Check_real<float>(token, TokenReader::Parse_real, To_float);
    Check_real<double>(token, TokenReader::Parse_double, To_double);
  }
  return 0;
}
