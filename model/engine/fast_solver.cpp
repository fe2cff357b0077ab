// The fast solver's step: per iteration set, a secant estimate of the
// margins between the types and a Newton step within a trust radius.
#include "engine/fast_solver.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/margin_weights.h"
#include "run/log.h"
#include "run/run.h"
#include "state/state.h"

namespace tervano {

// The last variable (against the set's mean) at which a type had too many
// cells (low end: the root lies above it) and too few (high end), with the
// excess there; side is the end the last pass replaced, for the Illinois
// halving.
struct Bracket {
  double low = 0, low_excess = 0;
  double high = 0, high_excess = 0;
  bool has_low = false, has_high = false;
  int low_pass = 0, high_pass = 0;
  int side = 0;  // +1 low, -1 high, 0 none yet
};

struct FastSolver {
  int sets = 0;
  int n = 0;  // cover types, by position
  // Per set: the margin weights w_kj (n x n, symmetric); per set and type
  // the variable and the excess in cells of the last pass and the trust
  // radius; seen once a pass has been taken in.
  std::vector<double> weight;
  std::vector<double> last_iter;
  std::vector<double> last_excess;
  std::vector<double> radius;
  std::vector<char> seen;
  // Per set and type, the bracket of its variable taken against the mean
  // of the set's variables (monotone: a higher variable, fewer cells).
  std::vector<Bracket> bracket;
  // The year: the passes since the best one, the best pass's distance from
  // the tolerances and its variables [set][position]; given up once the
  // Newton steps found no better pass in a while.
  int passes_since_best = 0;
  double best_distance = 0;
  std::vector<double> best_iter;
  bool given_up = false;
  // Work space of one set's step.
  std::vector<double> work;
  std::vector<double> iter, excess, target, step, move;
};

namespace {

// The variables keep the classic bounds, so that every admitted total stays
// above the impossible mark.
constexpr double ITER_LOW = -0.5;
constexpr double ITER_HIGH = 2.0;
// Trust radius: the largest move of one variable in one pass.
constexpr double RADIUS_START = 0.05;
constexpr double RADIUS_LARGEST = 0.5;
constexpr double RADIUS_SMALLEST = 1e-7;  // about a float's step near 0.5
// Margin weights in cells per unit of variable, per cell of the set: the
// first guess, and the range the estimates are kept in, so that the step
// stays finite and no margin is ever taken for closed.
constexpr double WEIGHT_START = 1.0;
constexpr double WEIGHT_LOWEST = 1e-4;
constexpr double WEIGHT_HIGHEST = 1e4;
// The cut of the margins of a type on a flat stretch.
constexpr double FLAT_CUT = 0.25;
// Passes without a better one after which the Newton steps give up.
constexpr int PATIENCE = 25;

void Size_workspace(FastSolver& solver, int sets, int n) {
  const std::size_t per_set = static_cast<std::size_t>(sets) * n;
  solver.sets = sets;
  solver.n = n;
  solver.weight.assign(per_set * n, 0);
  solver.last_iter.assign(per_set, 0);
  solver.last_excess.assign(per_set, 0);
  solver.radius.assign(per_set, RADIUS_START);
  solver.seen.assign(sets, 0);
  solver.bracket.assign(per_set, Bracket{});
  solver.passes_since_best = 0;
  solver.best_distance = 0;
  solver.best_iter.assign(per_set, 0);
  solver.given_up = false;
  solver.work.assign(2 * static_cast<std::size_t>(n) * n + 2 * static_cast<std::size_t>(n), 0);
  for (auto* values : {&solver.iter, &solver.excess, &solver.target, &solver.step, &solver.move})
    values->assign(n, 0);
}

// The secant correction of the weights, kept within their range.
void Correct_weights(FastSolver& solver, double* w, const double* dp, const double* da,
                     double cells) {
  const int n = solver.n;
  if (!Add_secant_correction(n, w, dp, da, solver.work.data())) return;
  const double lowest = WEIGHT_LOWEST * cells / n;
  const double highest = WEIGHT_HIGHEST * cells;
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      if (j != k) w[k * n + j] = std::clamp(w[k * n + j], lowest, highest);
}

// A type whose area did not move although its variable moved against the
// others' stands on a flat stretch: its margins hold fewer cells than the
// weights say, so they are cut by FLAT_CUT, and its next Newton step is
// that much longer.
void Cut_flat_margins(int n, double* w, const double* dp, const double* da, double lowest) {
  double mean = 0;
  for (int k = 0; k < n; ++k) mean += dp[k] / n;
  for (int k = 0; k < n; ++k) {
    if (da[k] != 0 || dp[k] == mean) continue;
    for (int j = 0; j < n; ++j) {
      if (j == k) continue;
      w[k * n + j] = std::max(w[k * n + j] * FLAT_CUT, lowest);
      w[j * n + k] = w[k * n + j];
    }
  }
}

// The excess the step is to remove: where the demands do not add up to the
// set's area no step removes it all, so what is left over is shared by the
// types in proportion to their demands (the same relative miss for each).
void Take_excess_to_remove(int n, const double* excess, const double* demand, double* target) {
  double excess_sum = 0, demand_sum = 0;
  for (int k = 0; k < n; ++k) {
    excess_sum += excess[k];
    demand_sum += demand[k];
  }
  for (int k = 0; k < n; ++k)
    target[k] = excess[k] - (demand_sum > 0 ? demand[k] / demand_sum : 1.0 / n) * excess_sum;
  Remove_mean(n, target);  // what rounding left
}

// A type's trust radius: halved when its excess changed sign (the step went
// too far), doubled otherwise (it fell short, or the areas did not move at
// all: a flat stretch of whole cells, which only a longer step leaves).
void Update_radius(int n, const double* excess, const double* last_excess, double* radius) {
  for (int k = 0; k < n; ++k) {
    const bool overshot = excess[k] * last_excess[k] < 0;
    radius[k] = overshot ? std::max(radius[k] / 2, RADIUS_SMALLEST)
                         : std::min(radius[k] * 2, RADIUS_LARGEST);
  }
}

// Takes in the pass: q is the type's variable against the set's mean. The
// Illinois rule halves the excess of the end kept twice in a row, so that
// the false position does not creep from one side. Where the others' moves
// have put the ends out of order, the older end goes.
void Take_into_bracket(Bracket& b, double q, double excess, int pass) {
  if (excess == 0) return;
  const int side = excess > 0 ? 1 : -1;
  if (side > 0) {
    if (b.side > 0 && b.has_high) b.high_excess /= 2;
    b.low = q, b.low_excess = excess, b.has_low = true, b.low_pass = pass;
  } else {
    if (b.side < 0 && b.has_low) b.low_excess /= 2;
    b.high = q, b.high_excess = excess, b.has_high = true, b.high_pass = pass;
  }
  b.side = side;
  if (b.has_low && b.has_high && !(b.low < b.high)) {
    if (b.low_pass < b.high_pass) {
      b.has_low = false;
    } else {
      b.has_high = false;
    }
    b.side = 0;
  }
}

// A step that would leave a type's bracket goes to the bracket's false
// position instead.
double Within_bracket(const Bracket& b, double q) {
  if (!b.has_low || !b.has_high || (q > b.low && q < b.high)) return q;
  return b.low + b.low_excess * (b.high - b.low) / (b.low_excess - b.high_excess);
}

// Each type's move cut to its radius and kept within its bracket, then the
// variables kept within their bounds by a common shift (which changes no
// choice) and, failing that, clamped.
void Move_variables(int n, double* iter, double* step, const double* radius,
                    const Bracket* bracket) {
  Remove_mean(n, step);
  const double mean = Mean(n, iter);
  double low = ITER_HIGH, high = ITER_LOW;
  for (int k = 0; k < n; ++k) {
    const double q = iter[k] - mean + std::clamp(step[k], -radius[k], radius[k]);
    iter[k] = mean + Within_bracket(bracket[k], q);
    low = std::min(low, iter[k]);
    high = std::max(high, iter[k]);
  }
  const double shift = high > ITER_HIGH ? ITER_HIGH - high : low < ITER_LOW ? ITER_LOW - low : 0;
  for (int k = 0; k < n; ++k) iter[k] = std::clamp(iter[k] + shift, ITER_LOW, ITER_HIGH);
}

void Step_set(ModelState& state, FastSolver& solver, const Areas& areas, int set) {
  const int n = solver.n;
  const double cells = state.cells_in_region[set];
  if (n < 2 || !(cells > 0)) return;
  double* w = solver.weight.data() + static_cast<std::size_t>(set) * n * n;
  double* last_iter = solver.last_iter.data() + static_cast<std::size_t>(set) * n;
  double* last_excess = solver.last_excess.data() + static_cast<std::size_t>(set) * n;
  double* iter = solver.iter.data();
  double* excess = solver.excess.data();
  double* demand = solver.target.data();
  for (int k = 0; k < n; ++k) {
    const int c = state.cover_codes[k];
    iter[k] = state.iter[set][c];
    demand[k] = state.demand[set][c] / state.cellsize;
    excess[k] = (areas[set][c] - state.demand[set][c]) / state.cellsize;
  }
  double* radius = solver.radius.data() + static_cast<std::size_t>(set) * n;
  if (solver.seen[set] == 0) {
    for (int k = 0; k < n; ++k) {
      for (int j = 0; j < n; ++j) w[k * n + j] = j == k ? 0 : WEIGHT_START * cells / n;
      radius[k] = RADIUS_START;
    }
  } else {
    double* dp = solver.step.data();
    double* da = solver.move.data();
    for (int k = 0; k < n; ++k) {
      dp[k] = iter[k] - last_iter[k];
      da[k] = excess[k] - last_excess[k];
    }
    Correct_weights(solver, w, dp, da, cells);
    Cut_flat_margins(n, w, dp, da, WEIGHT_LOWEST * cells / n);
    Update_radius(n, excess, last_excess, radius);
  }
  for (int k = 0; k < n; ++k) {
    last_iter[k] = iter[k];
    last_excess[k] = excess[k];
  }
  solver.seen[set] = 1;
  Bracket* bracket = solver.bracket.data() + static_cast<std::size_t>(set) * n;
  const double mean = Mean(n, iter);
  for (int k = 0; k < n; ++k)
    Take_into_bracket(bracket[k], iter[k] - mean, excess[k], state.iteration);

  double* target = solver.move.data();
  Take_excess_to_remove(n, excess, demand, target);
  double* step = solver.step.data();
  if (!Solve_laplacian(n, w, target, step, solver.work.data())) return;
  Move_variables(n, iter, step, radius, bracket);
  for (int k = 0; k < n; ++k) state.iter[set][state.cover_codes[k]] = static_cast<float>(iter[k]);
}

// How far the pass is from the tolerances: 1 or less meets them.
double Distance_from_tolerances(const ModelState& state) {
  const double average = Average_deviation(state) / std::max<double>(state.max_avg_diff, 1e-30);
  const double largest = state.max_dev / std::max<double>(state.max_ind_diff, 1e-30);
  return std::max(average, largest);
}

void Keep_best_pass(const ModelState& state, FastSolver& solver) {
  const double distance = Distance_from_tolerances(state);
  if (solver.passes_since_best > 0 && !(distance < solver.best_distance)) {
    ++solver.passes_since_best;
    return;
  }
  solver.best_distance = distance;
  solver.passes_since_best = 1;
  for (int set = 0; set < solver.sets; ++set)
    for (int k = 0; k < solver.n; ++k)
      solver.best_iter[static_cast<std::size_t>(set) * solver.n + k] =
          state.iter[set][state.cover_codes[k]];
}

void Return_to_best_pass(ModelState& state, const FastSolver& solver) {
  for (int set = 0; set < solver.sets; ++set)
    for (int k = 0; k < solver.n; ++k)
      state.iter[set][state.cover_codes[k]] =
          static_cast<float>(solver.best_iter[static_cast<std::size_t>(set) * solver.n + k]);
}

}  // namespace

void Start_fast_solver_year(ModelState& state) {
  std::shared_ptr<FastSolver>& solver = state.fast_solver;
  if (!solver) solver = std::make_shared<FastSolver>();
  Size_workspace(*solver, Iteration_sets(state), state.n_cover);
}

bool Step_fast_solver(ModelState& state, const Areas& areas) {
  FastSolver& solver = *state.fast_solver;
  if (solver.given_up) return false;
  Keep_best_pass(state, solver);
  if (solver.passes_since_best > PATIENCE) {
    solver.given_up = true;
    Return_to_best_pass(state, solver);
    return true;
  }
  for (int set = 0; set < solver.sets; ++set) Step_set(state, solver, areas, set);
  return true;
}

void Log_last_pass_variables(const ModelState& state, RunLog& log) {
  Log(log, "\n iteration variables of pass %d:", state.iteration);
  for (int k = 0; k < state.n_cover; ++k) {
    for (int r = 0; r < Iteration_sets(state); ++r)
      Log(log, " %.9g", static_cast<double>(state.iter[r][state.cover_codes[k]]));
    Log(log, " -");
  }
}

}  // namespace tervano
