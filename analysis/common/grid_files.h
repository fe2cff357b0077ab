// The run's grid files read whole for the tools, through the model's text
// grid reader, at the shape and header rule of "main.1". A fault is thrown
// as std::runtime_error naming the file and the place.
#pragma once

#include <string>
#include <vector>

#include "model_readers.h"

namespace tervano::analysis {

std::vector<int> Read_int_grid(const std::string& file, const MainParameters& main);
std::vector<float> Read_real_grid(const std::string& file, const MainParameters& main);

}  // namespace tervano::analysis
