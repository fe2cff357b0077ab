/*
 * Builds JSON text by plain concatenation. Json_object quotes its keys but, like Json_array,
 * inserts the values as they stand, so strings and numbers must already have gone through
 * Json_string or Json_number.
 */
#include "json.h"

#include <cmath>
#include <cstdio>

namespace tervano::analysis {

std::string Json_number(double value) {
  if (!std::isfinite(value)) return "null";
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

std::string Csv_number(double value) { return std::isfinite(value) ? Json_number(value) : ""; }

std::string Json_string(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string Json_object(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string text = "{";
  for (std::size_t i = 0; i < members.size(); ++i)
    text += (i ? ", " : "") + Json_string(members[i].first) + ": " + members[i].second;
  return text + "}";
}

std::string Json_array(const std::vector<std::string>& items, bool lines) {
  std::string text = "[";
  for (std::size_t i = 0; i < items.size(); ++i)
    text += (i ? (lines ? ",\n  " : ", ") : (lines ? "\n  " : "")) + items[i];
  // An empty list stays [] even with `lines`.
  return text + (lines && !items.empty() ? "\n]" : "]");
}

}  // namespace tervano::analysis
