// The calibration and the demand scenarios of tervano-calibrate and
// tervano-demand as functions, from the same libraries: the calibration's
// figures as the program's JSON, a demand scenario as its areas.
#include <pybind11/eigen.h>
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <filesystem>

#include "bindings.h"
#include "calibrate.h"
#include "calibration_report.h"
#include "make_demand.h"
#include "output/file_replacement.h"
#include "run/directory_guards.h"
#include "study_folder.h"

namespace py = pybind11;

namespace tervano::python {
namespace {

using namespace tervano::analysis;

// The folder is given as ".", the current directory at the moment of the call, so both callers
// construct InStudyFolder first. An empty refusal lets the caller go on; any other text is thrown
// as a runtime_error, which reaches Python as tervano.Error.
void Refuse_study_area_input(const std::string& output,
                             std::initializer_list<std::string_view> kinds_written) {
  const std::string refusal = Study_area_input_refusal(output, ".", kinds_written);
  if (!refusal.empty()) throw std::runtime_error(refusal);
}

// The program's JSON report, the covariance of each equation's estimates
// (in its JSON order; empty for a constant alone) and the warnings.
py::tuple Calibrate_study(const std::string& study, const CalibrationSettings& settings) {
  // A named object, so that it lasts until the function returns; an unnamed temporary would be
  // gone at the end of this statement.
  const InStudyFolder in_study(study);
  // Checked ahead of the calibration, so a refused name costs no computing. Each of the two names
  // is held against both kinds of regression file, and neither is looked at when nothing is to be
  // written.
  if (settings.write_regression_files)
    for (const std::string& file : {settings.location_file, settings.neighbourhood_file})
      Refuse_study_area_input(file, {"location regression file", "neighbourhood regression file"});
  const Calibration calibration = Calibrate(settings);
  std::vector<Eigen::MatrixXd> covariances;
  // An equation that has not converged still gets an entry, a 0 x 0 matrix, so position i of the
  // list stays equation i.
  for (const TypeCalibration& c : calibration.equations)
    covariances.push_back(Converged(c) ? c.fit.covariance : Eigen::MatrixXd());
  return py::make_tuple(Calibration_json(calibration), covariances, calibration.warnings);
}

// The match is exact, case included. The value_error reaches Python as ValueError, not as
// tervano.Error, because the module's translator lets pybind11's own errors keep their types.
DemandMethod Method_of(const std::string& method) {
  if (method == "trend") return DemandMethod::linear;
  if (method == "markov") return DemandMethod::markov;
  if (method == "table") return DemandMethod::table;
  throw py::value_error("method is \"trend\", \"markov\" or \"table\", not \"" + method + "\"");
}

// The areas as an array [region, year index, type].
py::array_t<double> Areas_of(const DemandScenario& s) {
  // last_year is an index counted from 0, hence the + 1. The flat copy relies on s.area having the
  // array's row-major order and length, the type running fastest: 2 regions, last_year 20 and 5
  // types make 2 x 21 x 5 = 210 values, and [1, 3, 2] is value 105 + 15 + 2 = 122.
  py::array_t<double> areas({s.regions, s.last_year + 1, s.types});
  std::copy(s.area.begin(), s.area.end(), areas.mutable_data());
  return areas;
}

py::dict Demand_figures(const DemandResult& result) {
  py::dict figures;
  figures["areas"] = Areas_of(result.scenario);
  figures["start_year"] = result.start_year;
  figures["region_areas"] = result.region_area;
  figures["negative_areas"] = result.totals.negative_areas;
  figures["largest_rescaling"] = result.totals.largest_rescaling;
  figures["region_of_largest_rescaling"] = result.totals.region_of_largest;
  // year_of_largest is an index like the second axis of areas; the start year turns it into a
  // calendar year, so index 7 from 2000 gives 2007.
  figures["year_of_largest_rescaling"] = result.start_year + result.totals.year_of_largest;
  figures["cell_area"] = result.whole_cells.cellsize;
  figures["region_cells"] = result.whole_cells.region_cells;
  py::list annual;
  for (const AnnualMatrix& a : result.annual) {
    // A new dict for each matrix: the list keeps references, so one dict reused would show the
    // last matrix in every entry.
    py::dict matrix;
    matrix["matrix"] = a.matrix;
    matrix["root"] = a.root;
    matrix["why_linear"] = a.why_linear;
    annual.append(matrix);
  }
  figures["annual_matrices"] = annual;
  figures["interval_years"] = result.interval_years;
  return figures;
}

// The scenario's figures and its file's text, written into output when
// one is given.
py::tuple Make_demand_scenario(const std::string& study, const std::string& method,
                               const std::vector<std::pair<int, std::string>>& maps,
                               const std::string& table, const std::string& initial,
                               const std::string& region, const std::string& output) {
  const InStudyFolder in_study(study);
  // An empty output means that no file is wanted, so there is nothing to refuse.
  if (!output.empty()) Refuse_study_area_input(output, {"demand scenario"});
  DemandSettings settings{.method = Method_of(method),
                          .maps = maps,
                          .table_file = table,
                          .initial_file = initial,
                          .region_file = region};
  const DemandResult result = Make_demand(settings);
  // The text is made once, before the file is touched: the file and the returned text cannot
  // differ, and an exception up to here leaves an existing output as it was.
  const std::string text = Format_demand(result.scenario);
  std::string written;
  if (!output.empty()) {
    Replace_file(output, text);
    // Taken while in_study still holds, since absolute() resolves a relative name against the
    // current directory. The normal form folds dots by text alone, without following links:
    // ../out/d.txt from /data/study becomes /data/out/d.txt. Without an output the returned name
    // stays empty.
    written = std::filesystem::absolute(output).lexically_normal().string();
  }
  return py::make_tuple(Demand_figures(result), text, written);
}

}  // namespace

void Bind_analysis(py::module_& m) {
  // The py::arg names are matched to the lambda's parameters by position, so both lists must
  // change together. None has a default, so the Python caller passes every one.
  m.def(
      "calibrate",
      [](const std::string& study, const std::string& cover, const std::string& region,
         double fraction, unsigned seed, int thin, const std::string& select, double p_max,
         const std::map<int, std::vector<int>>& factors, const std::vector<int>& other_factors,
         bool write, const std::string& location_file, const std::string& neighbourhood_file) {
        // Any select other than "aic" or "p" means no selection and raises nothing, whereas
        // Method_of rejects a name it does not know.
        return Calibrate_study(study,
                               CalibrationSettings{.cover_file = cover,
                                                   .region_file = region,
                                                   .fraction = fraction,
                                                   .seed = seed,
                                                   .thin = thin,
                                                   .selection = select == "aic" ? Selection::aic
                                                                : select == "p" ? Selection::p_value
                                                                                : Selection::none,
                                                   .p_threshold = p_max,
                                                   .factors = factors,
                                                   .factors_of_other_types = other_factors,
                                                   .location_file = location_file,
                                                   .neighbourhood_file = neighbourhood_file,
                                                   .write_regression_files = write});
      },
      py::arg("study"), py::arg("cover"), py::arg("region"), py::arg("fraction"), py::arg("seed"),
      py::arg("thin"), py::arg("select"), py::arg("p_max"), py::arg("factors"),
      py::arg("other_factors"), py::arg("write"), py::arg("location_file"),
      py::arg("neighbourhood_file"),
      "tervano-calibrate's JSON report of the study folder (\"\": the current directory), the "
      "estimates' covariances "
      "and the warnings.");
  m.def("make_demand", &Make_demand_scenario, py::arg("study"), py::arg("method"), py::arg("maps"),
        py::arg("table"), py::arg("initial"), py::arg("region"), py::arg("output"),
        "A demand scenario of the study folder (\"\": the current directory) as tervano-demand "
        "makes it: its figures, the file's text and the file written.");
}

}  // namespace tervano::python
