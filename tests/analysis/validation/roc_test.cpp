// The ROC and TOC of a ten-cell example worked out by hand, and the area
// under the ROC curve against the Mann-Whitney statistic.
#include "roc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace tervano::analysis {
namespace {

TEST(OperatingCurve, TenCells) {
  const std::vector<ScoredCell> cells = {{0.5f, false}, {0.9f, true}, {0.8f, false}, {0.1f, false},
                                         {0.8f, true},  {0.7f, true}, {0.6f, false}, {0.5f, true},
                                         {0.4f, false}, {0.2f, false}};
  const OperatingCurve curve = Operating_curve(cells);
  EXPECT_EQ(curve.presence, 4);
  EXPECT_EQ(curve.absence, 6);
  // (hits, false alarms) from nothing diagnosed to everything: the TOC's
  // x is their sum, its y the hits.
  const std::int64_t expected[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {3, 2},
                                      {4, 3}, {4, 4}, {4, 5}, {4, 6}};
  ASSERT_EQ(curve.points.size(), std::size(expected));
  for (std::size_t k = 0; k < curve.points.size(); ++k) {
    EXPECT_EQ(curve.points[k].hits, expected[k][0]) << k;
    EXPECT_EQ(curve.points[k].false_alarms, expected[k][1]) << k;
  }
  EXPECT_TRUE(std::isinf(curve.points[0].threshold));
  EXPECT_FLOAT_EQ(curve.points[2].threshold, 0.8f);
  // Pairs won: 6 + 5.5 + 5 + 3.5 = 20 of 24.
  EXPECT_DOUBLE_EQ(curve.auc, 20.0 / 24);
}

double Mann_whitney(const std::vector<ScoredCell>& cells) {
  double wins = 0, pairs = 0;
  for (const auto& p : cells)
    for (const auto& a : cells)
      if (p.presence && !a.presence) {
        pairs += 1;
        wins += p.score > a.score ? 1 : p.score == a.score ? 0.5 : 0;
      }
  return wins / pairs;
}

TEST(OperatingCurve, AreaIsMannWhitneyWithTiesAsHalf) {
  std::mt19937 random(3);
  for (int trial = 0; trial < 10; ++trial) {
    std::vector<ScoredCell> cells(300);
    for (auto& c : cells) {
      c.score = static_cast<float>(random() % 20) / 20;  // many ties
      c.presence = random() % 100 < 30 + 3 * c.score * 20;
    }
    EXPECT_NEAR(Operating_curve(cells).auc, Mann_whitney(cells), 1e-12);
  }
}

TEST(OperatingCurve, OnlyPresenceHasNoArea) {
  EXPECT_TRUE(std::isnan(Operating_curve({{0.2f, true}, {0.4f, true}}).auc));
}

TEST(OperatingCurve, ThinningKeepsEndsAndBound) {
  std::vector<OperatingPoint> points;
  for (int k = 0; k <= 10000; ++k) points.push_back({1.0 - k / 1e4, k / 2, k - k / 2});
  const auto thin = Thin_points(points, 100);
  EXPECT_LE(thin.size(), 101u);
  EXPECT_EQ(thin.front().hits, 0);
  EXPECT_EQ(thin.back().hits + thin.back().false_alarms, 10000);
}

}  // namespace
}  // namespace tervano::analysis
