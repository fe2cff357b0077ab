/*
 * Turns a CSV class table into two lookups that agree: source value to type, and type number to
 * name and colour. Each line that is not blank is split and checked; its type goes through
 * Add_class into a map ordered by number, its source values into type_of_value. Only after the
 * last line is that map checked for gaps and moved into the vector, whose index is then the type
 * number. The first fault throws, so a half-read table is never returned.
 */
#include "class_table.h"

#include "gdal_support.h"
#include "input/csv.h"
#include "input/tokens.h"

namespace tervano::gis {

namespace {

// Changes ASCII letters only, whatever the locale; other bytes pass as they are.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

// Semicolons become blanks so that one tokenizer serves both separators: "41;42 43" gives 41, 42
// and 43. A bad token is thrown bare, for the caller to add the file and line.
std::vector<long long> Source_values(const std::string& field) {
  std::vector<long long> values;
  std::string spaced = field;
  for (char& c : spaced)
    if (c == ';') c = ' ';
  std::size_t pos = 0;
  std::string_view token;
  while (Next_token(spaced, pos, token)) {
    int value = 0;
    if (!TokenReader::Parse_int(token, value)) throw std::invalid_argument(std::string(token));
    values.push_back(value);
  }
  return values;
}

// Adds a row's type, checking that a type seen before keeps its name and
// colour. The types are kept by number until the table is read, so that a
// number far beyond the rows (a gap) costs no room.
void Add_class(std::map<int, CoverClass>& classes, const CoverClass& entry, bool has_colour,
               const std::string& where) {
  // try_emplace leaves an earlier entry untouched, so known is the first row's and later rows are
  // compared with it, not merged into it.
  const auto [found, is_new] = classes.try_emplace(entry.type, entry);
  const CoverClass& known = found->second;
  if (is_new) {
    if (!has_colour)
      throw GisError(where + ": the first row of type " + std::to_string(entry.type) +
                     " needs a colour (#rrggbb)");
  } else if ((!entry.name.empty() && entry.name != known.name) ||
             (has_colour && entry.colour != known.colour)) {
    throw GisError(where + ": type " + std::to_string(entry.type) +
                   " has another name or colour on an earlier row");
  }
}

}  // namespace

ClassTable Read_class_table(const std::string& file_name) {
  std::string text;
  if (!Read_whole_file(file_name, text)) throw GisError(file_name + ": cannot be opened or read");
  std::string_view rest = text;
  // A UTF-8 byte order mark would otherwise stick to the first header field and "value" would not
  // be recognized.
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);

  ClassTable table;
  std::map<int, CoverClass> classes;
  std::vector<std::string> fields;
  bool header_seen = false;
  for (long long line = 1; !rest.empty(); ++line) {
    const std::size_t newline = rest.find('\n');
    const std::string_view content = rest.substr(0, newline);
    // A last line without a newline gives npos; removing all that is left then ends the loop.
    rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
    if (Trim_blanks(content).empty()) continue;
    const std::string where = file_name + ", line " + std::to_string(line);
    if (!Split_csv_fields(content, fields))
      throw GisError(where + ": a quote is not closed or misplaced");
    if (!header_seen) {
      if (fields.size() != 4 || Lower(fields[0]) != "value" || Lower(fields[1]) != "type" ||
          Lower(fields[2]) != "name" ||
          (Lower(fields[3]) != "colour" && Lower(fields[3]) != "color"))
        throw GisError(where + ": the first line must be \"value,type,name,colour\"");
      header_seen = true;
      continue;
    }
    if (fields.size() != 4)
      throw GisError(where + ": " + std::to_string(fields.size()) +
                     " fields instead of 4 (value,type,name,colour)");
    std::vector<long long> values;
    try {
      values = Source_values(fields[0]);
    } catch (const std::invalid_argument& bad) {
      throw GisError(where + ": source value \"" + bad.what() + "\" is not an integer");
    }
    if (values.empty()) throw GisError(where + ": no source value");

    // Starting at OUTSIDE, "nodata" needs no parsing, and a written -9999 parses to the same
    // value.
    int type = OUTSIDE;
    if (Lower(fields[1]) != "nodata" &&
        (!TokenReader::Parse_int(fields[1], type) || (type < 0 && type != OUTSIDE)))
      throw GisError(where + ": type \"" + fields[1] + "\" is not a type number or \"nodata\"");
    if (type != OUTSIDE) {
      CoverClass entry{type, fields[2], {}};
      const bool has_colour = !fields[3].empty();
      if (has_colour && !Parse_colour(fields[3], entry.colour))
        throw GisError(where + ": colour \"" + fields[3] + "\" is not #rrggbb");
      Add_class(classes, entry, has_colour, where);
    }
    // A value is accepted once in the whole table, even if both listings name the same type.
    for (const long long value : values)
      if (!table.type_of_value.emplace(value, type).second)
        throw GisError(where + ": source value " + std::to_string(value) + " is listed twice");
  }
  if (!header_seen)
    throw GisError(file_name + ": empty; the first line must be \"value,type,name,colour\"");
  // The map runs in ascending order, so a counter finds the first gap: types 0, 1 and 3 stop at 3,
  // with 2 reported missing.
  int next = 0;
  for (auto& [type, entry] : classes) {
    if (type != next)
      throw GisError(file_name + ": types must be numbered 0, 1, ... without gaps; " +
                     std::to_string(next) + " is missing");
    table.classes.push_back(std::move(entry));
    ++next;
  }
  // Reached by a table that has a header but only nodata rows, or none.
  if (table.classes.empty()) throw GisError(file_name + ": no type");
  return table;
}

}  // namespace tervano::gis
