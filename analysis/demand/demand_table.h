// The table of a demand scenario, as a spreadsheet saves it: CSV (RFC 4180:
// quoted fields, doubled quotes, CRLF line ends, a UTF-8 byte order mark)
// with the header year[,region],<type>... and a line of areas per year and
// region.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tervano::analysis {

// The areas of each region set by year index (0 the start year) and type
// number.
using DemandTable = std::vector<std::map<int, std::vector<double>>>;

// Reads the table's text for `types` types and `sets` region sets; years
// are counted from `start_year`. Throws std::runtime_error naming the line
// and column and what is wrong: a type listed twice or missing, a type,
// region or year that is no whole number or out of range, an area that is
// no number, not finite or beyond 10^15.
DemandTable Parse_demand_table(std::string_view text, const std::string& file, int types, int sets,
                               int start_year);

// The same for a file.
DemandTable Read_demand_table(const std::string& file, int types, int sets, int start_year);

}  // namespace tervano::analysis
