// Lines of comma-separated values, as the class tables are written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tervano {

// The fields of one line: blanks around a field are dropped; a field in
// double quotes keeps its commas and blanks, a quote doubled inside it
// stands for one. False at an unclosed or misplaced quote.
bool Split_csv_fields(std::string_view line, std::vector<std::string>& fields);

// The text without blanks, tabs and a carriage return at its ends.
std::string_view Trim_blanks(std::string_view text);

}  // namespace tervano
