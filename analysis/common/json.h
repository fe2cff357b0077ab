// The pieces of the tools' JSON reports: numbers (null when not finite,
// as JSON has no NaN), strings and flat objects.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tervano::analysis {

std::string Json_number(double value);
std::string Json_string(const std::string& text);

// {"key": value, ...} from keys and already formatted values.
std::string Json_object(const std::vector<std::pair<std::string, std::string>>& members);
// [a, b, ...] from already formatted values, one per line when `lines`.
std::string Json_array(const std::vector<std::string>& items, bool lines = false);

// A number for CSV files: empty when not finite.
std::string Csv_number(double value);

}  // namespace tervano::analysis
