// The allocated areas over the members, per year, region and type: the
// members' cells of each type counted by iteration set (as the run's log
// counts its areas), and their minimum, quartiles and maximum (areas.csv).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ensemble/summary/study_frame.h"

namespace tervano::ensemble {

// One member's cells by year index (0, the initial map, to the last year),
// set and type position: cells[(year * sets + set) * types + type].
struct MemberAreas {
  std::vector<std::int64_t> cells;
};

// The cells of each set and type in one map, added into a member's table.
void Count_areas(const StudyFrame& frame, int year, const std::vector<std::uint8_t>& positions,
                 MemberAreas& areas);

// Minimum, lower quartile, median, upper quartile and maximum of values,
// the quartiles interpolated linearly between the order statistics: the
// p-quantile of n sorted values x_0 .. x_(n-1) is x_j + f (x_(j+1) - x_j)
// with j + f = p (n - 1). Empty values give NaN.
std::array<double, 5> Five_numbers(std::vector<double> values);

// The table, one line per year, set and type in that order:
// year,index,region,type,members,demand,minimum,lower_quartile,median,
// upper_quartile,maximum; areas in the unit of the demand ("%.4f").
std::string Areas_csv(const StudyFrame& frame, const std::vector<const MemberAreas*>& members);

}  // namespace tervano::ensemble
