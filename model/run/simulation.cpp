// The run driver: a run's preparation, its year loop and its end, and the
// one place where a run that cannot go on ends.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>

#include "engine/engine.h"
#include "engine/fast_solver.h"
#include "engine/row_split.h"
#include "engine/thread_start.h"
#include "host/run_events.h"
#include "input/input.h"
#include "output/output.h"
#include "run/directory_guards.h"
#include "run/log.h"
#include "run/run.h"
#include "run/run_context.h"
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

int Years(const ModelState& state) { return state.end_year - state.start_year; }

void Open_run_log(RunContext& run) {
  if (run.log.Open(run.folders.Output("log.fil"), run.folders.output)) return;
  throw RunError(RunEnding::no_log, EXIT_FATAL,
                 "cannot open log.fil in " + Folder_shown(run.folders.output), false);
}

// The output folder is made when it is missing (its parent must be there).
void Make_output_folder(const RunFolders& folders) {
  if (folders.output.empty()) return;
  std::error_code error;
  if (std::filesystem::is_directory(folders.output, error)) return;
  std::filesystem::create_directory(folders.output, error);
  if (error)
    Fatal_without_log("cannot make the output folder " + folders.output + ": " + error.message());
}

// A demand or region file that the run's own files would overwrite or
// remove ends the run before anything is written.
void Refuse_names_of_run_files(const RunRequest& request, const RunFolders& folders) {
  for (const std::string* name :
       {&request.demand_file, &request.region_file, &request.regression_file})
    if (!name->empty() && Would_be_overwritten_by_the_run(folders.Study(*name), folders.output))
      Fatal_without_log(*name + " would be overwritten by the run's own files; rename it");
}

// Two runs in one folder would write into each other's files.
void Lock_output_folder(DirectoryLock& lock, const RunFolders& folders) {
  if (!lock.Take(folders.output))
    Fatal_without_log("another run is using this directory (" + Folder_shown(folders.output) + ")");
}

// The entry: the run's file names checked, the output folder made and
// locked, the two file names, the mode and the settings of the request
// (the capacities, the threads and the seed), the log.
void Enter_run(RunContext& run, const RunRequest& request, DirectoryLock& lock) {
  Refuse_names_of_run_files(request, run.folders);
  Make_output_folder(run.folders);
  Lock_output_folder(lock, run.folders);
  ModelState& state = run.state;
  state.demand_file_name = request.demand_file;
  state.region_file_name = request.region_file;
  if (!request.regression_file.empty()) state.regression_file_name = request.regression_file;
  state.prob_only = request.probability_maps_only ? 1 : 0;
  state.large = request.large;
  state.threads = request.threads;
  state.solver = request.solver;
  state.parts = request.parts;
  state.stop.asked = &run.stop_requested;
  state.clock_seed = request.clock_seed;
  if (request.seed) {
    state.random.seed(*request.seed);
    state.seeded_by_request = true;
  }
  Open_run_log(run);
  run.events.Log_opened();
}

void Announce_run(RunContext& run) {
  const ModelState& state = run.state;
  run.events.Run_started({state.demand_file_name, state.region_file_name, state.start_year,
                          state.end_year, Years(state), static_cast<const MainParameters&>(state)});
}

std::string Year_of_run(const ModelState& state) {
  return "year " + std::to_string(state.year) + " of " + std::to_string(Years(state));
}

// A stop asked for between two years or after a pass ends the run by the
// no-solution path.
void End_without_solution(RunContext& run, RunEnding ending, const std::string& reason) {
  Log(run.log, "\nERROR: no solution; program terminated");
  throw RunError(ending, EXIT_NO_SOLUTION, reason, true);
}

// Whether the run is asked to stop. In parts, whether any part is: every
// part takes the same answer at the same point, from the last pass's
// exchange of counts or, where none has come since, from one of its own.
bool Stop_agreed(RunContext& run) {
  ModelState& state = run.state;
  if (state.parts == nullptr) return run.stop_requested.load(std::memory_order_relaxed);
  int asked = state.stop.agreed;
  state.stop.agreed = -1;
  if (asked < 0) {
    asked = state.stop.Asked_here() ? 1 : 0;
    state.parts->Sum_counts(&asked, 1);
  }
  return asked != 0;
}

