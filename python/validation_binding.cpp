// The validation of tervano-validate as a function: the same reading of
// the maps, the same measures and the same JSON, from the same library.
#include <pybind11/stl.h>

#include <filesystem>

#include "bindings.h"
#include "cover_map_files.h"
#include "map_origin.h"
#include "model_readers.h"
#include "run/run_record.h"
#include "validate.h"

namespace py = pybind11;

namespace tervano::python {
namespace {

using namespace tervano::analysis;

// A run's maps written without a header take the shape of main.1 here.
std::optional<gis::GridShape> Shape_of_main_1() {
  if (!std::filesystem::exists("main.1")) return std::nullopt;
  const MainParameters main = Read_main_parameters();
  return gis::GridShape{main.nrows, main.ncols};
}

std::vector<MapOrigin> Origins(const ValidationMaps& maps) {
  std::string no_log;
  const std::optional<RunRecord> record = Read_run_record("", no_log);
  std::vector<MapOrigin> origins = {
      Origin_of("simulated", maps.simulated_name, maps.simulated_name, record),
      Origin_of("observed", maps.observed_name, maps.observed_name, record)};
  if (maps.initial)
    origins.push_back(Origin_of("initial", maps.initial_name, maps.initial_name, record));
  return origins;
}

// The report as tervano-validate's JSON, and its warnings.
py::tuple Validate_files(const std::string& simulated, const std::string& observed,
                         const std::optional<std::string>& initial) {
  ValidationMaps maps;
  maps.simulated = gis::Read_cover_map(simulated, Shape_of_main_1);
  maps.simulated_name = simulated;
  maps.observed = gis::Read_cover_map(observed, Shape_of_main_1);
  maps.observed_name = observed;
  if (initial) {
    maps.initial = gis::Read_cover_map(*initial, Shape_of_main_1);
    maps.initial_name = *initial;
  }
  Validation v = Validate(maps, ValidationSettings{});
  v.maps = Origins(maps);
  std::string problem;
  v.names = Read_type_names(problem);
  std::vector<std::string> warnings = v.warnings;
  if (!problem.empty()) warnings.push_back(problem);
  return py::make_tuple(Validation_json(v), warnings);
}

}  // namespace

void Bind_validation(py::module_& m) {
  m.def("validate_files", &Validate_files, py::arg("simulated"), py::arg("observed"),
        py::arg("initial"),
        "tervano-validate's JSON report of the maps (names from the current directory) and its "
        "warnings.");
}

}  // namespace tervano::python
