/*
 * Derives the expected shape and header rule from the main parameters and reads a whole grid file
 * with them, through one template for int and float. The reader returns its problem as a value,
 * which Read turns into an exception.
 */
#include "grid_files.h"

#include <stdexcept>

#include "input/text_grid.h"

namespace tervano::analysis {

namespace {

GridRequest Request_of(const MainParameters& main) {
  GridRequest request;
  request.nrows = main.nrows;
  request.ncols = main.ncols;
  request.header = main.output_switch > 0 ? HeaderRule::six_lines : HeaderRule::none;
  return request;
}

template <class Value>
std::vector<Value> Read(const std::string& file, const MainParameters& main) {
  TextGrid<Value> grid;
  if (const auto problem = Read_text_grid(file, Request_of(main), grid))
    throw std::runtime_error(Describe(*problem));
  // A member is not moved implicitly on return, so the move spares copying the grid.
  return std::move(grid.values);
}

}  // namespace

std::vector<int> Read_int_grid(const std::string& file, const MainParameters& main) {
  return Read<int>(file, main);
}

std::vector<float> Read_real_grid(const std::string& file, const MainParameters& main) {
  return Read<float>(file, main);
}

}  // namespace tervano::analysis
