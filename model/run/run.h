// The run: one whole simulation asked for by a front end, its phases, and
// the stop request.
#pragma once

#include "host/run_events.h"

namespace tervano {

// How a run ended for the program that asked for it.
struct RunResult {
  int status = 0;             // the exit status
  bool ends_program = false;  // the program ends with the run (a failure,
                              // a stop, the influence-maps-only end)
};

// One whole run, reported through the events; returns when it has ended,
// whichever way. A request made while a run is under way is ignored.
RunResult Run(const RunRequest& request, RunEvents& events);

// Asks the run under way to stop: at the start of the next year, or after
// the pass under way. Asked before a run begins, it has no effect.
void Request_stop();

// True while a run is under way.
bool Run_in_progress();
// The request of the run under way (an empty request outside a run).
const RunRequest& Run_request();

// The phases of a run, in the year loop's order (the benchmarks use them
// to set up a year as a run does): the preparation (main.1, the grids, the
// initial ages and the location factors), and the reading of a year's
// inputs up to the neighbourhood grids.
void Prepare_run();
void Read_year_inputs();
// The age map at the start: read from "age.0", drawn at random, or (a
// negative history mode) all 0.
void Set_initial_ages();
// Writes the end time and removes the temporary yearly demand files.
void End_run();

// The average deviation of the last demand comparison, as the convergence
// test takes it: total_dev over the number of types and regions.
double Average_deviation();

}  // namespace tervano
