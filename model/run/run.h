// The run: one whole simulation asked for by a front end, its phases, and
// the stop request.
#pragma once

#include "host/run_events.h"
#include "run/run_context.h"

namespace tervano {

// How a run ended for the program that asked for it.
struct RunResult {
  int status = 0;             // the exit status
  bool ends_program = false;  // the program ends with the run (a failure,
                              // a stop, the influence-maps-only end)
};

// One run of the model, made once. A front end builds it from its request
// and the sink of its events, calls Execute, and may ask it to stop from
// any thread meanwhile:
//
//   Run run(request, events);
//   const RunResult result = run.Execute();   // elsewhere: run.Request_stop();
//
// Every run starts from a fresh record: nothing of an earlier run in the
// same process carries over.
class Run {
 public:
  // A run of the request: the study area in its study folder, everything
  // written into its output folder (the study folder when it names none).
  Run(const RunRequest& request, RunEvents& events);
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // The whole run, reported through the events; returns when it has ended,
  // whichever way. A run executes once: a second call returns at once.
  RunResult Execute();

  // Asks the run to stop: at the start of the next year, or after the pass
  // under way. Safe from any thread. A stop asked before Execute has begun
  // has no effect, as a stop asked before a run never had.
  void Request_stop();
  bool Stop_requested() const;

  const RunRequest& Request() const { return request_; }
  // The run's record, for a look after the run or between its events.
  const ModelState& Record() const { return context_.state; }

 private:
  RunRequest request_;
  RunContext context_;
  bool executed_ = false;
};

// A whole run for a caller that only wants its result.
RunResult Execute_run(const RunRequest& request, RunEvents& events);

// The phases of a run, in the year loop's order (the benchmarks use them
// to set up a year as a run does): the preparation (main.1, the grids, the
// initial ages and the location factors), and the reading of a year's
// inputs up to the neighbourhood grids.
void Prepare_run(RunContext& run);
void Read_year_inputs(RunContext& run);
// The age map at the start: read from "age.0", drawn at random, or (a
// negative history mode) all 0.
void Set_initial_ages(RunContext& run);
// Writes the end time and removes the temporary yearly demand files.
void End_run(RunContext& run);

// The average deviation of the last demand comparison, as the convergence
// test takes it: total_dev over the number of types and regions.
double Average_deviation(const ModelState& state);
// The convergence test: both deviations within their tolerances (a
// deviation equal to its tolerance is met).
bool Tolerances_met(const ModelState& state);

}  // namespace tervano
