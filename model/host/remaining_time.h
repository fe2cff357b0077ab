// The remaining time of a run, as a front end shows it, estimated from the
// passes and years so far. Years differ in passes, so a year is counted as
// its passes at the time per pass so far, plus the time a year takes besides
// its passes (reading its inputs, its probability maps, writing its maps),
// with the passes of a year to come the average of the years completed.
// Fed the run's events with the times they happened at, in seconds from any
// origin: it reads no clock of its own.
#pragma once

#include <optional>
#include <string>

namespace tervano {

struct TimeLeft {
  double seconds = 0;
  // The year under way has taken more passes than the years completed took
  // on average: how many more it needs nobody knows, so the time is at least
  // this.
  bool at_least = false;
};

class RemainingTime {
 public:
  // A year begins (year index 1 to years).
  void Year_started(int year, int years, double now);
  // A pass of the current year ended, numbered from 1 as the log numbers it.
  // A front end may leave passes out; the numbers keep the count.
  void Pass_done(int pass, double now);
  // The current year's allocation met the demand in this many passes.
  void Year_solved(int passes, double now);
  // The current year ended: its maps are written.
  void Year_ended(double now);

  // The time left at now; nothing until a year has been completed, since
  // before that nothing tells how many passes a year takes.
  std::optional<TimeLeft> Left(double now) const;

 private:
  // The passes after a year's first that were timed, and their time: the
  // first pass of a year also waits for its probability maps.
  struct PassTime {
    double seconds = 0;
    long long passes = 0;
  };
  double Seconds_per_pass() const;
  double Average_passes() const;
  double Average_other_seconds() const;

  int year_ = 0;
  int years_ = 0;
  // The years completed, their passes, and their time besides the timed
  // passes.
  int completed_ = 0;
  long long completed_passes_ = 0;
  double completed_other_seconds_ = 0;
  PassTime completed_pass_time_;

  // The year under way.
  bool in_year_ = false;
  double year_start_ = 0;
  int first_pass_ = 0;  // the first pass seen (0: none yet) and when it ended
  double first_pass_end_ = 0;
  int passes_ = 0;  // the last pass seen and when it ended
  double last_pass_end_ = 0;
  bool solved_ = false;  // its passes are done
};

// The remaining time as people read it: "less than 10 s left",
// "about 35 s left", "about 3 min left", "about 1 h 25 min left",
// "about 12 h left"; a time that is at least what it says "more than 3 min
// left", rounded down, and "" below 10 s, where it tells nothing.
std::string Time_left_text(const TimeLeft& left);

}  // namespace tervano
