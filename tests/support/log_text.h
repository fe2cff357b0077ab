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

// The log that the run of a complete log leaves when a stop comes at the
// start of `year`: the text up to the end of the year before, then the
// no-solution line. A complete log's later maps stay on disk, as a stopped
// rerun leaves an earlier run's.
inline std::string Log_stopped_at_year_start(const std::string& log, int year) {
  const std::size_t heading = log.find("simulation for year " + std::to_string(year) + " ");
  if (heading == std::string::npos) return log;
  // The year's reading of its land-cover map begins with a line break.
  const std::size_t year_start = log.rfind("\nfraction occupied by land use type 0:", heading);
  return log.substr(0, year_start) + "\nERROR: no solution; program terminated";
}

}  // namespace tervano::testing
