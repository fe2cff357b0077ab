// The values of options: whole numbers and numbers within a range, each
// refused with one line that names the option as the user spelled it.
#pragma once

#include <string>
#include <string_view>

#include "option_table.h"

namespace tervano::command_line {

// A whole number from low to high, the whole text and nothing else.
bool Whole_number(std::string_view text, long long low, long long high, long long& value);

// The option's value as a number from low to high; a UsageError otherwise.
double Number(const Given& given, double low, double high);
long long Integer(const Given& given, long long low, long long high);

}  // namespace tervano::command_line
