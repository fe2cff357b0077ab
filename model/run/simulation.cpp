// The run driver: a run's preparation, its year loop and its end, and the
// one place where a run that cannot go on ends.
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "engine/engine.h"
#include "host/run_events.h"
#include "input/input.h"
#include "output/output.h"
#include "run/directory_guards.h"
#include "run/log.h"
#include "run/run.h"
#include "run/run_error.h"
#include "state/memory.h"
#include "state/numeric.h"
#include "state/state.h"

namespace tervano {

namespace {

// A year whose pass count reaches this limit has no solution.
constexpr int ITERATION_LIMIT = 20000;
// The one pass of the probability-maps-only run carries this number in the
// log and the status: one past the marker 20001 that once stood for it.
constexpr int PROBABILITY_PASS = 20002;

// The run under way (one at a time while the record is the process's).
const Run* run_under_way = nullptr;

int Years() { return state.end_year - state.start_year; }

// The run under way: its request, its events and its log, for as long as
// it lasts, whichever way it ends.
class RunScope {
 public:
  RunScope(const Run& run, RunEvents& events) : events_(events) { run_under_way = &run; }
  ~RunScope() {
    Close_log();
    state.prob_only = 0;
    run_under_way = nullptr;
  }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  ReportTo events_;
};

void Open_run_log() {
  if (Open_log()) return;
  throw RunError(RunEnding::no_log, EXIT_FATAL, "cannot open log.fil in " + Current_directory(),
                 false);
}

// A demand or region file that the run's own files would overwrite or
// remove ends the run before anything is written.
void Refuse_names_of_run_files(const RunRequest& request) {
  for (const std::string* name : {&request.demand_file, &request.region_file})
    if (Would_be_overwritten_by_the_run(*name))
      Fatal_without_log(*name + " would be overwritten by the run's own files; rename it");
}

// Two runs in one directory would write into each other's files.
void Lock_run_directory(DirectoryLock& lock) {
  if (!lock.Take())
    Fatal_without_log("another run is using this directory (" + Current_directory() + ")");
}

// The entry: the run's file names checked, the directory locked, the two
// file names, the mode and the settings of the request (the capacities and
// the threads), the log.
void Enter_run(const RunRequest& request, DirectoryLock& lock) {
  Refuse_names_of_run_files(request);
  Lock_run_directory(lock);
  state.demand_file_name = request.demand_file;
  state.region_file_name = request.region_file;
  state.prob_only = request.probability_maps_only ? 1 : 0;
  state.large = request.large;
  state.threads = request.threads;
  Open_run_log();
  Events().Log_opened();
}

void Announce_run() {
  Events().Run_started({state.demand_file_name, state.region_file_name, state.start_year,
                        state.end_year, Years(), static_cast<const MainParameters&>(state)});
}

std::string Year_of_run() {
  return "year " + std::to_string(state.year) + " of " + std::to_string(Years());
}

// A stop asked for between two years or after a pass ends the run by the
// no-solution path.
void End_without_solution(RunEnding ending, const std::string& reason) {
  Log("\nERROR: no solution; program terminated");
  throw RunError(ending, EXIT_NO_SOLUTION, reason, true);
}

void Take_stop() {
  if (run_under_way->Stop_requested())
    End_without_solution(RunEnding::stopped, "stopped in " + Year_of_run());
}

// The influence-maps-only run ends after the first year's neighbourhood
// grids are written.
void End_with_influence_maps() {
  Write_maps();
  Log("\n influence calculations made");
  throw RunError(RunEnding::influence_maps, EXIT_COMPLETED, "influence maps written", true);
}

// The tolerance's place on the iteration bar.
int Tolerance_bar() {
  if (state.iteration_mode == 0)
    return Truncate_to_int(10.0 * std::log(100.0 * static_cast<double>(state.max_avg_diff)) - 11.0);
  return 1;
}

bool Tolerances_missed() {
  return Average_deviation() > state.max_avg_diff || state.max_dev > state.max_ind_diff;
}

void Make_pass() {
  ++state.iteration;
  Allocate();
  Compare_demand();
  const double average = Average_deviation();
  Events().Pass_done({state.year, state.iteration, state.max_dev, average, state.iterbar_value,
                      state.max_dev > state.max_ind_diff && average < state.max_avg_diff});
  Take_stop();
}

// Passes until both deviations are within their tolerances (a deviation
// equal to its tolerance is met); the pass limit ends the run, also when
// its last pass met them.
void Iterate() {
  for (;;) {
    Make_pass();
    if (state.iteration == ITERATION_LIMIT)
      End_without_solution(
          RunEnding::no_solution,
          "no solution within " + std::to_string(ITERATION_LIMIT) + " passes in " + Year_of_run());
    if (!Tolerances_missed()) return;
  }
}

// A stop asked for between two years ends the run before it reads any
// input of the year it has not begun.
void Begin_year() {
  Events().Year_started({state.year, Years()});
  Take_stop();
  Read_year_inputs();
  if (state.neigh_switch == 2) End_with_influence_maps();
  Reset_iteration();
  Events().Iterations_started({state.year, Tolerance_bar()});
  Calc_prob();
}

YearReport Year_report() {
  YearReport report{state.year,
                    Years(),
                    state.iteration,
                    static_cast<int>(static_cast<long long>(state.year) * 100 / Years()),
                    {}};
  Areas areas;
  Allocated_areas(areas);
  for (int k = 0; k < state.n_cover; ++k) {
    const int type = state.cover_codes[k];
    for (int r = 0; r < Iteration_sets(); ++r)
      report.areas.push_back({type, r, areas[r][type], state.demand[r][type]});
  }
  return report;
}

// A run whose log could not be written has lost its record: it ends, and
// never reads as a success.
void End_if_log_failed(const std::string& failure) {
  if (!failure.empty()) throw RunError(RunEnding::log_failed, EXIT_FATAL, failure, false);
}

// The year after its allocation met the demand: the ages and the maps.
void Close_year() {
  Events().Year_solved(Year_report());
  Advance_ages();
  Write_maps();
  End_if_log_failed(Log_write_failure());
  Events().Year_ended(state.year);
}

// The probability-maps-only run: the first year's probability maps, then
// one pass.
void Make_probability_maps() {
  Write_maps();
  state.iteration = PROBABILITY_PASS - 1;
  Make_pass();
  Events().Year_ended(state.year);
}

RunEnd Simulate_years() {
  for (state.year = 1; state.year <= Years(); ++state.year) {
    Begin_year();
    if (state.prob_only == 1) {
      Make_probability_maps();
      return {Completion::probability_maps, 0};
    }
    Iterate();
    Close_year();
  }
  return {Completion::all_years, Years() > 0 ? Years() : 0};
}

void Finish_run(const RunEnd& end) {
  End_run();
  Free_mat();
  End_if_log_failed(Close_log_checked());
  Events().Run_finished(end);
}

Failure Failure_of(RunEnding ending) {
  switch (ending) {
    case RunEnding::no_log:
      return Failure::no_log;
    case RunEnding::no_solution:
      return Failure::no_solution;
    default:
      return Failure::fatal_error;
  }
}

// A run whose log failed ends with status 1 whatever else ended it; the
// reason of a fatal error is kept, as the log does not hold it.
RunResult End_with_log_failure(const RunError& error, const std::string& failure) {
  const bool fatal = error.ending == RunEnding::fatal_error;
  Events().Run_failed({Failure::fatal_error, EXIT_FATAL,
                       fatal ? std::string(error.what()) + "; " + failure : failure, false});
  return {EXIT_FATAL, true};
}

// An allocation that failed where no step caught it: what it was for, or
// at least the year.
std::string Memory_shortage(const std::bad_alloc& shortage) {
  if (dynamic_cast<const MemoryShortage*>(&shortage) != nullptr) return shortage.what();
  if (state.year < 1) return "not enough memory to prepare the run";
  return "not enough memory in " + Year_of_run();
}

// The one place where a run that cannot go on ends.
RunResult End_early(const RunError& error) {
  const std::string log_failure = Close_log_checked();
  if (!log_failure.empty() && error.ending != RunEnding::log_failed)
    return End_with_log_failure(error, log_failure);
  switch (error.ending) {
    case RunEnding::stopped:
      Events().Run_stopped({error.status, error.what(), state.year, Years()});
      break;
    case RunEnding::influence_maps:
      Events().Run_finished({Completion::influence_maps, 0});
      break;
    default:
      Events().Run_failed({Failure_of(error.ending), error.status, error.what(), error.logged});
      break;
  }
  return {error.status, true};
}

}  // namespace

void Prepare_run() {
  state.year = 0;
  Read_main();
  Announce_run();
  Make_mat();
  Set_initial_ages();
  Read_factors();
  state.year = 1;
}

void Set_initial_ages() {
  if (state.history_mode == 0)
    Read_initial_ages();
  else if (state.history_mode > 0)
    Draw_initial_ages();
  // A negative mode keeps the zeros of the fresh grid.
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

Run::Run(const RunRequest& request, RunEvents& events) : request_(request), events_(events) {}

Run::~Run() = default;

RunResult Run::Execute() {
  if (executed_ || run_under_way != nullptr) return {EXIT_COMPLETED, false};
  executed_ = true;
  stop_requested_.store(false, std::memory_order_relaxed);
  Reset_state();
  // Released after the scope has closed the log.
  DirectoryLock lock;
  RunScope scope(*this, events_);
  try {
    Enter_run(request_, lock);
    Prepare_run();
    const RunEnd end = Simulate_years();
    Finish_run(end);
    return {EXIT_COMPLETED, false};
  } catch (const RunError& error) {
    return End_early(error);
  } catch (const std::bad_alloc& shortage) {
    return End_early(Fatal_error("\n " + Memory_shortage(shortage) + "\n"));
  }
}

void Run::Request_stop() { stop_requested_.store(true, std::memory_order_relaxed); }

bool Run::Stop_requested() const { return stop_requested_.load(std::memory_order_relaxed); }

RunResult Execute_run(const RunRequest& request, RunEvents& events) {
  Run run(request, events);
  return run.Execute();
}

}  // namespace tervano
