// The run: its entry, the year loop and its end, and the handlers of the
// front end that start or stop a run.
#pragma once

#include "host/run_events.h"

namespace tervano {

// One whole simulation run (the run button's handler).
void Run_simulation();
// The request of the run under way (an empty request outside a run).
const RunRequest& Run_request();
// The phases of a run, in the year loop's order (the benchmarks use them
// to set up a year as a run does): the preparation after "main.1" (the
// grids, the initial ages and the location factors), and the reading of a
// year's inputs up to the neighbourhood grids.
void Prepare_run();
void Read_year_inputs();
// Writes the end time and removes the temporary yearly demand files.
void End_run();

// Stop: ends the iterations and the year loop at their next test.
void BitBtn1Click();
// Toggles the probability-maps-only mode, then runs.
void calcprobClick();
// The window's activation: with two or more arguments, runs (first time only).
void testcommandline();

// The average deviation of the last demand comparison, as the convergence
// test takes it: total_dev over the number of types and regions.
double Average_deviation();

// True while a run is under way (a request then is ignored).
bool Run_in_progress();

}  // namespace tervano
