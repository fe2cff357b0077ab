/*
 * Tallies members' maps in one flat array of years_kept * (types + 2) * cells counters, where the
 * two rows after the types hold the members with data and the members that changed.
 */
#include "ensemble/summary/cell_counts.h"

#include <stdexcept>

#include "ensemble/summary/study_frame.h"

namespace tervano::ensemble {

CellCounts::CellCounts(int years_kept, int types, long long cells)
    : types_(types),
      cells_(cells),
      counts_(static_cast<std::size_t>(years_kept) * (types + 2) * cells, 0) {}

void CellCounts::Add_map(int slot, const std::vector<std::uint8_t>& positions,
                         const std::vector<std::uint8_t>& initial) {
  for (long long cell = 0; cell < cells_; ++cell) {
    const std::uint8_t type = positions[cell];
    if (type == NO_DATA_CELL) continue;
    ++counts_[Index(slot, types_, cell)];
    // An unlisted value has no row of its own; 254 used as a row would hit other counters or run
    // past the end.
    if (type != NOT_LISTED) ++counts_[Index(slot, type, cell)];
    if (type != initial[cell]) ++counts_[Index(slot, types_ + 1, cell)];
  }
}

void CellCounts::Merge(std::span<const std::uint32_t> other) {
  if (other.size() != counts_.size())
    throw std::invalid_argument("the counts to merge are of another ensemble");
  for (std::size_t i = 0; i < counts_.size(); ++i) counts_[i] += other[i];
}

}  // namespace tervano::ensemble
