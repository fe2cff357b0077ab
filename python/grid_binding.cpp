// Grids as NumPy arrays: the run's text grids read through the model's
// grid reader (values parse as a run parses them), any other raster
// through GDAL; written through the grid writer, the project's one way to
// write a grid file.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <filesystem>
#include <stdexcept>

#include "bindings.h"
#include "gdal_support.h"
#include "input/text_grid.h"
#include "output/file_replacement.h"
#include "output/grid_writer.h"
#include "raster_reading.h"

namespace py = pybind11;

namespace tervano::python {
namespace {

template <class Value>
py::array_t<Value> As_array(const std::vector<Value>& values, long long rows, long long cols) {
  py::array_t<Value> array({rows, cols});
  std::copy(values.begin(), values.end(), array.mutable_data());
  return array;
}

py::dict Header_of(const GridHeader& header) {
  py::dict fields;
  fields["xll"] = header.xll;
  fields["yll"] = header.yll;
  fields["xll_is_centre"] = header.xll_is_centre;
  fields["yll_is_centre"] = header.yll_is_centre;
  fields["cellsize"] = header.cellsize;
  fields["nodata"] = header.nodata;
  return fields;
}

py::dict Header_of(const RasterFrame& frame) {
  py::dict fields;
  fields["xll"] = frame.xll;
  fields["yll"] = frame.yll;
  fields["cellsize"] = frame.cellsize;
  fields["nodata"] = frame.nodata;
  fields["crs"] = frame.crs.empty() ? py::object(py::none()) : py::str(frame.crs);
  return fields;
}

// A grid of whole numbers as int32, any other as float32 (a run's "%f").
py::tuple Read_text(const std::string& file, const GridRequest& request) {
  TextGrid<int> whole;
  if (!Read_text_grid(file, request, whole))
    return py::make_tuple(As_array(whole.values, whole.nrows, whole.ncols),
                          Header_of(whole.header));
  TextGrid<float> real;
  if (const auto problem = Read_text_grid(file, request, real))
    throw std::runtime_error(Describe(*problem));
  return py::make_tuple(As_array(real.values, real.nrows, real.ncols), Header_of(real.header));
}

py::tuple Read_other_raster(const std::string& file) {
  Raster raster;
  {
    py::gil_scoped_release released;
    raster = Read_raster(file);
  }
  const RasterFrame& f = raster.frame;
  py::object values = std::visit(
      [&f](const auto& v) -> py::object { return As_array(v, f.nrows, f.ncols); }, raster.values);
  return py::make_tuple(values, Header_of(f));
}

// A file with a keyword header is the run's text grid, and the model's
// reader has the last word on it, as it has on a file without a header
// when its shape is given (a run's map with output switch 0 or less); any
// other goes to GDAL.
py::tuple Read_grid(const std::string& file,
                    const std::optional<std::pair<long long, long long>>& shape) {
  if (!std::filesystem::exists(file) || Starts_as_text_grid(file))
    return Read_text(file, GridRequest{.header = HeaderRule::keywords});
  if (shape)
    return Read_text(
        file,
        GridRequest{.nrows = shape->first, .ncols = shape->second, .header = HeaderRule::none});
  return Read_other_raster(file);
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
  if (array.dtype().kind() == 'f') {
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

// A coordinate system in any form GDAL takes (WKT, "EPSG:32725", a PROJ
// string) as the ESRI WKT of a .prj.
std::string Prj_text(const std::string& crs) {
  gis::Start_gdal();
  OGRSpatialReference reference;
  if (reference.SetFromUserInput(crs.c_str()) != OGRERR_NONE)
    throw std::runtime_error("'" + crs + "' is not a coordinate system GDAL knows");
  return gis::Esri_wkt(reference);
}

void Replace_whole_file(const std::string& file, const std::string& text) {
  const std::string failure = Replace_file_with(file, text);
  if (!failure.empty()) throw std::runtime_error(failure);
}

}  // namespace

void Bind_grids(py::module_& m) {
  m.def("read_grid", &Read_grid, py::arg("path"), py::arg("shape"),
        "The values of a grid and its header's fields: a text grid as the run reads it (int32 "
        "when every value is whole, else float32), any other raster's first band through GDAL.");
  m.def("write_grid", &Write_grid, py::arg("path"), py::arg("array"), py::arg("header"),
        "Writes a text grid as a run writes its maps; header None writes none.");
  m.def("prj_text", &Prj_text, py::arg("crs"),
        "The ESRI WKT of a coordinate system given in any form GDAL takes.");
  m.def("replace_file", &Replace_whole_file, py::arg("path"), py::arg("text"),
        "Replaces a file whole, or leaves it as it was.");
}

}  // namespace tervano::python