void Take_stop(RunContext& run) {
  if (Stop_agreed(run))
    End_without_solution(run, RunEnding::stopped, "stopped in " + Year_of_run(run.state));
}

// The influence-maps-only run ends after the first year's neighbourhood
// grids are written.
void End_with_influence_maps(RunContext& run) {
  Write_maps(run);
  Log(run.log, "\n influence calculations made");
  throw RunError(RunEnding::influence_maps, EXIT_COMPLETED, "influence maps written", true);
}

// The tolerance's place on the iteration bar.
int Tolerance_bar(const ModelState& state) {
  if (state.iteration_mode == 0)
    return Truncate_to_int(10.0 * std::log(100.0 * static_cast<double>(state.max_avg_diff)) - 11.0);
  return 1;
}

void Make_pass(RunContext& run) {
  ModelState& state = run.state;
  ++state.iteration;
  Allocate(state, run.log);
  Compare_demand(state, run.log);
  const double average = Average_deviation(state);
  run.events.Pass_done({state.year, state.iteration, state.max_dev, average, state.iterbar_value,
                        state.max_dev > state.max_ind_diff && average < state.max_avg_diff});
  Take_stop(run);
}

// Passes until both deviations are within their tolerances (a deviation
// equal to its tolerance is met); the pass limit ends the run, also when
// its last pass met them.
void Iterate(RunContext& run) {
  for (;;) {
    Make_pass(run);
    if (run.state.iteration == ITERATION_LIMIT)
      End_without_solution(run, RunEnding::no_solution,
                           "no solution within " + std::to_string(ITERATION_LIMIT) + " passes in " +
                               Year_of_run(run.state));
    if (Tolerances_met(run.state)) {
      if (run.state.solver == Solver::fast) Log_last_pass_variables(run.state, run.log);
      return;
    }
  }
}

// A stop asked for between two years ends the run before it reads any
// input of the year it has not begun.
void Begin_year(RunContext& run) {
  ModelState& state = run.state;
  run.events.Year_started({state.year, Years(state)});
  Take_stop(run);
  Read_year_inputs(run);
  if (state.neigh_switch == 2) End_with_influence_maps(run);
  Reset_iteration(state);
  run.events.Iterations_started({state.year, Tolerance_bar(state)});
  Calc_prob(state);
}

