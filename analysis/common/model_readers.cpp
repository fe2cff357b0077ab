#include "model_readers.h"

#include <filesystem>
#include <stdexcept>

#include "engine/engine.h"
#include "input/classes.h"
#include "input/input.h"
#include "input/main_parameters_reader.h"
#include "input/tokens.h"
#include "run/log.h"
#include "run/run_context.h"
#include "run/run_error.h"
#include "state/state.h"

namespace tervano::analysis {

namespace {

// Runs model steps on a run context of their own, with the large
// capacities (the tools take study areas of any size the model can run)
// and without a log; a fault that would end a run becomes an exception
// with the model's reason.
template <class Steps>
void With_model(Steps steps) {
  RunContext run;
  run.state.large = true;
  try {
    steps(run);
  } catch (const RunError& error) {
    throw std::runtime_error(error.what()[0] != '\0' ? error.what()
                                                     : "the model could not read its inputs");
  }
}

}  // namespace

MainParameters Read_main_parameters() {
  std::string text;
  if (!std::filesystem::exists("main.1") || !Read_whole_file("main.1", text))
    throw std::runtime_error("no main.1 here: run in a run directory or give -C DIR");
  return Main_parameters_of(text, LARGE_CAPACITIES);
}

std::vector<std::vector<float>> Neighbourhood_grids(int cover_index,
                                                    const std::string& region_file) {
  std::vector<std::vector<float>> grids;
  With_model([&](RunContext& run) {
    ModelState& state = run.state;
    Read_main(run);
    state.region_file_name = region_file;
    Make_mat(state, run.log);
    state.year = cover_index + 1;  // the year that starts from that map
    Read_cover(run);
    Read_region(run);
    Calc_neigh(run);
    for (int t = 0; t < state.n_cover; ++t) {
      std::vector<float> grid;
      grid.reserve(static_cast<std::size_t>(state.nrows) * state.ncols);
      const RealGrid& g = state.grids[Neighbourhood_slot(state, t)];
      for (int r = 0; r < state.nrows; ++r)
        for (int c = 0; c < state.ncols; ++c) grid.push_back(g[r][c]);
      grids.push_back(std::move(grid));
    }
  });
  return grids;
}

std::map<int, std::string> Read_type_names(std::string& problem) {
  std::map<int, std::string> names;
  if (!std::filesystem::exists("classes.csv")) return names;
  std::vector<CoverClass> classes;
  if (const auto fault = Read_classes("classes.csv", classes)) {
    problem = Describe(*fault) + " (the types go unnamed)";
    return names;
  }
  for (const CoverClass& c : classes) names[c.type] = c.name;
  return names;
}

}  // namespace tervano::analysis
