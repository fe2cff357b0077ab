// Run_simulation: the entry phase, the preparation, the year loop and the
// end of a run, and the handlers that start or stop one.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/engine.h"
#include "host/host.h"
#include "input/input.h"
#include "output/output.h"
#include "run/log.h"
#include "run/run.h"
#include "state/numeric.h"
#include "state/state.h"

namespace tervano {

namespace {

constexpr int ITERATION_LIMIT = 20000;
constexpr int PROBABILITY_PASS_MARKER = 20001;

RunRequest current_request;

int Last_year_index() { return state.end_year - state.start_year; }

// Marks the run as under way for as long as it lasts, also when a fatal
// error unwinds it in a test host.
class RunGuard {
 public:
  RunGuard() { state.run_in_progress = true; }
  ~RunGuard() {
    state.run_in_progress = false;
    current_request = {};
  }
  RunGuard(const RunGuard&) = delete;
  RunGuard& operator=(const RunGuard&) = delete;
};

// Chooses the two file names; false ends the run attempt with a status.
bool Choose_input_files() {
  Host& h = host();
  const std::string demand_selected = h.Selected_file(FileList::demand);
  if (demand_selected.empty()) {
    if (h.Param_count() < 2) {
      h.Set_status("select demand");
      return false;
    }
    state.demand_file_name = h.Param_str(1);
  }
  const std::string region_selected = h.Selected_file(FileList::region);
  if (region_selected.empty()) {
    if (h.Param_count() < 2) {
      h.Set_status("select region");
      return false;
    }
    state.region_file_name = h.Param_str(2);
    h.Beep(1000, 500);
  }
  h.Set_visible(Control::BitBtn1, true);
  if (!region_selected.empty()) state.region_file_name = region_selected;
  if (!demand_selected.empty()) state.demand_file_name = demand_selected;
  return true;
}

void Open_log() {
  state.log_file = std::fopen("log.fil", "w");
  if (state.log_file != nullptr) return;
  std::fputs("cannot open log.fil\n", stderr);
  if (isatty(STDIN_FILENO)) std::getchar();
  Exit_process(EXIT_FATAL);
}

// The entry phase; false when the attempt ended at the file choice.
bool Enter_run() {
  Host& h = host();
  h.Set_visible(Control::calcprob, false);
  if (!Choose_input_files()) return false;
  current_request.demand_file = state.demand_file_name;
  current_request.region_file = state.region_file_name;
  current_request.probability_maps_only = state.prob_only == 1;
  current_request.unattended = h.Param_count() >= 2;
  h.Set_year_bar(0);
  Open_log();
  h.Set_status("Loading...");
  h.Process_messages();
  return true;
}

// The influence-maps-only run ends the process after the first year's
// neighbourhood grids are written.
[[noreturn]] void End_with_influence_maps() {
  Write_maps();
  Log("\n influence calculations made");
  Close_log();
  Exit_process(EXIT_COMPLETED);
}

// The iteration bar's tolerance mark before the iterations of a year.
void Mark_tolerance() {
  Host& h = host();
  h.Set_iter_bar_sel_end(100);
  if (state.iteration_mode == 0)
    h.Set_iter_bar_position(
        Truncate_to_int(10.0 * std::log(100.0 * static_cast<double>(state.max_avg_diff)) - 11.0));
  else if (state.iteration_mode == 1)
    h.Set_iter_bar_position(1);
}

bool Tolerances_missed() {
  return Average_deviation() > state.max_avg_diff || state.max_dev > state.max_ind_diff;
}

void Iterate() {
  Host& h = host();
  do {
    ++state.iteration;
    Allocate();
    Compare_demand();
    h.Set_visible(Control::maxdevlabel,
                  state.max_dev > state.max_ind_diff && Average_deviation() < state.max_avg_diff);
    h.Set_iter_bar_sel_end(state.iterbar_value);
    h.Set_status(std::to_string(state.iteration));
    h.Process_messages();
  } while (state.iteration < ITERATION_LIMIT && Tolerances_missed());
}

[[noreturn]] void End_without_solution() {
  host().Set_status("simulation not finished");
  Log("\nERROR: no solution; program terminated");
  Close_log();
  End_with_error_dialog(EXIT_NO_SOLUTION);
}

void Simulate_year() {
  Host& h = host();
  h.Set_status("Loading...");
  h.Process_messages();
  Read_year_inputs();
  if (state.neigh_switch == 2) End_with_influence_maps();
  Reset_iteration();
  Mark_tolerance();
  Calc_prob();
  if (state.prob_only == 1) {
    Write_maps();
    state.iteration = PROBABILITY_PASS_MARKER;
    state.year = Last_year_index();
  }
  Iterate();
  state.year_percent = state.year * 100 / Last_year_index();
  if (state.iteration < ITERATION_LIMIT) h.Set_year_bar(state.year_percent);
  if (state.iteration == ITERATION_LIMIT) End_without_solution();
  if (state.iteration < ITERATION_LIMIT) {
    Update_age();
    if (state.prob_only == 0) Write_maps();
  }
  h.Beep(1000, 250);
  ++state.year;
}

void Finish_run() {
  Host& h = host();
  End_run();
  Free_mat();
  state.prob_only = 0;
  h.Set_visible(Control::calcprob, true);
  h.Set_visible(Control::Button4, true);
  h.Set_visible(Control::BitBtn1, false);
  h.Set_visible(Control::maxdevlabel, false);
  h.Beep(500, 200);
  Close_log();
  if (h.Param_count() < 2)
    h.Show_finished_dialog();
  else
    h.Terminate();
}

}  // namespace

void Prepare_run() {
  Read_main();
  Make_mat();
  state.year = 0;
  Update_age();
  Read_factors();
  state.year = 1;
}

void Read_year_inputs() {
  Read_cover();
  Log("\n\n\n__++__   simulation for year %d  __+__ \n", state.year);
  Read_regression();
  if (state.neigh_switch > 0) Read_neigh_regression();
  if (state.locspec_switch > 0) Read_locspec();
  Read_allow();
  Update_drivers();
  Read_region();
  Read_demand();
  if (state.neigh_switch > 0) Calc_neigh();
}

double Average_deviation() {
  const int types_and_regions = state.n_cover * state.n_regions;
  return static_cast<double>(state.total_dev) / types_and_regions;
}

bool Run_in_progress() { return state.run_in_progress; }

const RunRequest& Run_request() { return current_request; }

void Run_simulation() {
  if (state.run_in_progress) return;
  RunGuard guard;
  if (!Enter_run()) return;
  Prepare_run();
  while (state.year <= Last_year_index()) Simulate_year();
  Finish_run();
}

void BitBtn1Click() {
  state.iteration = ITERATION_LIMIT;
  state.year = Last_year_index();
}

void calcprobClick() {
  if (state.run_in_progress) return;
  state.prob_only = state.prob_only == 0 ? 1 : 0;
  Run_simulation();
}

void testcommandline() {
  if (state.activated_before) return;
  state.activated_before = true;
  if (host().Param_count() >= 2) Run_simulation();
}

}  // namespace tervano
