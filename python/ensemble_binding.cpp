// An ensemble from Python, as tervano-ensemble runs it, from the same
// library: the members on a pool of threads while the calling thread keeps
// watch for Ctrl-C, the members' events handed to a callback with the GIL
// taken for the call alone.
#include <pybind11/stl.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>

#include "bindings.h"
#include "ensemble/run/ensemble.h"
#include "ensemble/summary/ensemble_summary.h"
#include "ensemble/variation/variation_of.h"

namespace py = pybind11;

namespace tervano::python {
namespace {

using namespace tervano::ensemble;

struct MemberStarted {
  int index = 0;
  std::uint32_t seed = 0;
};

struct MemberEnded {
  MemberRecord member;
  bool kept = false;  // resumed: its files were intact, it did not run again
};

class PythonEnsembleEvents : public EnsembleEvents {
 public:
  PythonEnsembleEvents(py::object on_event, std::atomic<bool>& stop)
      : on_event_(std::move(on_event)), stop_(stop) {}
  ~PythonEnsembleEvents() override {
    py::gil_scoped_acquire gil;
    callback_error_.reset();
    on_event_ = py::object();
  }

  void Member_kept(const MemberRecord& member) override { Hand_over(MemberEnded{member, true}); }
  void Member_started(int index, std::uint32_t seed) override {
    Hand_over(MemberStarted{index, seed});
  }
  void Member_ended(const MemberRecord& member) override { Hand_over(MemberEnded{member, false}); }

  // The callback's exception, or a signal's, raised with the GIL held.
  void Keep_error(py::error_already_set error) {
    if (!callback_error_) callback_error_.emplace(std::move(error));
    stop_ = true;
  }
  void Raise_kept_error() {
    if (!callback_error_) return;
    py::error_already_set error = std::move(*callback_error_);
    callback_error_.reset();
    throw error;
  }

 private:
  // Called by the runner one at a time, from the members' threads.
  template <class Event>
  void Hand_over(const Event& event) {
    py::gil_scoped_acquire gil;
    if (on_event_.is_none() || callback_error_) return;
    try {
      if (on_event_(event).is(py::bool_(false))) stop_ = true;
    } catch (py::error_already_set& error) {
      Keep_error(std::move(error));
    }
  }

  py::object on_event_;
  std::atomic<bool>& stop_;
  std::optional<py::error_already_set> callback_error_;
};

// Runs the ensemble on a thread of its own; the caller's thread waits
// without the GIL and takes it now and then to see whether Ctrl-C came,
// which stops the ensemble as an interrupt of the program does.
EnsembleEnd Run_watched(const EnsembleConfig& config, PythonEnsembleEvents& events) {
  const auto summary = Ensemble_summaries(config.options, config.study_folder, config.out);
  const auto variation = Variation_of(config.options, config.study_folder);
  std::future<EnsembleEnd> end;
  {
    py::gil_scoped_release released;
    end = std::async(std::launch::async,
                     [&] { return Run_ensemble(config, *summary, *variation, events); });
  }
  while (true) {
    {
      py::gil_scoped_release released;
      if (end.wait_for(std::chrono::milliseconds(50)) == std::future_status::ready) break;
    }
    if (PyErr_CheckSignals() != 0) events.Keep_error(py::error_already_set());
  }
  std::optional<EnsembleEnd> ended;
  std::exception_ptr failure;  // raised after the callback's or a signal's error
  {
    py::gil_scoped_release released;
    try {
      ended = end.get();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  events.Raise_kept_error();
  if (failure) std::rethrow_exception(failure);
  return *ended;
}

void Bind_events(py::module_& m) {
  py::class_<MemberRecord>(m, "Member", "A member of an ensemble as the manifest records it.")
      .def_readonly("index", &MemberRecord::index)
      .def_readonly("seed", &MemberRecord::seed)
      .def_property_readonly("status", [](const MemberRecord& r) { return Status_name(r.status); })
      .def_readonly("reason", &MemberRecord::reason)
      .def_readonly("exit_status", &MemberRecord::exit_status)
      .def_readonly("passes", &MemberRecord::passes)
      .def_readonly("seconds", &MemberRecord::seconds)
      .def_readonly("draws", &MemberRecord::draws);
  py::class_<MemberStarted>(m, "MemberStarted", "A member's run begins, with its seed.")
      .def_readonly("index", &MemberStarted::index)
      .def_readonly("seed", &MemberStarted::seed);
  py::class_<MemberEnded>(m, "MemberEnded",
                          "A member ended (kept: resumed, its files intact, not run again).")
      .def_readonly("member", &MemberEnded::member)
      .def_readonly("kept", &MemberEnded::kept);
  py::class_<EnsembleEnd>(m, "EnsembleEnd")
      .def_readonly("status", &EnsembleEnd::status)
      .def_readonly("finished", &EnsembleEnd::finished)
      .def_readonly("failed", &EnsembleEnd::failed)
      .def_readonly("stopped", &EnsembleEnd::stopped);
}

}  // namespace

void Bind_ensemble(py::module_& m) {
  Bind_events(m);
  m.def(
      "run_ensemble",
      [](const std::string& study, const std::string& demand, const std::string& region,
         const std::string& out, int members, std::uint32_t seed,
         const std::vector<std::string>& vary,
         const std::optional<std::pair<double, double>>& demand_range,
         const std::optional<double>& demand_spread, bool every_year, bool large, int jobs,
         bool resume, py::object on_event) {
        std::atomic<bool> stop = false;
        PythonEnsembleEvents events(std::move(on_event), stop);
        EnsembleConfig config;
        config.options = {.demand_file = demand,
                          .region_file = region,
                          .members = members,
                          .seed = seed,
                          .vary = vary,
                          .demand_range = demand_range,
                          .demand_scenarios = std::nullopt,
                          .demand_spread = demand_spread,
                          .every_year = every_year,
                          .large = large};
        config.study_folder = study;
        config.out = out;
        config.jobs = jobs;
        config.resume = resume;
        config.interrupt = &stop;
        return Run_watched(config, events);
      },
      py::arg("study"), py::arg("demand"), py::arg("region"), py::arg("out"), py::arg("members"),
      py::arg("seed"), py::arg("vary"), py::arg("demand_range"), py::arg("demand_spread"),
      py::arg("every_year"), py::arg("large"), py::arg("jobs"), py::arg("resume"),
      py::arg("on_event"),
      "Runs an ensemble of the study area (absolute folders) as tervano-ensemble does.");
}

}  // namespace tervano::python
