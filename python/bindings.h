// The parts of the module `tervano._tervano`, each bound by its own file.
#pragma once

#include <pybind11/pybind11.h>

namespace tervano::python {

// The run events, the run and its outcome.
void Bind_run(pybind11::module_& module);
// Text grids as NumPy arrays with their header.
void Bind_grids(pybind11::module_& module);
// The validation of a simulated map against an observed one.
void Bind_validation(pybind11::module_& module);
// The calibration and the demand scenarios.
void Bind_analysis(pybind11::module_& module);
// Ensembles of runs.
void Bind_ensemble(pybind11::module_& module);

}  // namespace tervano::python
