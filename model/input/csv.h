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

// A text cell as a spreadsheet is to read it: in double quotes (a quote
// doubled inside) when it holds a comma, a quote or a line break, or when
// `always_quoted`; a text that a spreadsheet would take for a formula
// (beginning with '=', '+', '-', '@', a tab or a carriage return) is led
// by an apostrophe, as OWASP advises against CSV injection. For text
// cells only: a number written so stays a number.
std::string Csv_text_cell(std::string_view text, bool always_quoted = false);

// The text without blanks, tabs and a carriage return at its ends.
std::string_view Trim_blanks(std::string_view text);

}  // namespace tervano
