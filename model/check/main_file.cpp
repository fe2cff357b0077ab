/*
 * Reads main.1 value by value in file order, then tests the result against the capacity tables and
 * the permitted ranges. Reading and testing are separate steps: a malformed value ends the reading
 * with the reader's error, and the tests see only a completely read file. They stop at the first
 * failure, and later checks size their tables and index factors on the strength of them.
 */
#include "check/main_file.h"

#include <cmath>
#include <string>

#include "check/checked_reader.h"
#include "state/state.h"

namespace tervano::check {

namespace {

// The capacities the file exceeds, in words; empty when none. The tests
// are those of a run reading main.1, on the same capacity tables.
std::string Exceeded(const MainFile& m, const Capacities& c) {
  std::string text;
  const auto add = [&](bool over, const std::string& what) {
    if (over) text += (text.empty() ? "" : ", ") + what;
  };
  add(m.n_cover > c.cover, std::to_string(m.n_cover) + " cover types");
  add(m.n_regions > c.regions, std::to_string(m.n_regions) + " regions");
  add(m.n_factors > c.factors || m.n_total_factors > c.total_factors,
      std::to_string(m.n_total_factors) + " factors");
  add(c.Grid_exceeded(m.nrows, m.ncols),
      std::to_string(m.nrows) + " x " + std::to_string(m.ncols) + " cells");
  add(static_cast<long long>(m.changing.size()) > c.changing,
      std::to_string(m.changing.size()) + " changing factors");
  long long slots = m.n_total_factors;
  if (m.neigh_switch >= 1) slots += m.n_cover;
  if (m.locspec_switch >= 1) slots += m.n_cover;
  // The sum of grids is mentioned only when no single limit is broken, as it would mostly repeat
  // that cause.
  add(text.empty() && c.Slots_exceeded(slots),
      std::to_string(slots) + " grids of factors and additions");
  return text;
}

bool Read_values(CheckedReader& in, MainFile& m) {
  // Each chain stops at the first fault, and the reader refuses all later reads, so the order of
  // these calls is the layout of the file.
  in.Int(m.n_cover) && in.Int(m.n_regions) && in.Int(m.n_factors) && in.Int(m.n_total_factors) &&
      in.Int(m.nrows) && in.Int(m.ncols) && in.Real(m.cellsize) && in.Real(m.xll) && in.Real(m.yll);
  for (int i = 0; in.ok() && i < m.n_cover; ++i) {
    int code = 0;
    if (in.Int(code) && code != i) in.Fail("cover types must be listed as 0, 1, 2, ... in order");
  }
  // The count has not been range-checked yet, so a negative one is taken as 0 here.
  m.staticity.assign(std::max(m.n_cover, 0), 0.0f);
  for (int i = 0; in.ok() && i < m.n_cover; ++i) in.Real(m.staticity[i]);
  in.Int(m.iteration_mode) && in.Real(m.max_avg_diff) && in.Real(m.max_ind_diff) &&
      in.Int(m.start_year) && in.Int(m.end_year);
  int n_changing = 0;
  if (in.Int(n_changing))
    for (int i = 0; in.ok() && i < n_changing; ++i) {
      int factor = 0;
      if (in.Int(factor)) m.changing.push_back(factor);
    }
  in.Int(m.output_switch) && in.Int(m.region_switch) && in.Int(m.history_mode);
  // The maximum age stands in the file only in this mode; reading it otherwise would shift every
  // value after it.
  if (in.ok() && m.history_mode >= 1) in.Int(m.max_age);
  in.Int(m.neigh_switch) && in.Int(m.locspec_switch);
  for (int i = 0; in.ok() && m.locspec_switch >= 1 && i < m.n_cover; ++i) {
    float weight = 0;
    // The weights are read to check them and to move past them, and are not kept.
    in.Real(weight);
  }
  return in.ok();
}

}  // namespace

double MainFile::Gridsize() const {
  return static_cast<float>(std::sqrt(static_cast<double>(cellsize)) * 100.0);
}

bool MainFile::Slot_holds_map(int slot) const {
  // Slots are numbered factors first, then neighbourhood grids, then locspec grids. With 5
  // factors, 3 cover types and both switches on, these are 0 to 4, 5 to 7 and 8 to 10; without
  // neighbourhood grids, locspec moves down to 5 to 7.
  if (slot < n_total_factors) return true;
  const int neighbourhood = n_total_factors;
  if (neigh_switch > 0 && slot >= neighbourhood && slot < neighbourhood + n_cover) return true;
  const int locspec = neigh_switch > 0 ? neighbourhood + n_cover : n_total_factors;
  return locspec_switch > 0 && slot >= locspec && slot < locspec + n_cover;
}

bool Read_main_file(bool large, MainFile& m, std::vector<InputProblem>& errors) {
  CheckedReader in;
  if (!in.Open("main.1", errors)) return false;
  if (!Read_values(in, m)) return false;
  const auto fail = [&](const std::string& message) {
    errors.push_back({"main.1", 0, -1, -1, message});
    return false;
  };
  const std::string beyond_classic = Exceeded(m, CLASSIC_CAPACITIES);
  const std::string beyond_large = Exceeded(m, LARGE_CAPACITIES);
  // The large limits come first, so the hint about --large appears only where that option would
  // suffice.
  if (!beyond_large.empty()) return fail(beyond_large + ": beyond the largest study area");
  if (!large && !beyond_classic.empty())
    return fail(beyond_classic +
                ": beyond the classic limits (108 x 128 cells, 5 types, 1 region, 12 factors); "
                "--large is needed");
  if (m.n_cover < 1 || m.n_regions < 1 || m.nrows < 1 || m.ncols < 1)
    return fail("counts and grid dimensions must be at least 1");
  if (m.n_factors < 0 || m.n_total_factors < 0) return fail("numbers of factors must be 0 or more");
  // Written as a negation so that a value that is not a number fails too.
  if (!(m.cellsize > 0)) return fail("cellsize must be greater than 0");
  for (const int factor : m.changing)
    if (factor < 0 || factor >= m.n_total_factors)
      return fail("changing driver " + std::to_string(factor) + " is not a location factor number");
  if (m.iteration_mode != 0 && m.iteration_mode != 1) return fail("iteration mode must be 0 or 1");
  if (m.history_mode >= 1 && m.max_age < 0) return fail("maximum age must be 0 or more");
  return true;
}

}  // namespace tervano::check
