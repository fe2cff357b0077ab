/*
 * Puts maps with arbitrary integer codes on one common list of categories, so that a small index
 * means the same in each of them. Shapes are checked first, because the cells are then walked by
 * one shared index; the codes are collected and sorted before any cell is translated.
 */
#include "category_maps.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

namespace tervano::analysis {

namespace {

void Check_shapes(const std::vector<const CodeMap*>& maps, const std::vector<std::string>& names) {
  for (std::size_t m = 1; m < maps.size(); ++m)
    if (maps[m]->rows != maps[0]->rows || maps[m]->cols != maps[0]->cols)
      throw std::runtime_error(names[m] + " has " + std::to_string(maps[m]->rows) + " rows and " +
                               std::to_string(maps[m]->cols) + " columns, " + names[0] + " has " +
                               std::to_string(maps[0]->rows) + " and " +
                               std::to_string(maps[0]->cols) +
                               ": compare maps of the same grid (resample one first)");
}

std::vector<int> Codes_present(const std::vector<const CodeMap*>& maps,
                               const std::vector<std::string>& names) {
  std::unordered_set<int> seen;
  for (std::size_t m = 0; m < maps.size(); ++m)
    for (const std::int32_t value : maps[m]->cells) {
      if (value == NO_DATA || seen.count(value) != 0) continue;
      seen.insert(value);
      // 254 codes take the indices 0 to 253, so the later cast to uint8_t can't wrap or reach
      // OUTSIDE.
      if (static_cast<int>(seen.size()) > MAX_CATEGORIES)
        throw std::runtime_error(names[m] + " holds more than " + std::to_string(MAX_CATEGORIES) +
                                 " different values: compare land-cover maps (integer codes)");
    }
  std::vector<int> codes(seen.begin(), seen.end());
  std::sort(codes.begin(), codes.end());
  return codes;
}

}  // namespace

IndexedMaps Index_maps(const std::vector<const CodeMap*>& maps,
                       const std::vector<std::string>& names) {
  Check_shapes(maps, names);
  IndexedMaps indexed;
  indexed.rows = maps[0]->rows;
  indexed.cols = maps[0]->cols;
  // Codes also come from cells that another map leaves without data, so a category may end up with
  // no cell in the indexed maps.
  indexed.categories = Codes_present(maps, names);
  const std::size_t n = maps[0]->cells.size();
  indexed.maps.assign(maps.size(), std::vector<std::uint8_t>(n, OUTSIDE));
  const auto& codes = indexed.categories;
  for (std::size_t i = 0; i < n; ++i) {
    bool all = true;
    for (const CodeMap* map : maps) all = all && map->cells[i] != NO_DATA;
    // The cell keeps the OUTSIDE it was filled with in all of the maps, so they cover the same
    // cells.
    if (!all) continue;
    ++indexed.cells_with_data;
    // Each value is present in codes, so the lower bound finds the value itself and its position
    // is the index: among 10, 20 and 50 the code 20 gives 1.
    for (std::size_t m = 0; m < maps.size(); ++m)
      indexed.maps[m][i] = static_cast<std::uint8_t>(
          std::lower_bound(codes.begin(), codes.end(), maps[m]->cells[i]) - codes.begin());
  }
  return indexed;
}

}  // namespace tervano::analysis
