// Helpers for comparing a run's log with an expected text.
#pragma once

#include <regex>
#include <string>

namespace tervano::testing {

// Replaces the clock readings of the log's start and end lines by
// "HH:MM:SS.hh", so that a log compares with a fixed text (the golden
// cases' expected logs hold it so); a reading in another format is left as
// it is and makes the comparison fail.
inline std::string Mask_times(const std::string& log) {
  static const std::regex reading(
      "(Start|End) of simulation at: [ 12]\\d:[0-5]\\d:[0-5]\\d\\.\\d\\d");
  return std::regex_replace(log, reading, "$1 of simulation at: HH:MM:SS.hh");
}

inline bool Ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace tervano::testing
