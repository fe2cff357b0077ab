// Text grids as NumPy arrays: read through the model's grid reader (values
// parse as a run parses them), written through the grid writer, the
// project's one way to write a grid file.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <stdexcept>

#include "bindings.h"
#include "input/text_grid.h"
#include "output/grid_writer.h"

namespace py = pybind11;

namespace tervano::python {
namespace {

template <class Value>
py::array_t<Value> As_array(const TextGrid<Value>& grid) {
  py::array_t<Value> array({grid.nrows, grid.ncols});
  std::copy(grid.values.begin(), grid.values.end(), array.mutable_data());
  return array;
}

py::dict Header_of(const GridHeader& header) {
  py::dict fields;
  fields["ncols"] = header.ncols;
  fields["nrows"] = header.nrows;
  fields["xll"] = header.xll;
  fields["yll"] = header.yll;
  fields["xll_is_centre"] = header.xll_is_centre;
  fields["yll_is_centre"] = header.yll_is_centre;
  fields["cellsize"] = header.cellsize;
  fields["nodata"] = header.nodata;
  return fields;
}

// A grid of whole numbers as int32, any other as float32 (a run's "%f").
py::tuple Read_grid(const std::string& file) {
  const GridRequest request{.header = HeaderRule::keywords};
  TextGrid<int> whole;
  if (!Read_text_grid(file, request, whole))
    return py::make_tuple(As_array(whole), Header_of(whole.header));
  TextGrid<float> real;
  if (const auto problem = Read_text_grid(file, request, real))
    throw std::runtime_error(Describe(*problem));
  return py::make_tuple(As_array(real), Header_of(real.header));
}

std::optional<GridPlacement> Placement_of(const std::optional<py::dict>& header, long long rows,
                                          long long cols) {
  if (!header) return std::nullopt;
  return GridPlacement{.ncols = cols,
                       .nrows = rows,
                       .xll = (*header)["xll"].cast<double>(),
                       .yll = (*header)["yll"].cast<double>(),
                       .cellsize = (*header)["cellsize"].cast<double>()};
}

template <class Value>
std::vector<Value> Values_of(
    const py::array_t<Value, py::array::c_style | py::array::forcecast>& a) {
  return std::vector<Value>(a.data(), a.data() + a.size());
}

void Write_grid(const std::string& file, const py::array& array,
                const std::optional<py::dict>& header) {
  if (array.ndim() != 2) throw py::value_error("a grid is a two-dimensional array");
  const long long rows = array.shape(0), cols = array.shape(1);
  const std::optional<GridPlacement> placement = Placement_of(header, rows, cols);
  std::string failure;
  bool written = false;
  if (py::dtype::of<float>().is(array.dtype()) || array.dtype().kind() == 'f') {
    const auto values = Values_of<float>(array);
    py::gil_scoped_release released;
    written = Write_text_grid(file, placement, values, &failure);
  } else if (array.dtype().kind() == 'i' || array.dtype().kind() == 'u' ||
             array.dtype().kind() == 'b') {
    const auto values = Values_of<int>(array);
    py::gil_scoped_release released;
    written = Write_text_grid(file, placement, values, &failure);
  } else {
    throw py::type_error("a grid holds integers or reals");
  }
  if (!written) throw std::runtime_error(failure);
}

}  // namespace

void Bind_grids(py::module_& m) {
  m.def("read_grid", &Read_grid, py::arg("path"),
        "The values of a text grid (int32 when every value is whole, else float32) and its "
        "header's fields.");
  m.def("write_grid", &Write_grid, py::arg("path"), py::arg("array"), py::arg("header"),
        "Writes a text grid as a run writes its maps; header None writes none.");
}

}  // namespace tervano::python
