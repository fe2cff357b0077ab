// Read_main: reads "main.1" value by value, echoes every value to the log,
// then refuses a file that exceeds the capacities or would address outside
// a table.
#include <cmath>
#include <cstdint>
#include <ctime>

#include "input/tokens.h"
#include "run/log.h"
#include "run/run.h"
#include "state/state.h"

namespace tervano {

namespace {

// Slot sums in 64 bits: the counts are not yet refused when they are added.
long long Feature_slots() { return static_cast<long long>(state.n_total_factors) + state.n_cover; }

// The years a run may span: the demand scenario's capacity.
int Max_years() { return Run_capacities().demand_years; }

// The large capacities give every run the general slots it needs.
bool Slots_exceeded(long long slots) { return Run_capacities().Slots_exceeded(slots); }

void Write_start_line() {
  const TimeOfDay now = Time_of_day();
  Log("-- Start of simulation at: %2d:%02d:%02d.%02d -- \n\n\n", now.hour, now.minute, now.second,
      now.hundredths);
  Log(" demand file used: %s\n region file used: %s\n", state.demand_file_name.c_str(),
      state.region_file_name.c_str());
}

// The readers of rows that carry a capacity test return true when it failed;
// reading and echoing go on to the end of the file all the same.
bool Read_counts(TokenReader& in) {
  const int n_cover = in.Read_int();
  const int n_regions = in.Read_int();
  const int n_factors = in.Read_int();
  const int n_total_factors = in.Read_int();
  state.n_cover = n_cover;
  state.n_regions = n_regions;
  state.n_factors = n_factors;
  state.n_total_factors = n_total_factors;
  Log(" number of cover types: %d\n number of regions: %d\n number of factors: %d\n"
      " total number of factors: %d\n",
      n_cover, n_regions, n_factors, n_total_factors);

  const int nrows = in.Read_int();
  const int ncols = in.Read_int();
  state.nrows = nrows;
  state.ncols = ncols;
  Log(" grid specification (rows, columns): %d, %d\n", nrows, ncols);
  const Capacities& cap = Run_capacities();
  return n_cover > cap.cover || n_regions > cap.regions || n_factors > cap.factors ||
         n_total_factors > cap.total_factors || cap.Grid_exceeded(nrows, ncols);
}

void Read_geometry(TokenReader& in) {
  state.cellsize = in.Read_real();
  Log(" cellsize: %f\n", state.cellsize);
  const float xll = in.Read_real();
  const float yll = in.Read_real();
  state.xll = xll;
  state.yll = yll;
  Log(" xll and yll coordinates: %f, %f\n list of cover types: ", xll, yll);
}

// Codes and staticities past the capacity are echoed but not stored, and a
// staticity is stored only under a code that names a table entry.
void Read_cover_types(TokenReader& in) {
  for (int i = 0; i < state.n_cover; ++i) {
    const int code = in.Read_int();
    if (i < MAX_COVER) state.cover_codes[i] = code;
    Log("%d ", code);
  }
  Log("\n staticity of land use types: ");
  for (int i = 0; i < state.n_cover; ++i) {
    const float staticity = in.Read_real();
    if (i < MAX_COVER) {
      const int code = state.cover_codes[i];
      if (code >= 0 && code < MAX_COVER) state.staticity[code] = staticity;
    }
    Log("%3.2f ", staticity);
  }
}

void Read_iteration_settings(TokenReader& in) {
  const int mode = in.Read_int();
  const float max_avg_diff = in.Read_real();
  const float max_ind_diff = in.Read_real();
  state.iteration_mode = mode;
  state.max_avg_diff = max_avg_diff;
  state.max_ind_diff = max_ind_diff;
  Log("\n iteration mode: %s", mode == 0 ? "percentage" : "absolute");
  Log("\n maximum average difference in demand allowed: %f", max_avg_diff);
  Log("\n maximum individual difference in demand allowed: %f", max_ind_diff);

  const int start_year = in.Read_int();
  const int end_year = in.Read_int();
  state.start_year = start_year;
  state.end_year = end_year;
  Log("\n start: %d end: %d \n", start_year, end_year);
}

bool Read_changing_drivers(TokenReader& in) {
  state.n_changing = in.Read_int();
  Log(" changing driver numbers: ");
  for (int i = 0; i < state.n_changing; ++i) {
    const int driver = in.Read_int();
    if (i < MAX_CHANGING) state.changing_drivers[i] = driver;
    Log("%d ", driver);
  }
  return state.n_changing > Run_capacities().changing;
}

void Read_switches(TokenReader& in) {
  state.output_switch = in.Read_int();
  Log("\n output switch: %d\n", state.output_switch);
  state.region_switch = in.Read_int();
  Log(" region specific regression switch: %d\n", state.region_switch);
}

void Read_history(TokenReader& in) {
  state.history_mode = in.Read_int();
  Log(" random calculation of land use history: ");
  if (state.history_mode < 1) {
    Log("off\n");
    return;
  }
  if (state.history_mode == 2) {
    // Random ages that differ from run to run.
    state.random.seed(static_cast<std::uint32_t>(std::time(nullptr)));
    Log("randomizer ");
  }
  state.max_age = in.Read_int();
  Log("on   - maximum age: %d\n", state.max_age);
}

bool Read_neighbourhood(TokenReader& in) {
  state.neigh_switch = in.Read_int();
  Log(" neighborhood functions: ");
  if (state.neigh_switch < 1) {
    Log("off\n");
    return false;
  }
  Log("on\n");
  return Slots_exceeded(Feature_slots());
}

bool Read_location_specific(TokenReader& in) {
  Log(" location specific addition: ");
  state.locspec_switch = in.Read_int();
  if (state.locspec_switch < 1) {
    Log("off");
    return false;
  }
  Log("on, weights: ");
  bool exceeded = false;
  for (int i = 0; i < state.n_cover; ++i) {
    const float weight = in.Read_real();
    if (i < MAX_COVER) state.locspec_weight[i] = weight;
    Log("%3.2f ", weight);
    if (Slots_exceeded(Feature_slots())) exceeded = true;
  }
  return exceeded;
}

bool Both_features_exceed() {
  return state.neigh_switch >= 1 && state.locspec_switch >= 1 &&
         Slots_exceeded(static_cast<long long>(state.n_total_factors) + 2LL * state.n_cover);
}

bool Cover_codes_in_order() {
  for (int i = 0; i < state.n_cover; ++i)
    if (state.cover_codes[i] != i) return false;
  return true;
}

// Index of the first changing driver that names no location factor, or -1.
int First_foreign_driver() {
  for (int i = 0; i < state.n_changing; ++i) {
    const int driver = state.changing_drivers[i];
    if (driver < 0 || driver >= state.n_total_factors) return i;
  }
  return -1;
}

// Values that would make a later step address outside its table. Runs
// after the capacity tests have passed, so every count is within its table.
void Refuse_invalid_values() {
  if (state.n_cover < 1 || state.n_regions < 1 || state.nrows < 1 || state.ncols < 1)
    Fatal("\n INVALID main.1: counts and grid dimensions must be at least 1 -- Exit");
  if (state.n_factors < 0 || state.n_total_factors < 0)
    Fatal("\n INVALID main.1: numbers of factors must be 0 or more -- Exit");
  if (!(state.cellsize > 0)) Fatal("\n INVALID main.1: cellsize must be greater than 0 -- Exit");
  if (!Cover_codes_in_order())
    Fatal("\n INVALID main.1: cover types must be listed as 0, 1, 2, ... in order -- Exit");
  const int foreign = First_foreign_driver();
  if (foreign >= 0)
    Fatal("\n INVALID main.1: changing driver %d is not a location factor number -- Exit",
          state.changing_drivers[foreign]);
  if (state.iteration_mode != 0 && state.iteration_mode != 1)
    Fatal("\n INVALID main.1: iteration mode must be 0 or 1 -- Exit");
  if (state.history_mode >= 1 && state.max_age < 0)
    Fatal("\n INVALID main.1: maximum age must be 0 or more -- Exit");
  const long long span = static_cast<long long>(state.end_year) - state.start_year;
  if (span < 0 || span > Max_years())
    Fatal("\n INVALID main.1: the end year must be 0 to %d years after the start year -- Exit",
          Max_years());
}

// The per-region tables for the run's regions.
void Size_tables() {
  const int regions = state.n_regions;
  for (auto* table : {&state.loc_const, &state.nbh_const}) table->Resize(regions);
  for (auto* table : {&state.loc_nterms, &state.nbh_nterms, &state.demand_direction})
    table->Resize(regions);
  for (auto* table : {&state.demand_scale, &state.iter}) table->Resize(regions);
  state.demand.Resize(regions);
  state.loc_factor.Resize(regions);
  state.nbh_factor.Resize(regions);
  state.loc_coef.Resize(regions);
  state.nbh_coef.Resize(regions);
}

}  // namespace

void Read_main() {
  Write_start_line();
  TokenReader in;
  if (!in.Open("main.1")) Fatal_without_log(Missing_file_reason("main.1", "main.1"));
  bool too_large = Read_counts(in);
  Read_geometry(in);
  Read_cover_types(in);
  Read_iteration_settings(in);
  too_large |= Read_changing_drivers(in);
  Read_switches(in);
  Read_history(in);
  too_large |= Read_neighbourhood(in);
  too_large |= Read_location_specific(in);
  too_large |= Both_features_exceed();
  if (too_large) Fatal("\n MAXIMUM DIMENSIONS of attribute file EXCEEDED -- Exit");
  Refuse_invalid_values();
  Size_tables();
  state.gridsize = static_cast<float>(std::sqrt(static_cast<double>(state.cellsize)) * 100.0);
  Log("\n gridsize: %f \n\n", state.gridsize);
}

}  // namespace tervano
