#include "python_run_events.h"

namespace py = pybind11;

namespace tervano::python {

PythonRunEvents::PythonRunEvents(py::object on_event) : on_event_(std::move(on_event)) {}

PythonRunEvents::~PythonRunEvents() {
  // The Python objects go with the GIL held, whichever thread ends here.
  py::gil_scoped_acquire gil;
  callback_error_.reset();
  on_event_ = py::object();
}

template <class Event>
void PythonRunEvents::Hand_over(const Event& event) {
  if (on_event_.is_none() || callback_error_) return;
  py::gil_scoped_acquire gil;
  bool go_on = true;
  try {
    const py::object answer = on_event_(event);
    go_on = !(answer.is(py::bool_(false)));
  } catch (py::error_already_set& error) {
    callback_error_.emplace(std::move(error));
    go_on = false;
  }
  if (!go_on && run_ != nullptr) run_->Request_stop();
}

void PythonRunEvents::Run_started(const RunStart& start) {
  outcome_.first_year = start.first_year;
  outcome_.last_year = start.last_year;
}

void PythonRunEvents::Year_started(const YearStart& start) {
  Take_signals();
  Hand_over(start);
}

// Ctrl-C in a script reaches its handler only when the interpreter runs:
// once a year, without a callback too, so that it stops the run as Stop
// does and is raised once the run has ended.
void PythonRunEvents::Take_signals() {
  if (callback_error_) return;
  py::gil_scoped_acquire gil;
  if (PyErr_CheckSignals() != 0) {
    callback_error_.emplace();
    if (run_ != nullptr) run_->Request_stop();
  }
}

void PythonRunEvents::Pass_done(const PassReport& pass) { Hand_over(pass); }

void PythonRunEvents::Year_solved(const YearReport& year) {
  outcome_.years.push_back(year);
  Hand_over(year);
}

void PythonRunEvents::Run_finished(const RunEnd& end) {
  outcome_.status = "finished";
  Hand_over(end);
}

void PythonRunEvents::Run_failed(const RunFailure& failure) {
  outcome_.status = "failed";
  outcome_.reason = failure.reason;
  outcome_.exit_status = failure.status;
  Hand_over(failure);
}

void PythonRunEvents::Run_stopped(const RunStop& stop) {
  outcome_.status = "stopped";
  outcome_.reason = stop.reason;
  outcome_.exit_status = stop.status;
  Hand_over(stop);
}

void PythonRunEvents::Raise_callback_error() {
  if (!callback_error_) return;
  py::error_already_set error = std::move(*callback_error_);
  callback_error_.reset();
  throw error;
}

}  // namespace tervano::python
