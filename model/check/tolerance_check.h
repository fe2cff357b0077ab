// The tolerances of main.1 against what whole cells can reach: for every
// year, region and type the area of the whole number of cells nearest to
// the demand, and the deviation it leaves, measured as the demand
// comparison measures it.
#pragma once

#include "check/check.h"
#include "check/demand_check.h"
#include "check/main_file.h"
#include "check/names.h"
#include "input/text_grid.h"

namespace tervano::check {

// A tolerance per type or on average that no allocation of whole cells can
// meet is an error, reported for the first year it happens in with the
// count of later years.
void Check_tolerances(const Scenario& scenario, const MainParameters& main,
                      const TextGrid<int>& regions, bool large, const TypeNames& names,
                      CheckReport& report);

// The demand as a run takes it: the scenario's single-precision value
// passes through the yearly file's "%f" text.
double Demand_as_run_reads_it(float value);

}  // namespace tervano::check
