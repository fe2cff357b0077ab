// A run of a study area from Python, and its events as Python objects.
#include <pybind11/stl.h>

#include <cstdint>
#include <optional>

#include "bindings.h"
#include "python_run_events.h"

namespace py = pybind11;

namespace tervano::python {
namespace {

// Runs the request with the GIL released; the callback takes it for each
// call. A callback's exception is raised once the run has ended.
RunOutcome Run_study(const RunRequest& request, py::object on_event) {
  // Locals go in reverse order, so events outlives the run that was built with it.
  PythonRunEvents events(std::move(on_event));
  Run run(request, events);
  // Needed before Execute: while the pointer is null, a callback's False or a Ctrl-C requests no
  // stop.
  events.Stop(run);
  {
    // The block's end takes the GIL back, also when Execute throws, so that Raise_callback_error
    // and the return run with it held.
    py::gil_scoped_release released;
    run.Execute();
  }
  // A kept exception leaves from here, so the caller then gets no RunOutcome.
  events.Raise_callback_error();
  return events.Outcome();
}

// Hand_over can pass an event to Python only if its class is registered here. RunStart has none,
// as Run_started just copies its two years into the outcome. The fields are read-only to a
// callback.
void Bind_events(py::module_& m) {
  py::class_<YearStart>(m, "YearStarted", "A year begins (year index 1 to years).")
      .def_readonly("year", &YearStart::year)
      .def_readonly("years", &YearStart::years);
  // Python sees pass as pass_number, because pass is a keyword there and event.pass would not
  // parse.
  py::class_<PassReport>(m, "PassDone", "An allocation pass and its comparison with the demand.")
      .def_readonly("year", &PassReport::year)
      .def_readonly("pass_number", &PassReport::pass)
      .def_readonly("largest_deviation", &PassReport::largest_deviation)
      .def_readonly("average_deviation", &PassReport::average_deviation);
  py::class_<TypeArea>(m, "Area", "The area allocated to a cover type in a region, and its demand.")
      .def_readonly("type", &TypeArea::type)
      .def_readonly("region", &TypeArea::region)
      .def_readonly("allocated", &TypeArea::allocated)
      .def_readonly("demand", &TypeArea::demand);
  py::class_<YearReport>(m, "YearSolved", "A year whose allocation met the demand.")
      .def_readonly("year", &YearReport::year)
      .def_readonly("years", &YearReport::years)
      .def_readonly("passes", &YearReport::passes)
      .def_readonly("areas", &YearReport::areas);
  py::class_<RunEnd>(m, "RunFinished", "The run completed.")
      .def_readonly("years_simulated", &RunEnd::years_simulated)
      .def_property_readonly("probability_maps_only", [](const RunEnd& end) {
        // Python gets a plain bool, so the Completion enum needs no binding for this property.
        return end.completion == Completion::probability_maps;
      });
  py::class_<RunFailure>(m, "RunFailed", "The run failed: why, and the exit status.")
      .def_readonly("reason", &RunFailure::reason)
      .def_readonly("status", &RunFailure::status);
  py::class_<RunStop>(m, "RunStopped", "A stop ended the run in the year given.")
      .def_readonly("reason", &RunStop::reason)
      .def_readonly("status", &RunStop::status)
      .def_readonly("year", &RunStop::year)
      .def_readonly("years", &RunStop::years);
}

}  // namespace

void Bind_run(py::module_& m) {
  Bind_events(m);
  // Reading years builds a Python list of YearSolved objects, which relies on the classes
  // Bind_events registered.
  py::class_<RunOutcome>(m, "RunOutcome")
      .def_readonly("status", &RunOutcome::status)
      .def_readonly("reason", &RunOutcome::reason)
      .def_readonly("exit_status", &RunOutcome::exit_status)
      .def_readonly("first_year", &RunOutcome::first_year)
      .def_readonly("last_year", &RunOutcome::last_year)
      .def_readonly("years", &RunOutcome::years);
  // No argument has a default, so a call gives all nine; None for seed arrives as an empty
  // optional.
  m.def(
      "run_study",
      [](const std::string& study, const std::string& demand, const std::string& region,
         const std::string& out, bool large, int threads, std::optional<std::uint32_t> seed,
         const std::string& solver, py::object on_event) {
        RunRequest request;
        request.study_folder = study;
        request.output_folder = out;
        request.demand_file = demand;
        request.region_file = region;
        request.large = large;
        request.threads = threads;
        request.seed = seed;
        // Only the exact text "fast" picks Solver::fast; any other string gives classic.
        request.solver = solver == "fast" ? Solver::fast : Solver::classic;
        return Run_study(request, std::move(on_event));
      },
      py::arg("study"), py::arg("demand"), py::arg("region"), py::arg("out"), py::arg("large"),
      py::arg("threads"), py::arg("seed"), py::arg("solver"), py::arg("on_event"),
      "Runs the study area in folder study (absolute folders; out \"\" writes into study).");
}

}  // namespace tervano::python
