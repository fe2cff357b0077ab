/*
 * Ranks scored cells from high to low, turns the running counts into curve points and an area, and
 * can thin the points for output. The area is computed from the full set of points, so thinning
 * afterwards does not alter it.
 */
#include "roc.h"

#include <algorithm>
#include <limits>

namespace tervano::analysis {

OperatingCurve Operating_curve(std::vector<ScoredCell> cells) {
  std::sort(cells.begin(), cells.end(),
            [](const ScoredCell& a, const ScoredCell& b) { return a.score > b.score; });
  OperatingCurve curve;
  curve.points.push_back({std::numeric_limits<double>::infinity(), 0, 0});
  std::int64_t hits = 0, false_alarms = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    (cells[i].presence ? hits : false_alarms) += 1;
    // Cells with equal scores share one point, written after the last of them, so their order in
    // the sort does not matter.
    if (i + 1 == cells.size() || cells[i + 1].score != cells[i].score)
      curve.points.push_back({cells[i].score, hits, false_alarms});
  }
  curve.presence = hits;
  curve.absence = false_alarms;
  if (hits == 0 || false_alarms == 0) {
    curve.auc = std::numeric_limits<double>::quiet_NaN();
    return curve;
  }
  // Integer trapezoids: the sum of (fa_k - fa_{k-1}) (h_k + h_{k-1}) is twice
  // the area in units of one presence by one absence.
  long double twice = 0;
  for (std::size_t k = 1; k < curve.points.size(); ++k) {
    const auto& a = curve.points[k - 1];
    const auto& b = curve.points[k];
    // One presence and one absence with the same score make one step from (0, 0) to (1, 1): twice
    // is 1 and the area 0.5.
    twice += static_cast<long double>(b.false_alarms - a.false_alarms) * (b.hits + a.hits);
  }
  curve.auc = static_cast<double>(twice / 2 / hits / false_alarms);
  return curve;
}

std::vector<OperatingPoint> Thin_points(const std::vector<OperatingPoint>& points,
                                        std::size_t limit) {
  if (points.size() <= limit || limit < 2) return points;
  std::vector<OperatingPoint> thinned;
  const auto diagnosed = [](const OperatingPoint& p) { return p.hits + p.false_alarms; };
  const double step = static_cast<double>(diagnosed(points.back())) / (limit - 1);
  double next = 0;
  for (std::size_t k = 0; k < points.size(); ++k) {
    // Skips every mark already passed, so a long run of ties yields one point.
    if (k + 1 == points.size() || diagnosed(points[k]) >= next) {
      thinned.push_back(points[k]);
      while (next <= diagnosed(points[k])) next += step;
    }
  }
  return thinned;
}

}  // namespace tervano::analysis
