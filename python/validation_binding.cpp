// The validation of tervano-validate as a function: the same reading of
// the maps, the same measures and the same JSON, from the same library;
// a map may also be a NumPy array already in memory.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <filesystem>

#include "bindings.h"
#include "cover_map_files.h"
#include "map_origin.h"
#include "model_readers.h"
#include "run/run_record.h"
#include "study_folder.h"
#include "validate.h"

namespace py = pybind11;

namespace tervano::python {
namespace {

using namespace tervano::analysis;

using Codes = py::array_t<std::int32_t, py::array::c_style | py::array::forcecast>;
using Reals = py::array_t<float, py::array::c_style | py::array::forcecast>;

// A run's maps written without a header take the shape of main.1 here.
std::optional<gis::GridShape> Shape_of_main_1() {
  if (!std::filesystem::exists("main.1")) return std::nullopt;
  const MainParameters main = Read_main_parameters();
  return gis::GridShape{main.nrows, main.ncols};
}

// A file's map by its name, or an array's (codes, no data -9999).
CodeMap Cover_map(const py::object& map) {
  if (py::isinstance<py::str>(map))
    return gis::Read_cover_map(map.cast<std::string>(), Shape_of_main_1);
  const Codes codes = map.cast<Codes>();
  CodeMap cover;
  cover.rows = static_cast<int>(codes.shape(0));
  cover.cols = static_cast<int>(codes.shape(1));
  cover.cells.assign(codes.data(), codes.data() + codes.size());
  return cover;
}

std::vector<float> Probability_map(const py::object& map, const CodeMap& simulated) {
  if (py::isinstance<py::str>(map))
    return gis::Read_probability_map(map.cast<std::string>(), simulated.rows, simulated.cols,
                                     Shape_of_main_1);
  const Reals reals = map.cast<Reals>();
  if (reals.shape(0) != simulated.rows || reals.shape(1) != simulated.cols)
    throw std::runtime_error("the probability map has " + std::to_string(reals.shape(0)) +
                             " rows and " + std::to_string(reals.shape(1)) + " columns, the maps " +
                             std::to_string(simulated.rows) + " and " +
                             std::to_string(simulated.cols) + ": give a map of the same grid");
  std::vector<float> values(reals.data(), reals.data() + reals.size());
  for (float& v : values)
    if (v == -9999.0f) v = NAN;
  return values;
}

// The name of a map in messages: its file, or its role for an array.
std::string Name_of(const py::object& map, const std::string& role) {
  return py::isinstance<py::str>(map) ? map.cast<std::string>() : role;
}

// The origins of the maps read from files, for the report's "maps".
std::vector<MapOrigin> Origins(const std::vector<std::pair<std::string, py::object>>& maps) {
  std::string no_log;
  const std::optional<RunRecord> record = Read_run_record("", no_log);
  std::vector<MapOrigin> origins;
  for (const auto& [role, map] : maps)
    if (py::isinstance<py::str>(map)) {
      const std::string file = map.cast<std::string>();
      origins.push_back(Origin_of(role, file, file, record));
    }
  return origins;
}

// The report as tervano-validate's JSON, and its warnings.
py::tuple Validate_maps(const py::object& simulated, const py::object& observed,
                        const py::object& initial, const py::object& probability,
                        const std::vector<int>& widths, double k, const std::string& study) {
  const InStudyFolder in_study(study);
  ValidationMaps maps;
  maps.simulated = Cover_map(simulated);
  maps.simulated_name = Name_of(simulated, "simulated");
  maps.observed = Cover_map(observed);
  maps.observed_name = Name_of(observed, "observed");
  std::vector<std::pair<std::string, py::object>> given = {{"simulated", simulated},
                                                           {"observed", observed}};
  if (!initial.is_none()) {
    maps.initial = Cover_map(initial);
    maps.initial_name = Name_of(initial, "initial");
    given.push_back({"initial", initial});
  }
  if (!probability.is_none()) {
    maps.probability = Probability_map(probability, maps.simulated);
    maps.probability_name = Name_of(probability, "probability");
    given.push_back({"probability", probability});
  }
  // With the GIL held, in the study folder (study_folder.h).
  Validation v = Validate(maps, ValidationSettings{.widths = widths, .k = k});
  v.maps = Origins(given);
  std::string problem;
  v.names = Read_type_names(problem);
  std::vector<std::string> warnings = v.warnings;
  if (!problem.empty()) warnings.push_back(problem);
  return py::make_tuple(Validation_json(v), warnings);
}

}  // namespace

void Bind_validation(py::module_& m) {
  m.def("validate_maps", &Validate_maps, py::arg("simulated"), py::arg("observed"),
        py::arg("initial"), py::arg("probability"), py::arg("widths"), py::arg("k"),
        py::arg("study"),
        "tervano-validate's JSON report of the maps (file names, or arrays) and its warnings; "
        "names, main.1 and log.fil from the current directory.");
}

}  // namespace tervano::python
