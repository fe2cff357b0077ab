// Study areas for the benchmarks, set up in a run context of their own.
#pragma once

#include <filesystem>
#include <string>

#include "floor.h"
#include "run/run_context.h"
#include "scratch_dir.h"

namespace tervano::bench {

// A synthetic study area of nrows x ncols cells with five types whose
// inputs reach every rule class: staticity below 1, exactly 1 with rising
// and with falling demand, above 1; masks, minimum and maximum ages, barred
// conversions; protected and no-data cells. Quiet unless logged, then the
// iteration lines go to log_name.
void Set_up_study_area(RunContext& run, int nrows, int ncols, const char* log_name = nullptr);

// The bundled example, read through the model's readers in a fresh copy
// made in dir, up to the first year's probability maps (the state the
// first pass of year 1 finds). False when the example is not there.
bool Set_up_example_first_year(RunContext& run, const std::filesystem::path& dir);

// The large study area as files in dir (the current directory): a copy of
// the large example, or else the synthetic 1000 x 1000 area. False when the
// example is missing.
bool Write_large_area(bool example, const std::filesystem::path& dir);

// The floor's view of the state's study area and iteration variables.
FloorInput Floor_input_of_state(const ModelState& state);

// A fresh temporary directory, the current one while it lives: the tests'
// own.
using TempDir = testing::ScratchDir;

}  // namespace tervano::bench
