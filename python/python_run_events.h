// The events of a run started from Python: each is kept for the result
// and, when the caller gave a callback, handed to it as a Python object
// with the GIL taken for the call alone. A callback that returns False or
// raises stops the run the way Stop does; its exception is kept for the
// caller to raise once the run has ended, as is a signal's (Ctrl-C).
#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <vector>

#include "run/run.h"

namespace tervano::python {

// What a run from Python gives back.
struct RunOutcome {
  std::string status = "failed";  // "finished", "failed" or "stopped"
  std::string reason;             // why it failed or stopped, in words
  int exit_status = 0;            // as tervano-batch's
  int first_year = 0;             // calendar years of main.1
  int last_year = 0;
  std::vector<YearReport> years;  // the years solved, in order
};

class PythonRunEvents : public RunEvents {
 public:
  // on_event may be None.
  explicit PythonRunEvents(pybind11::object on_event);
  ~PythonRunEvents() override;

  // The run to stop when the callback asks for it.
  void Stop(Run& run) { run_ = &run; }

  void Run_started(const RunStart& start) override;
  void Year_started(const YearStart& start) override;
  void Pass_done(const PassReport& pass) override;
  void Year_solved(const YearReport& year) override;
  void Run_finished(const RunEnd& end) override;
  void Run_failed(const RunFailure& failure) override;
  void Run_stopped(const RunStop& stop) override;

  RunOutcome& Outcome() { return outcome_; }
  // Raises the callback's exception, if it raised one (GIL held).
  void Raise_callback_error();

 private:
  template <class Event>
  void Hand_over(const Event& event);
  void Take_signals();

  pybind11::object on_event_;
  Run* run_ = nullptr;
  RunOutcome outcome_;
  std::optional<pybind11::error_already_set> callback_error_;
};

}  // namespace tervano::python
