/*
 * Reads option values strictly and refuses what does not fit. Number and Integer parse the whole
 * text, test it against inclusive bounds and throw a UsageError that quotes the user's spelling;
 * Whole_number only returns false, for callers that word their own message.
 */
#include "option_values.h"

#include <charconv>
#include <cstdio>
#include <system_error>

namespace tervano::command_line {

namespace {

// %g keeps six significant digits, so a bound of 0.5 shows as "0.5" and 1000000 as "1e+06".
std::string Shown(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

bool Whole_number(std::string_view text, long long low, long long high, long long& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "12x" fails because parsing stops early, and from_chars also refuses "", " 12" and "+12". A
  // number out of range has already been stored in value, so callers must look at the result
  // first.
  return error == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

double Number(const Given& given, double low, double high) {
  const std::string& text = given.value();
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // NaN fails both comparisons, so the range is tested as a condition to meet.
  if (error != std::errc() || end != text.data() + text.size() || !(value >= low && value <= high))
    throw UsageError("option " + given.spelling + " takes a number from " + Shown(low) + " to " +
                     Shown(high) + ", not '" + text + "'");
  return value;
}

long long Integer(const Given& given, long long low, long long high) {
  long long value = 0;
  if (!Whole_number(given.value(), low, high, value))
    throw UsageError("option " + given.spelling + " takes a whole number from " +
                     std::to_string(low) + " to " + std::to_string(high) + ", not '" +
                     given.value() + "'");
  return value;
}

}  // namespace tervano::command_line
