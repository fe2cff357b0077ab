#include "model_readers.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "engine/engine.h"
#include "input/classes.h"
#include "input/input.h"
#include "input/main_parameters_reader.h"
#include "input/tokens.h"
#include "run/log.h"
#include "state/state.h"

namespace tervano::analysis {

namespace {

// The last non-blank line of a text, trimmed.
std::string Last_line(const std::string& text) {
  std::size_t end = text.find_last_not_of(" \n\t");
  if (end == std::string::npos) return "";
  std::size_t start = text.find_last_of('\n', end);
  start = start == std::string::npos ? 0 : start + 1;
  start = text.find_first_not_of(" \t", start);
  return text.substr(start, end - start + 1);
}

// Runs model steps with the log in memory; a fault (a RunError) becomes an
// exception with the model's message.
template <class Steps>
void With_model(Steps steps) {
  char* buffer = nullptr;
  std::size_t size = 0;
  state.log_file = open_memstream(&buffer, &size);
  std::string message;
  bool failed = false;
  try {
    steps();
  } catch (const std::runtime_error&) {
    failed = true;
  }
  Close_log();
  if (buffer != nullptr) {
    message = Last_line(std::string(buffer, size));
    std::free(buffer);
  }
  if (failed)
    throw std::runtime_error(message.empty() ? "the model could not read its inputs" : message);
}

// A fresh model state with the large capacities: the tools take study areas
// of any size the model can run.
void Start_from_fresh_state() {
  Reset_state();
  state.large = true;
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
  Start_from_fresh_state();
  With_model([&] {
    Read_main();
    state.region_file_name = region_file;
    Make_mat();
    state.year = cover_index + 1;  // the year that starts from that map
    Read_cover();
    Read_region();
    Calc_neigh();
    for (int t = 0; t < state.n_cover; ++t) {
      std::vector<float> grid;
      grid.reserve(static_cast<std::size_t>(state.nrows) * state.ncols);
      const RealGrid& g = state.grids[Neighbourhood_slot(t)];
      for (int r = 0; r < state.nrows; ++r)
        for (int c = 0; c < state.ncols; ++c) grid.push_back(g[r][c]);
      grids.push_back(std::move(grid));
    }
    Free_mat();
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
