// The compiled part of the Python package `tervano`; the package's
// __init__.py gives it its Python face (paths, defaults, the result).
#include <stdexcept>

#include "bindings.h"

namespace py = pybind11;

PYBIND11_MODULE(_tervano, module) {
  module.doc() = "Tervano's libraries for Python (use the package tervano).";
  // Every fault the libraries report in words becomes tervano.Error with
  // the programs' reason; pybind11's own errors (TypeError, ValueError)
  // keep their types, though they too derive from std::runtime_error.
  static py::exception<std::runtime_error> error(module, "Error", PyExc_RuntimeError);
  py::register_exception_translator([](std::exception_ptr raised) {
    try {
      if (raised) std::rethrow_exception(raised);
    } catch (const py::builtin_exception& builtin) {
      builtin.set_error();
    } catch (const std::runtime_error& fault) {
      PyErr_SetString(error.ptr(), fault.what());
    }
  });
  tervano::python::Bind_run(module);
  tervano::python::Bind_grids(module);
  tervano::python::Bind_validation(module);
  tervano::python::Bind_analysis(module);
  tervano::python::Bind_ensemble(module);
}
