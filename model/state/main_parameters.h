// The values of the main parameter file "main.1", in the file's order, and
// the side of a cell that follows from them: one value for the run, the
// input check, the tools, the GIS export and the window's views.
#pragma once

#include <vector>

namespace tervano {

// Room of the small per-type tables, the largest count any run may have.
inline constexpr int MAX_COVER = 64;
inline constexpr int MAX_REGIONS = 98;
inline constexpr int MAX_CHANGING = 1024;

// The shortest decimal that reads back as the float, as a double.
double Decimal_of(float value);

struct MainParameters {
  int n_cover = 0;
  int n_regions = 0;
  int n_factors = 0;
  int n_total_factors = 0;
  int nrows = 0;
  int ncols = 0;
  float cellsize = 0;  // the area of a cell, the demand's unit
  float xll = 0;       // the lower-left corner
  float yll = 0;
  // The side of a cell that the maps' headers give, single(sqrt(cellsize)
  // x 100); set once the file is read whole.
  float gridsize = 0;
  int cover_codes[MAX_COVER] = {};  // the first MAX_COVER of the n_cover listed
  float staticity[MAX_COVER] = {};  // by cover type number
  int iteration_mode = 0;           // 0: deviations in percent, 1: in area
  float max_avg_diff = 0;
  float max_ind_diff = 0;
  int start_year = 0;
  int end_year = 0;
  int n_changing = 0;
  int changing_drivers[MAX_CHANGING] = {};  // the first MAX_CHANGING of n_changing
  int output_switch = 0;
  int region_switch = 0;
  int history_mode = 0;
  int max_age = 0;  // read only when history_mode >= 1
  int neigh_switch = 0;
  int locspec_switch = 0;
  float locspec_weight[MAX_COVER] =
      {};  // by position in cover_codes, read when locspec_switch >= 1

  // The area of a cell as main.1 spells it: the shortest decimal that
  // reads back as the float (the 0.81 of "main.1" rather than
  // 0.810000002384...), so that areas print as the user wrote them.
  double Cell_area() const { return Decimal_of(cellsize); }
  // Years to simulate.
  int Years() const { return end_year - start_year; }
  // The listed cover types, as far as the table holds them.
  std::vector<int> Cover_types() const;
  // The changing drivers, as far as the table holds them.
  std::vector<int> Changing_drivers() const;
};

}  // namespace tervano
