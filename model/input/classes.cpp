/*
 * Turns a class table held in memory into a list of types with names and colours. Each line is cut
 * off, split into fields, checked and appended in file order. The first fault clears the list and
 * returns the line it was met on, so a caller gets all the classes or none.
 */
#include "input/classes.h"

#include <set>

#include "input/csv.h"
#include "input/tokens.h"

namespace tervano {

namespace {

int Hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return lower;
}

}  // namespace

bool Parse_colour(std::string_view text, Colour& colour) {
  // The length check comes first because the loop below reads up to index 6.
  if (text.size() != 7 || text[0] != '#') return false;
  int channel[3];
  for (int i = 0; i < 3; ++i) {
    const int high = Hex_digit(text[1 + 2 * i]);
    const int low = Hex_digit(text[2 + 2 * i]);
    if (high < 0 || low < 0) return false;
    // Two hex digits make one channel: "1b" gives 1 * 16 + 11 = 27.
    channel[i] = high * 16 + low;
  }
  colour = {std::uint8_t(channel[0]), std::uint8_t(channel[1]), std::uint8_t(channel[2])};
  return true;
}

std::string Format_colour(const Colour& colour) {
  // Seven characters and the terminating null.
  char text[8];
  (void)std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
  return text;
}

std::optional<InputProblem> Read_classes(const std::string& file_name,
                                         std::vector<CoverClass>& classes) {
  classes.clear();
  std::string text;
  if (!Read_whole_file(file_name, text))
    return InputProblem{file_name, 0, -1, -1, "cannot be opened or read"};
  std::string_view rest = text;
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);  // a byte-order mark

  const auto fault = [&](long long line, std::string message) {
    classes.clear();
    return InputProblem{file_name, line, -1, -1, std::move(message)};
  };
  std::set<int> types;
  std::vector<std::string> fields;
  bool header_seen = false;
  // Blank lines are counted too, so a reported number matches the line in the file.
  for (long long line = 1; !rest.empty(); ++line) {
    const std::size_t newline = rest.find('\n');
    // Lines are cut before quotes are looked at, so a quoted name cannot run over a line break; it
    // is reported as an unclosed quote.
    const std::string_view content = rest.substr(0, newline);
    // A last line without a newline takes all that is left, which ends the loop.
    rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
    if (Trim_blanks(content).empty()) continue;
    if (!Split_csv_fields(content, fields))
      return fault(line, "a quote is not closed or misplaced");
    if (!header_seen) {
      if (fields.size() != 3 || Lower(fields[0]) != "type" || Lower(fields[1]) != "name" ||
          (Lower(fields[2]) != "colour" && Lower(fields[2]) != "color"))
        return fault(line, "the first line must be \"type,name,colour\"");
      header_seen = true;
      continue;
    }
    if (fields.size() != 3)
      return fault(line, std::to_string(fields.size()) + " fields instead of 3 (type,name,colour)");
    CoverClass entry;
    if (!TokenReader::Parse_int(fields[0], entry.type) || entry.type < 0)
      return fault(line, "type \"" + fields[0] + "\" is not a type number (0 or more)");
    // insert yields false in second when the number is already in the set.
    if (!types.insert(entry.type).second)
      return fault(line, "type " + fields[0] + " is listed twice");
    entry.name = fields[1];
    if (!Parse_colour(fields[2], entry.colour))
      return fault(line, "colour \"" + fields[2] + "\" is not #rrggbb");
    classes.push_back(std::move(entry));
  }
  if (!header_seen) return fault(0, "empty: the first line must be \"type,name,colour\"");
  return std::nullopt;
}

}  // namespace tervano
