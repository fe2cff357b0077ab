/*
 * Turns each run event into one line, a leading word followed by the event's values, and appends
 * it to calls in order of arrival. A test can compare the whole list or pick lines by their start
 * with Calls_starting, so the wording and blanks here are what its expectations must match.
 */
#include "recording_events.h"

namespace tervano::testing {

namespace {

std::string Completion_name(Completion completion) {
  switch (completion) {
    case Completion::all_years:
      return "all_years";
    case Completion::probability_maps:
      return "probability_maps";
    case Completion::influence_maps:
      return "influence_maps";
  }
  // Reached only by a value outside the enumerators; without a default label, compilers can warn
  // when a new enumerator has no case.
  return "?";
}

std::string Failure_name(Failure failure) {
  switch (failure) {
    case Failure::fatal_error:
      return "fatal_error";
    case Failure::no_solution:
      return "no_solution";
    case Failure::no_log:
      return "no_log";
  }
  return "?";
}

}  // namespace

void RecordingEvents::Run_started(const RunStart& start) {
  Record("run_started " + start.demand_file + " " + start.region_file + " " +
         std::to_string(start.years) + " years");
}
void RecordingEvents::Year_started(const YearStart& year) {
  Record("year_started " + std::to_string(year.year) + " of " + std::to_string(year.years));
}
void RecordingEvents::Iterations_started(const IterationStart& start) {
  Record("iterations_started " + std::to_string(start.year) + " bar " +
         std::to_string(start.tolerance_bar));
}
void RecordingEvents::Pass_done(const PassReport& pass) {
  Record("pass " + std::to_string(pass.year) + " " + std::to_string(pass.pass));
}
void RecordingEvents::Year_solved(const YearReport& year) {
  Record("year_solved " + std::to_string(year.year) + " passes " + std::to_string(year.passes) +
         " percent " + std::to_string(year.year_percent));
}
// The file names follow the year in the order given: year 1 with files a and b gives "maps_written
// 1 a b", and without files the line ends after the year.
void RecordingEvents::Maps_written(const MapsReport& maps) {
  std::string call = "maps_written " + std::to_string(maps.year);
  for (const auto& file : maps.files) call += " " + file;
  Record(call);
}
void RecordingEvents::Year_ended(int year) { Record("year_ended " + std::to_string(year)); }
// Any kind other than progress is recorded as a warning.
void RecordingEvents::Model_message(const ModelMessage& message) {
  Record(std::string(message.kind == MessageKind::progress ? "progress " : "warning ") +
         message.text);
}
void RecordingEvents::Run_finished(const RunEnd& end) {
  Record("run_finished " + Completion_name(end.completion) + " " +
         std::to_string(end.years_simulated));
}
// The word before the colon tells whether the failure was logged: status 1 with reason x gives
// "run_failed fatal_error 1 logged: x" or "run_failed fatal_error 1: x".
void RecordingEvents::Run_failed(const RunFailure& failure) {
  Record("run_failed " + Failure_name(failure.failure) + " " + std::to_string(failure.status) +
         (failure.logged ? " logged: " : ": ") + failure.reason);
}
void RecordingEvents::Run_stopped(const RunStop& stop) {
  Record("run_stopped " + std::to_string(stop.status) + ": " + stop.reason);
}

// Searching backwards from position 0 can match only at the start of a line, so "pass" finds "pass
// 1 3" but not "year_solved 1 passes 3"; an empty prefix gives every line.
std::vector<std::string> RecordingEvents::Calls_starting(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const auto& call : calls)
    if (call.rfind(prefix, 0) == 0) found.push_back(call);
  return found;
}

}  // namespace tervano::testing
