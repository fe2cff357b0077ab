// "main.1" as the check reads it: every value a run reads, with the
// capacity tests and the refusals of a run reported as problems.
#pragma once

#include <vector>

#include "input/problem.h"

namespace tervano::check {

struct MainFile {
  int n_cover = 0;
  int n_regions = 0;
  int n_factors = 0;
  int n_total_factors = 0;
  int nrows = 0;
  int ncols = 0;
  float cellsize = 0;
  float xll = 0;
  float yll = 0;
  std::vector<float> staticity;  // by type
  int iteration_mode = 0;
  float max_avg_diff = 0;
  float max_ind_diff = 0;
  int start_year = 0;
  int end_year = 0;
  std::vector<int> changing;  // factor numbers
  int output_switch = 0;
  int region_switch = 0;
  int history_mode = 0;
  int max_age = 0;
  int neigh_switch = 0;
  int locspec_switch = 0;

  int Years() const { return end_year - start_year; }
  bool Header() const { return output_switch > 0; }
  // The side of a cell that a run writes to its map headers.
  double Gridsize() const;
  // Whether a grid slot holds a map in a run (a mask entry of allow.txt).
  bool Slot_holds_map(int slot) const;
};

// False when main.1 cannot be read to its end or holds values the rest of
// the check cannot go on from; the problems are added to errors.
bool Read_main_file(bool large, MainFile& main, std::vector<InputProblem>& errors);

}  // namespace tervano::check
