/*
 * Turns the cell counts into one grid per figure and kept year and writes them into the output
 * folder. The figures divide by the members with data in the cell, not by all members, and give
 * the no-data value where there are none. Write_summary_grids goes through the slots, builds and
 * writes the grids of each, and then adds the coordinate sidecars if the study folder has one.
 */
#include "ensemble/summary/summary_grids.h"

#include <cmath>
#include <stdexcept>

#include "input/tokens.h"
#include "output/file_replacement.h"
#include "output/grid_writer.h"
#include "state/state.h"

namespace tervano::ensemble {

namespace fs = std::filesystem;

namespace {

constexpr float NO_DATA_VALUE = static_cast<float>(NODATA);

template <class CellValue>
std::vector<float> Grid_of(const StudyFrame& frame, CellValue value) {
  std::vector<float> grid(frame.Cells());
  for (long long cell = 0; cell < frame.Cells(); ++cell) grid[cell] = value(cell);
  return grid;
}

void Write_grid(const StudyFrame& frame, const fs::path& file, const std::vector<float>& grid) {
  std::string failure;
  if (!Write_text_grid(file.string(), frame.header, grid, 11, 6, &failure))
    throw std::runtime_error(failure);
}

// GIS programs read "frequency_0.prj" for "frequency_0.15".
void Write_prj(const StudyFrame& frame, const fs::path& out, const std::string& stem) {
  if (!frame.prj) return;
  std::string text;
  if (!Read_whole_file(frame.prj->string(), text))
    throw std::runtime_error("cannot read " + frame.prj->string());
  Replace_file((out / (stem + ".prj")).string(), text);
}

}  // namespace

// With data in 4 members and the type held by 3, the result is 0.75. Members with an unlisted
// value count in the divisor alone, so a cell's frequencies may sum to less than 1.
float Frequency(const CellCounts& counts, int slot, int type, long long cell) {
  const std::uint32_t members = counts.With_data(slot, cell);
  if (members == 0) return NO_DATA_VALUE;
  return static_cast<float>(static_cast<double>(counts.Holding(slot, type, cell)) / members);
}

float Change_frequency(const CellCounts& counts, int slot, long long cell) {
  const std::uint32_t members = counts.With_data(slot, cell);
  if (members == 0) return NO_DATA_VALUE;
  return static_cast<float>(static_cast<double>(counts.Changed(slot, cell)) / members);
}

float Entropy(const CellCounts& counts, int slot, int types, long long cell) {
  const std::uint32_t members = counts.With_data(slot, cell);
  if (members == 0) return NO_DATA_VALUE;
  double entropy = 0.0;  // subtracting from +0 keeps a single type at +0, not -0
  // Shares of 1/2, 1/4 and 1/4 add 0.5 each, which gives 1.5 bits.
  for (int k = 0; k < types; ++k) {
    const std::uint32_t holding = counts.Holding(slot, k, cell);
    // A share of 0 would make log2 minus infinity and the product NaN, so a type nobody holds is
    // left out.
    if (holding == 0) continue;
    const double share = static_cast<double>(holding) / members;
    entropy -= share * std::log2(share);
  }
  return static_cast<float>(entropy);
}

std::vector<std::string> Write_summary_grids(const StudyFrame& frame, const CellCounts& counts,
                                             const std::vector<int>& kept_years,
                                             const fs::path& out) {
  std::vector<std::string> written;
  const auto write = [&](const std::string& stem, int year, const std::vector<float>& grid) {
    const std::string name = stem + "." + std::to_string(year);
    Write_grid(frame, out / name, grid);
    // Reached only once the grid is written, as Write_grid throws on failure.
    written.push_back(name);
  };
  for (std::size_t slot = 0; slot < kept_years.size(); ++slot) {
    const int s = static_cast<int>(slot);
    const int year = kept_years[slot];
    // Counts are looked up by position k, while the file name carries the cover code at that
    // position.
    for (int k = 0; k < frame.Types(); ++k)
      write("frequency_" + std::to_string(frame.cover_codes[k]), year,
            Grid_of(frame, [&](long long cell) { return Frequency(counts, s, k, cell); }));
    write("change_frequency", year,
          Grid_of(frame, [&](long long cell) { return Change_frequency(counts, s, cell); }));
    write("entropy", year,
          Grid_of(frame, [&](long long cell) { return Entropy(counts, s, frame.Types(), cell); }));
  }
  // A sidecar's name has no year, so one per stem serves all kept years; the returned list leaves
  // the sidecars out.
  for (int code : frame.cover_codes) Write_prj(frame, out, "frequency_" + std::to_string(code));
  Write_prj(frame, out, "change_frequency");
  Write_prj(frame, out, "entropy");
  return written;
}

}  // namespace tervano::ensemble
