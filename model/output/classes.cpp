/*
 * Formats cover classes as comma-separated text and writes it as one whole file through
 * Replace_file_with.
 */
#include "output/classes.h"

#include <string_view>

#include "output/file_replacement.h"

namespace tervano {

namespace {

std::string Csv_field(std::string text) {
  // Done before the quoting test, so a line break at the end of a name becomes a blank there and
  // forces quotes.
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  const bool plain =
      text.find_first_of(",\"") == std::string::npos &&
      (text.empty() || (std::string_view(" \t").find(text.front()) == std::string_view::npos &&
                        std::string_view(" \t").find(text.back()) == std::string_view::npos));
  if (plain) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    // A quote inside a quoted field is doubled: a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::string Format_classes(const std::vector<CoverClass>& classes) {
  std::string text = "type,name,colour\n";
  for (const CoverClass& entry : classes)
    text += std::to_string(entry.type) + "," + Csv_field(entry.name) + "," +
            Format_colour(entry.colour) + "\n";
  return text;
}

bool Write_classes(const std::string& file_name, const std::vector<CoverClass>& classes) {
  // An empty string from Replace_file_with means success.
  return Replace_file_with(file_name, Format_classes(classes)).empty();
}

}  // namespace tervano
