// The one way out of a run that cannot go on: a step that meets such a
// condition writes its log text and throws a RunError; the run driver
// catches it in one place, closes the log, reports it and returns the
// program's exit status.
#pragma once

#include <stdexcept>
#include <string>

namespace tervano {

// Exit statuses of a run.
inline constexpr int EXIT_COMPLETED = 0;
inline constexpr int EXIT_FATAL = 1;
inline constexpr int EXIT_NO_SOLUTION = 2;

// How a run ends before its last year.
enum class RunEnding {
  fatal_error,     // an input, a parameter or a write the run cannot go on from
  no_log,          // "log.fil" could not be opened
  log_failed,      // a write to "log.fil" failed
  no_solution,     // a year's passes did not meet the demand within the limit
  stopped,         // the front end asked for a stop
  influence_maps,  // the influence-maps-only run has written its maps
};

class RunError : public std::runtime_error {
 public:
  RunError(RunEnding ending, int status, const std::string& reason, bool logged)
      : std::runtime_error(reason), ending(ending), status(status), logged(logged) {}

  RunEnding ending;
  int status;
  bool logged;  // the log's last entry tells the reason
};

}  // namespace tervano
