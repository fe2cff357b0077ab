// Run events for tests: every event recorded as one line, in order, and a
// way to run a model step that may end the run.
#pragma once

#include <string>
#include <vector>

#include "host/run_events.h"
#include "run/run_error.h"

namespace tervano::testing {

// Runs a step of a run and gives the status of the run error it ended the
// run with, or NOT_ENDED when the step returned.
inline constexpr int NOT_ENDED = -1;
template <class Step>
int Exit_status_of(Step&& step) {
  try {
    step();
  } catch (const RunError& error) {
    return error.status;
  }
  return NOT_ENDED;
}

class RecordingEvents : public RunEvents {
 public:
  void Run_started(const RunStart& start) override;
  void Year_started(const YearStart& year) override;
  void Iterations_started(const IterationStart& start) override;
  void Pass_done(const PassReport& pass) override;
  void Year_solved(const YearReport& year) override;
  void Maps_written(const MapsReport& maps) override;
  void Year_ended(int year) override;
  void Model_message(const ModelMessage& message) override;
  void Run_finished(const RunEnd& end) override;
  void Run_failed(const RunFailure& failure) override;
  void Run_stopped(const RunStop& stop) override;

  // Every event as one line, such as "year_started 1 of 2", "pass 1 3".
  std::vector<std::string> calls;
  // Events that start with a prefix (say "pass" or "run_").
  std::vector<std::string> Calls_starting(const std::string& prefix) const;

 private:
  void Record(const std::string& call) { calls.push_back(call); }
};

}  // namespace tervano::testing
