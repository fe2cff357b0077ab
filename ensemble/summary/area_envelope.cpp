/*
 * Counts a map's cells by iteration set and type into one member's table, and turns the tables of
 * many members into the text of areas.csv. Counting adds to what the table already holds, so the
 * caller sizes it with zeros and passes each year once. The figures stay in whole cells until the
 * text is written, where the cell area scales them.
 */
#include "ensemble/summary/area_envelope.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "state/formatted.h"

namespace tervano::ensemble {

void Count_areas(const StudyFrame& frame, int year, const std::vector<std::uint8_t>& positions,
                 MemberAreas& areas) {
  const std::size_t types = frame.cover_codes.size();
  const std::size_t base = static_cast<std::size_t>(year) * frame.sets * types;
  for (std::size_t cell = 0; cell < positions.size(); ++cell) {
    const int set = frame.cell_set[cell];
    const std::uint8_t type = positions[cell];
    // The marks 254 and 255 are never below types, since the frame admits at most 254 types, so
    // this one test drops both.
    if (set < 0 || type >= types) continue;
    ++areas.cells[base + set * types + type];
  }
}

std::array<double, 5> Five_numbers(std::vector<double> values) {
  std::array<double, 5> five;
  if (values.empty()) {
    five.fill(std::numeric_limits<double>::quiet_NaN());
    return five;
  }
  std::sort(values.begin(), values.end());
  const double last = static_cast<double>(values.size() - 1);
  // With 10, 20, 30 and 40, last is 3; the lower quartile has h = 0.75, so j = 0, f = 0.75 and the
  // result is 17.5.
  for (int q = 0; q < 5; ++q) {
    const double h = last * q / 4.0;
    const auto j = static_cast<std::size_t>(std::floor(h));
    const double f = h - static_cast<double>(j);
    // At the maximum j is the last index and has no right neighbour; a lone value takes this
    // branch for all five figures.
    five[q] = j + 1 < values.size() ? values[j] + f * (values[j + 1] - values[j]) : values[j];
  }
  return five;
}

namespace {

std::string Area_text(double area) { return std::isnan(area) ? "" : Formatted("%.4f", area); }

}  // namespace

std::string Areas_csv(const StudyFrame& frame, const std::vector<const MemberAreas*>& members) {
  std::string csv =
      "year,index,region,type,members,demand,minimum,lower_quartile,median,upper_quartile,"
      "maximum\n";
  const int types = frame.Types();
  const double cell_area = frame.main.Cell_area();
  std::vector<double> cells;
  for (int y = 0; y <= frame.Last_year(); ++y)
    for (int s = 0; s < frame.sets; ++s)
      for (int k = 0; k < types; ++k) {
        cells.clear();
        for (const MemberAreas* areas : members)
          cells.push_back(static_cast<double>(areas->cells[(y * frame.sets + s) * types + k]));
        // The quartiles of whole cells are exact; one rounding makes them areas.
        const std::array<double, 5> five = Five_numbers(cells);
        csv +=
            Formatted("%d,%d,%d,%d,%zu,%s", frame.main.start_year + y, y, s, frame.cover_codes[k],
                      members.size(), Area_text(frame.demand[y][s][k]).c_str());
        for (double value : five) {
          csv += ',';
          csv += Area_text(value * cell_area);
        }
        csv += "\n";
      }
  return csv;
}

}  // namespace tervano::ensemble
