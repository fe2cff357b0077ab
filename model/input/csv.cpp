/*
 * Splits one CSV line into fields and, in the other direction, makes a text fit to be written as
 * one cell. Blanks around a field are dropped, while those inside quotes stay.
 */
#include "input/csv.h"

namespace tervano {

std::string_view Trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

std::string Csv_text_cell(std::string_view text, bool always_quoted) {
  std::string cell;
  // Spreadsheets may take a cell that starts with one of these characters for a formula, so an
  // apostrophe goes in front: "-5" becomes "'-5". Splitting does not remove it again.
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
    cell = "'";
  cell += text;
  if (!always_quoted && cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (const char c : cell) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// On false, fields still holds those completed before the fault. An empty line gives one empty
// field.
bool Split_csv_fields(std::string_view line, std::vector<std::string>& fields) {
  fields.clear();
  std::size_t i = 0;
  while (true) {
    std::string field;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i < line.size() && line[i] == '"') {
      ++i;
      while (true) {
        if (i >= line.size()) return false;
        if (line[i] == '"') {
          // A doubled quote stands for one quote character and does not close the field.
          if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += line[i++];
      }
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
      if (i < line.size() && line[i] != ',') return false;
    } else {
      const std::size_t comma = line.find(',', i);
      const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
      const std::string_view plain = Trim_blanks(line.substr(i, end - i));
      if (plain.find('"') != std::string_view::npos) return false;
      field = plain;
      i = end;
    }
    fields.push_back(std::move(field));
    if (i >= line.size()) return true;
    // The loop then runs once more even at the end of the line, so "a," gives "a" and an empty
    // field.
    ++i;  // the comma
  }
}

}  // namespace tervano
