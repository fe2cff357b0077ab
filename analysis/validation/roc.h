// The ROC curve and the total operating characteristic (TOC, Pontius & Si
// 2014) of a score (a probability map) against a presence (observed change
// or a cover type's cells), and the area under the ROC curve.
#pragma once

#include <cstdint>
#include <vector>

namespace tervano::analysis {

struct ScoredCell {
  float score;
  bool presence;
};

// At threshold t every cell scoring t or more is diagnosed as presence.
struct OperatingPoint {
  double threshold;
  std::int64_t hits;          // presence diagnosed as presence
  std::int64_t false_alarms;  // absence diagnosed as presence
};

struct OperatingCurve {
  std::int64_t presence = 0;
  std::int64_t absence = 0;
  // From nothing diagnosed (threshold +infinity) to everything diagnosed,
  // one point per distinct score, descending.
  std::vector<OperatingPoint> points;
  // Trapezoids under the ROC points: equals the Mann-Whitney statistic
  // with ties counting 1/2. NaN without presence or without absence.
  double auc = 0;
};

// Sorts the cells (by descending score).
OperatingCurve Operating_curve(std::vector<ScoredCell> cells);

// At most `limit` points, evenly spread over the diagnosed cells, first and
// last point kept (for the CSV files of large study areas).
std::vector<OperatingPoint> Thin_points(const std::vector<OperatingPoint>& points,
                                        std::size_t limit);

}  // namespace tervano::analysis