YearReport Year_report(const ModelState& state) {
  YearReport report{state.year,
                    Years(state),
                    state.iteration,
                    static_cast<int>(static_cast<long long>(state.year) * 100 / Years(state)),
                    {}};
  Areas areas;
  Allocated_areas(state, areas);
  for (int k = 0; k < state.n_cover; ++k) {
    const int type = state.cover_codes[k];
    for (int r = 0; r < Iteration_sets(state); ++r)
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
void Close_year(RunContext& run) {
  run.events.Year_solved(Year_report(run.state));
  Advance_ages(run.state);
  Write_maps(run);
  // The next year sorts its cells afresh: until then its reading and its
  // neighbourhood grids have the prepared pass's memory.
  run.state.allocation_plan.reset();
  End_if_log_failed(run.log.Write_failure());
  run.events.Year_ended(run.state.year);
}

// The probability-maps-only run: the first year's probability maps, then
// one pass.
void Make_probability_maps(RunContext& run) {
  Write_maps(run);
  run.state.iteration = PROBABILITY_PASS - 1;
  Make_pass(run);
  run.events.Year_ended(run.state.year);
}

RunEnd Simulate_years(RunContext& run) {
  ModelState& state = run.state;
  for (state.year = 1; state.year <= Years(state); ++state.year) {
    Begin_year(run);
    if (state.prob_only == 1) {
      Make_probability_maps(run);
      return {Completion::probability_maps, 0};
    }
    Iterate(run);
    Close_year(run);
  }
  return {Completion::all_years, Years(state) > 0 ? Years(state) : 0};
}

void Finish_run(RunContext& run, const RunEnd& end) {
  End_run(run);
  Free_mat(run.state);
  End_if_log_failed(run.log.Close_checked());
  run.events.Run_finished(end);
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
RunResult End_with_log_failure(RunContext& run, const RunError& error, const std::string& failure) {
  const bool fatal = error.ending == RunEnding::fatal_error;
  run.events.Run_failed({Failure::fatal_error, EXIT_FATAL,
                         fatal ? std::string(error.what()) + "; " + failure : failure, false});
  return {EXIT_FATAL, true};
}

// An allocation that failed where no step caught it: what it was for, or
// at least the year.
std::string Memory_shortage(const ModelState& state, const std::bad_alloc& shortage) {
  if (dynamic_cast<const MemoryShortage*>(&shortage) != nullptr) return shortage.what();
  if (state.year < 1) return "not enough memory to prepare the run";
  return "not enough memory in " + Year_of_run(state);
}

// The one place where a run that cannot go on ends.
RunResult End_early(RunContext& run, const RunError& error) {
  const std::string log_failure = run.log.Close_checked();
  if (!log_failure.empty() && error.ending != RunEnding::log_failed)
    return End_with_log_failure(run, error, log_failure);
  switch (error.ending) {
    case RunEnding::stopped:
      run.events.Run_stopped({error.status, error.what(), run.state.year, Years(run.state)});
      break;
    case RunEnding::influence_maps:
      run.events.Run_finished({Completion::influence_maps, 0});
      break;
    default:
      run.events.Run_failed({Failure_of(error.ending), error.status, error.what(), error.logged});
      break;
  }
  return {error.status, true};
}

}  // namespace

void Prepare_run(RunContext& run) {
  ModelState& state = run.state;
  state.year = 0;
  Read_main(run);
  Announce_run(run);
  Split_rows_of_run(run);
  Make_mat(state, run.log);
  Start_parallel_threads(state);
  Set_initial_ages(run);
  Read_factors(run);
  state.year = 1;
}

void Set_initial_ages(RunContext& run) {
  if (run.state.history_mode == 0)
    Read_initial_ages(run);
  else if (run.state.history_mode > 0)
    Draw_initial_ages(run.state);
  // A negative mode keeps the zeros of the fresh grid.
}

void Read_year_inputs(RunContext& run) {
  ModelState& state = run.state;
  Read_cover(run);
  Log(run.log, "\n\n\n__++__   simulation for year %d  __+__ \n", state.year);
  Read_regression(run);
  if (state.neigh_switch > 0) Read_neigh_regression(run);
  if (state.locspec_switch > 0) Read_locspec(run);
  Read_allow(run);
  Update_drivers(run);
  Read_region(run);
  Read_demand(run);
  if (state.neigh_switch > 0) Calc_neigh(run);
}

double Average_deviation(const ModelState& state) {
  const int types_and_regions = state.n_cover * state.n_regions;
  return static_cast<double>(state.total_dev) / types_and_regions;
}

bool Tolerances_met(const ModelState& state) {
  return !(Average_deviation(state) > state.max_avg_diff || state.max_dev > state.max_ind_diff);
}

Run::Run(const RunRequest& request, RunEvents& events)
    : request_(request), context_(events, Folders_of(request)) {}

Run::~Run() = default;

RunResult Run::Execute() {
  if (executed_) return {EXIT_COMPLETED, false};
  executed_ = true;
  context_.stop_requested.store(false, std::memory_order_relaxed);
  // Released after the log has been closed, whichever way the run ends.
  DirectoryLock lock;
  struct LogCloser {
    RunLog& log;
    ~LogCloser() { log.Close(); }
  } closer{context_.log};
  try {
    Enter_run(context_, request_, lock);
    Prepare_run(context_);
    const RunEnd end = Simulate_years(context_);
    Finish_run(context_, end);
    return {EXIT_COMPLETED, false};
  } catch (const RunError& error) {
    return End_early(context_, error);
  } catch (const std::bad_alloc& shortage) {
    return End_early(
        context_,
        Fatal_error(context_.log, "\n " + Memory_shortage(context_.state, shortage) + "\n"));
  }
}

void Run::Request_stop() { context_.stop_requested.store(true, std::memory_order_relaxed); }

bool Run::Stop_requested() const { return context_.stop_requested.load(std::memory_order_relaxed); }

RunResult Execute_run(const RunRequest& request, RunEvents& events) {
  Run run(request, events);
  return run.Execute();
}

}  // namespace tervano
