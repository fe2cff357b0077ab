/*
 * Compares a simulated map with an observed one and gathers the measures in one result. The maps
 * are first put on shared category indices, and the later steps take them by position: 0
 * simulated, 1 observed, 2 initial. The last exists only if an initial map was given, so the
 * change measures and the probability curve depend on it.
 */
#include "analysis/validate.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tervano::analysis {

std::vector<int> Default_widths(int rows, int cols) {
  const int whole = std::max(rows, cols);
  std::vector<int> widths = {1};
  // The step goes from 3 to 5 and then to 2w - 1, which keeps these widths odd; the longest side
  // of the map closes the list. A side of 20 gives 1, 3, 5, 9, 17, 20.
  for (int w = 3; w < whole; w = w == 3 ? 5 : 2 * w - 1) widths.push_back(w);
  if (whole > 1) widths.push_back(whole);
  return widths;
}

namespace {

OperatingCurve Probability_curve(const ValidationMaps& maps, const IndexedMaps& indexed) {
  const auto& initial = indexed.maps[2];
  const auto& observed = indexed.maps[1];
  std::vector<ScoredCell> cells;
  for (std::size_t i = 0; i < initial.size(); ++i) {
    const float p = (*maps.probability)[i];
    if (initial[i] == OUTSIDE || !std::isfinite(p) || p == -9999.0f) continue;
    // The event scored is the observed change since the initial map. The simulated map matters
    // here only where its missing data puts a cell OUTSIDE.
    cells.push_back({p, observed[i] != initial[i]});
  }
  return Operating_curve(std::move(cells));
}

}  // namespace

Validation Validate(const ValidationMaps& maps, const ValidationSettings& settings) {
  std::vector<const CodeMap*> list = {&maps.simulated, &maps.observed};
  std::vector<std::string> names = {maps.simulated_name, maps.observed_name};
  if (maps.initial) {
    list.push_back(&*maps.initial);
    names.push_back(maps.initial_name);
  }
  const IndexedMaps indexed = Index_maps(list, names);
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
  v.agreement = Compare_categories(v.table);
  if (maps.initial) {
    v.with_change = true;
    // The arguments run initial, observed, simulated, which is not the order of the indexed maps.
    // All three have the same type, so a swap would compile unnoticed.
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
  if (maps.probability && maps.initial) {
    v.with_probability = true;
    v.curve = Probability_curve(maps, indexed);
  }
  return v;
}

}  // namespace tervano::analysis
