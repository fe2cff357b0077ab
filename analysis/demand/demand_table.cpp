/*
 * Turns the CSV text of a demand table into areas by region set, year index and type, and stops at
 * the first fault with a message that gives its place. The header is read first, because it
 * decides whether there is a region column and which type each later column belongs to; the data
 * lines are then checked against that layout. Reading from a file only loads the bytes and passes
 * them to the text parser, so both entries follow the same rules.
 */
#include "demand_table.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "input/csv.h"

namespace tervano::analysis {

namespace {

// Areas beyond this (in any area unit, 10^15 m² is twice the earth's
// surface) are a mistake, and their sums would lose every digit.
constexpr double LARGEST_AREA = 1e15;
constexpr long long LARGEST_YEAR = 100000;
constexpr std::size_t SHOWN_LENGTH = 40;

// A field as a message shows it: a long one is cut.
std::string Shown(std::string_view field) {
  std::string shown(1, '\'');
  shown.append(field.substr(0, SHOWN_LENGTH));
  if (field.size() <= SHOWN_LENGTH) return shown.append(1, '\'');
  return shown.append("...' (").append(std::to_string(field.size())).append(" characters)");
}

// Gives the helpers one way to raise an error with its position. It keeps a reference to the file
// name, so that string must outlive the object. Columns come in counted from 0 and are printed
// from 1: index 2 reads as column 3.
class TableError {
 public:
  TableError(const std::string& file, int line) : file_(file), line_(line) {}
  [[noreturn]] void Line(const std::string& what) const {
    throw std::runtime_error(file_ + ", line " + std::to_string(line_) + ": " + what);
  }
  [[noreturn]] void Column(std::size_t column, const std::string& what) const {
    Line("column " + std::to_string(column + 1) + ": " + what);
  }

 private:
  const std::string& file_;
  int line_;
};

// A whole number without sign or fraction ("1", not "1.9", "+1" or "1e0")
// from low to high.
long long Whole_number(std::string_view field, long long low, long long high, const char* what,
                       const TableError& error, std::size_t column) {
  long long value = 0;
  const char* end = field.data() + field.size();
  const auto [stop, problem] = std::from_chars(field.data(), end, value);
  // from_chars stops at the first character it can't use, so 1.9 leaves stop at the point and
  // fails here. A number too large for long long still has all its digits consumed and goes on to
  // the range test.
  if (field.empty() || problem == std::errc::invalid_argument || stop != end)
    error.Column(column, std::string(what) + " " + Shown(field) + " is not a whole number");
  // On overflow value keeps its 0, which may lie between low and high, so the error code has to be
  // tested as well as the bounds.
  if (problem == std::errc::result_out_of_range || value < low || value > high)
    error.Column(column, std::string(what) + " " + Shown(field) + " is out of range (" +
                             std::to_string(low) + " to " + std::to_string(high) + ")");
  return value;
}

double Area(std::string_view field, const TableError& error, std::size_t column) {
  double value = 0;
  const char* end = field.data() + field.size();
  const auto [stop, problem] = std::from_chars(field.data(), end, value);
  if (field.empty() || stop != end || problem == std::errc::invalid_argument)
    error.Column(column, "the area " + Shown(field) + " is not a number");
  // from_chars reports overflow and underflow alike and leaves value at 0; strtod tells them
  // apart. 1e400 becomes infinite and is refused below, while 1e-400 becomes 0 and is accepted.
  // The text inf parses without a problem and is caught by the other branch.
  if (problem == std::errc::result_out_of_range)  // ±HUGE_VAL, or 0 beneath the smallest
    value = std::strtod(std::string(field).c_str(), nullptr);
  else if (!std::isfinite(value))
    error.Column(column, "the area " + Shown(field) + " is not a finite number");
  if (!std::isfinite(value) || std::fabs(value) > LARGEST_AREA)
    error.Column(column, "the area " + Shown(field) + " is out of range (-1e15 to 1e15)");
  return value;
}

std::vector<std::string> Fields(std::string_view line, const TableError& error) {
  std::vector<std::string> fields;
  if (!Split_csv_fields(line, fields)) error.Line("a quote is not closed or stands inside a field");
  return fields;
}

struct Header {
  bool with_region = false;
  std::size_t first_type = 1;
  std::vector<int> type_of_column;
};

Header Read_header(std::string_view line, const std::string& file, int types) {
  const TableError error(file, 1);
  const std::vector<std::string> fields = Fields(line, error);
  Header header;
  header.with_region = fields.size() > 1 && fields[1] == "region";
  header.first_type = header.with_region ? 2 : 1;
  if (fields.empty() || fields[0] != "year" ||
      fields.size() != header.first_type + static_cast<std::size_t>(types))
    error.Line("the header must be year[,region] and then the " + std::to_string(types) +
               " type numbers of main.1, each once");
  // The number of fields is already right, so if no type repeats and each lies in 0 to types - 1,
  // every type occurs once. With 3 types the columns 2, 0, 1 pass, and their order later decides
  // where each area goes.
  std::vector<bool> listed(types, false);
  for (std::size_t c = header.first_type; c < fields.size(); ++c) {
    const int type = static_cast<int>(Whole_number(fields[c], 0, types - 1, "type", error, c));
    if (listed[type]) error.Column(c, "type " + std::to_string(type) + " is listed twice");
    listed[type] = true;
    header.type_of_column.push_back(type);
  }
  return header;
}

}  // namespace

DemandTable Parse_demand_table(std::string_view text, const std::string& file, int types, int sets,
                               int start_year) {
  // Excel's "CSV UTF-8" begins with a byte order mark.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::istringstream in{std::string(text)};
  std::string line;
  std::getline(in, line);
  const Header header = Read_header(line, file, types);
  const std::size_t columns = header.first_type + header.type_of_column.size();
  DemandTable table(sets);
  for (int number = 2; std::getline(in, line); ++number) {
    // Blank lines are skipped but still counted, so number stays the line's place in the file.
    if (Trim_blanks(line).empty()) continue;
    const TableError error(file, number);
    const std::vector<std::string> fields = Fields(line, error);
    if (fields.size() != columns)
      error.Line(std::to_string(fields.size()) + " fields, the header has " +
                 std::to_string(columns));
    const long long year = Whole_number(fields[0], -LARGEST_YEAR, LARGEST_YEAR, "year", error, 0);
    const int region =
        header.with_region
            ? static_cast<int>(Whole_number(fields[1], 0, sets - 1, "region", error, 1))
            : 0;
    std::vector<double> area(types, 0);
    for (std::size_t c = header.first_type; c < columns; ++c)
      area[header.type_of_column[c - header.first_type]] = Area(fields[c], error, c);
    // emplace refuses a year the region already has. A year before the start is kept with a
    // negative index: with a start of 2000, 1990 becomes -10.
    if (!table[region].emplace(static_cast<int>(year - start_year), area).second)
      error.Line("year " + std::to_string(year) + " appears twice for region " +
                 std::to_string(region));
  }
  return table;
}

DemandTable Read_demand_table(const std::string& file, int types, int sets, int start_year) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file + ": check the name");
  std::ostringstream text;
  text << in.rdbuf();
  return Parse_demand_table(text.str(), file, types, sets, start_year);
}

}  // namespace tervano::analysis
