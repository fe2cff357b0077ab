// A map of the run directory as the views draw it: its cells and where it
// lies.
#pragma once

#include <vector>

namespace tervano {

constexpr double NO_DATA = -9999;

struct Map_grid {
  int rows = 0;
  int cols = 0;
  std::vector<double> values;  // row-major, row 0 at the top
  // Georeference: the lower-left corner and the side of a cell (map units);
  // a cell side of 0 when unknown.
  double xll = 0, yll = 0;
  double cell_side = 0;

  double At(int row, int col) const { return values[static_cast<size_t>(row) * cols + col]; }
  static bool Is_no_data(double value) { return value == NO_DATA; }
  bool Contains(int row, int col) const { return row >= 0 && row < rows && col >= 0 && col < cols; }
  // The map coordinates of a cell's centre.
  double X_of(int col) const { return xll + (col + 0.5) * cell_side; }
  double Y_of(int row) const { return yll + (rows - row - 0.5) * cell_side; }
};

}  // namespace tervano
