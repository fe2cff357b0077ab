/*
 * Runs a whole validation: it brings the maps to common category indices, checks that they can be
 * compared, and fills one result from the agreement, change, window, block and curve functions.
 * The checks come first and throw, so a returned result has passed them. The change figures need
 * the initial map, and the curve needs both the initial and the probability map; the flags
 * with_change and with_probability tell a reader which parts were filled. The names and origins of
 * the maps in the result are left empty here.
 */
#include "validate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace tervano::analysis {

// For a longer side of 20 the widths are 1, 3, 5, 9, 17 and 20. The loop stops short of the whole
// side, so a side of 9 is not listed twice, and a grid of one cell gets width 1 alone.
std::vector<int> Default_widths(int rows, int cols) {
  const int whole = std::max(rows, cols);
  std::vector<int> widths = {1};
  for (int w = 3; w < whole; w = w == 3 ? 5 : 2 * w - 1) widths.push_back(w);
  if (whole > 1) widths.push_back(whole);
  return widths;
}

namespace {

// Both optional maps must be present: maps.probability is read without a test, and indexed.maps[2]
// exists only when Validate was given an initial map.
OperatingCurve Probability_curve(const ValidationMaps& maps, const IndexedMaps& indexed) {
  const auto& initial = indexed.maps[2];
  const auto& observed = indexed.maps[1];
  std::vector<ScoredCell> cells;
  for (std::size_t i = 0; i < initial.size(); ++i) {
    const float p = (*maps.probability)[i];
    // NaN has to go before the sort in Operating_curve, whose comparison would not be a valid
    // order with it.
    if (initial[i] == OUTSIDE || !std::isfinite(p) || p == -9999.0f) continue;
    cells.push_back({p, observed[i] != initial[i]});
  }
  return Operating_curve(std::move(cells));
}

// A code that covers more than this share of one map's cells compared and
// none of the other's is worth a word: likely a code of another legend.
constexpr double ABSENT_CODE_SHARE = 0.01;

std::string Percent(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %%", 100 * share);
  return text;
}

// Warns of the codes of one map that the other lacks; refuses maps that
// share no code, whose agreement could only be 0.
void Compare_codes(Validation& v, const ValidationMaps& maps) {
  bool shared = false;
  // j is the index used in the table, while v.categories[j] is the code that the user knows from
  // the map.
  for (std::size_t j = 0; j < v.categories.size(); ++j) {
    const int k = static_cast<int>(j);
    const std::int64_t in_simulated = v.table.simulated_total(k);
    const std::int64_t in_observed = v.table.observed_total(k);
    shared = shared || (in_simulated > 0 && in_observed > 0);
    const auto warn = [&](std::int64_t count, const std::string& has, const std::string& lacks) {
      const double share = static_cast<double>(count) / static_cast<double>(v.table.total);
      if (share > ABSENT_CODE_SHARE)
        v.warnings.push_back("code " + std::to_string(v.categories[j]) + " covers " +
                             Percent(share) + " of the cells of " + has + " and none of " + lacks +
                             ": do the maps use the same codes?");
    };
    // A code that neither map holds passes both tests with a count of 0, and its share of 0 raises
    // no warning.
    if (in_observed == 0) warn(in_simulated, maps.simulated_name, maps.observed_name);
    if (in_simulated == 0) warn(in_observed, maps.observed_name, maps.simulated_name);
  }
  if (!shared)
    throw std::runtime_error(maps.simulated_name + " and " + maps.observed_name +
                             " share no code on the cells compared: the maps use different "
                             "legends; reclassify one to the other's codes first");
}

}  // namespace

Validation Validate(const ValidationMaps& maps, const ValidationSettings& settings) {
  // This order fixes the positions used below and in Probability_curve: 0 simulated, 1 observed, 2
  // initial.
  std::vector<const CodeMap*> list = {&maps.simulated, &maps.observed};
  std::vector<std::string> names = {maps.simulated_name, maps.observed_name};
  if (maps.initial) {
    list.push_back(&*maps.initial);
    names.push_back(maps.initial_name);
  }
  const IndexedMaps indexed = Index_maps(list, names);
  // The product is formed in size_t, so a large grid does not overflow int.
  if (maps.probability &&
      maps.probability->size() != static_cast<std::size_t>(indexed.rows) * indexed.cols)
    throw std::runtime_error(maps.probability_name + " has another number of cells than " +
                             maps.simulated_name + ": use a probability map of the same grid");
  if (indexed.cells_with_data == 0)
    throw std::runtime_error(
        "no cell has data in all of the maps: check that they cover the "
        "same area");
  Validation v;
  v.categories = indexed.categories;
  v.cells = indexed.cells_with_data;
  const int n = static_cast<int>(v.categories.size());
  v.table = Cross_tabulate(indexed.maps[0], indexed.maps[1], n);
  Compare_codes(v, maps);
  v.agreement = Compare_categories(v.table);
  if (maps.initial) {
    v.with_change = true;
    // Tabulate_change wants initial, observed, simulated, the reverse of the order in the list.
    // Vectors of the same type would be swapped without a compiler error.
    const ChangeTable change =
        Tabulate_change(indexed.maps[2], indexed.maps[1], indexed.maps[0], n);
    v.change = Count_change(change);
    for (int j = 0; j < n; ++j) v.change_per_category.push_back(Count_change_into(change, j));
    v.kappa_simulation = Kappa_simulation(change);
  }
  const std::vector<int> widths =
      settings.widths.empty() ? Default_widths(indexed.rows, indexed.cols) : settings.widths;
  v.windows =
      Moving_window_fit(indexed.maps[0], indexed.maps[1], indexed.rows, indexed.cols, n, widths);
  v.k = settings.k;
  v.weighted_fit = Weighted_fit(v.windows, settings.k);
  v.blocks = Block_agreement(indexed.maps[0], indexed.maps[1], indexed.rows, indexed.cols, n);
  // Without an initial map there is no observed change to rank, so a probability map is then
  // checked for its size but yields no curve.
  if (maps.probability && maps.initial) {
    v.with_probability = true;
    v.curve = Probability_curve(maps, indexed);
  }
  return v;
}

}  // namespace tervano::analysis
