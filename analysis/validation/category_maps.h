// Land-cover maps as category indices over the cells that have data in
// every map compared, the shared input of every agreement measure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tervano::analysis {

// A map as read: its shape and one value per cell, row-major, no data as
// NO_DATA.
struct CodeMap {
  int rows = 0;
  int cols = 0;
  std::vector<std::int32_t> cells;
};
inline constexpr std::int32_t NO_DATA = -9999;

// Index of a cell that lacks data in one of the maps.
inline constexpr std::uint8_t OUTSIDE = 255;
// At most this many categories (the indices 0 to 253 and OUTSIDE).
inline constexpr int MAX_CATEGORIES = 254;

// The maps of one comparison, each cell holding the index of its category
// in `categories`, or OUTSIDE when any of the maps has no data there.
struct IndexedMaps {
  int rows = 0;
  int cols = 0;
  std::vector<int> categories;  // the codes, ascending
  std::vector<std::vector<std::uint8_t>> maps;
  std::int64_t cells_with_data = 0;
};

// Indexes maps of one shape over their shared cells with data; `names`
// serve the messages. Throws std::runtime_error naming the map that has
// another shape, or when the maps hold more than MAX_CATEGORIES codes.
IndexedMaps Index_maps(const std::vector<const CodeMap*>& maps,
                       const std::vector<std::string>& names);

}  // namespace tervano::analysis
