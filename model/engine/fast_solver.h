// The fast solver: a second way of moving the iteration variables between
// the passes of a year. The pass and the demand comparison stay as they
// are; only the step differs.
//
// Within an iteration set, the cells a type gains or loses when the
// variables move go to or come from the types it competes with at those
// cells, so the areas answer a small move dp of the variables as
//   dA = -L dp,   L = sum over pairs k, j of w_kj (e_k - e_j)(e_k - e_j)^T,
// where w_kj >= 0 is the number of cells per unit of variable on the margin
// between k and j. The solver keeps an estimate of every w_kj per set,
// corrects it after each pass with the least change that explains the
// areas' last move (a secant update that keeps L symmetric with zero row
// sums), and moves the variables by the Newton step L dp = A - D. Only
// differences between the variables matter to the pass, so the step leaves
// their mean where it is, within the classic bounds.
//
// The areas come in whole cells, and cells of nearly equal totals move
// together: a type's area may stay put for a while and then jump. So each
// type's move is cut to a trust radius (halved when its excess changes
// sign, doubled otherwise); a type whose area did not move has its margins
// cut, so that its next step goes further; and once a type has been seen
// both with too many and too few cells, its variable stays within that
// bracket, at the false position (Illinois) where the Newton step would
// leave it. Should no pass come nearer the tolerances than the best one
// for PATIENCE passes, the solver gives up: the next pass is made with the
// best pass's variables, and the classic step takes the year from there.
#pragma once

#include "engine/engine.h"
#include "run/log.h"
#include "state/state.h"

namespace tervano {

// Starts the year: no pass seen yet (the workspace is sized here, outside
// the passes).
void Start_fast_solver_year(ModelState& state);

// Moves the iteration variables of every set from the areas of the pass
// just made (whose deviations are in the state); false once the solver has
// given the year to the classic step. Allocates nothing.
bool Step_fast_solver(ModelState& state, const Areas& areas);

// The line after a year's last iteration line: the variables of its last
// pass, in the order of the iteration line (type by type, the sets within
// each), each as "%.9g" so that it reads back as the same float:
//   "\n iteration variables of pass %d:" then " %.9g" per set, " -" per type.
void Log_last_pass_variables(const ModelState& state, RunLog& log);

}  // namespace tervano
