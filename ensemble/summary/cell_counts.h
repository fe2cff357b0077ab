// The members' maps counted cell by cell, for the years kept: per cell how
// many members hold each type, how many have data there, and how many
// changed it from the initial map. Integer counts only, so that counts of
// other processes add to the same figures whatever the order.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tervano::ensemble {

class CellCounts {
 public:
  CellCounts() = default;
  CellCounts(int years_kept, int types, long long cells);

  // One member's map of a kept year (slot) as type positions (study_frame.h),
  // against the initial map's.
  void Add_map(int slot, const std::vector<std::uint8_t>& positions,
               const std::vector<std::uint8_t>& initial);

  std::uint32_t Holding(int slot, int type, long long cell) const {
    return counts_[Index(slot, type, cell)];
  }
  std::uint32_t With_data(int slot, long long cell) const {
    return counts_[Index(slot, types_, cell)];
  }
  std::uint32_t Changed(int slot, long long cell) const {
    return counts_[Index(slot, types_ + 1, cell)];
  }

  // Every count in one contiguous array, for a reduction between
  // processes: equal shapes add element by element.
  std::span<std::uint32_t> Buffer() { return counts_; }
  std::span<const std::uint32_t> Buffer() const { return counts_; }
  // Adds another's counts; throws std::invalid_argument for another shape.
  void Merge(std::span<const std::uint32_t> other);

 private:
  std::size_t Index(int slot, int row, long long cell) const {
    return (static_cast<std::size_t>(slot) * (types_ + 2) + row) * cells_ + cell;
  }
  int types_ = 0;
  long long cells_ = 0;
  std::vector<std::uint32_t> counts_;
};

}  // namespace tervano::ensemble
