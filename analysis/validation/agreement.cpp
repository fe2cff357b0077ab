/*
 * Counts the cell pairs of two indexed maps into a square table and derives from it how far they
 * agree and in what way they differ. Each category is worked out from its row, column and
 * diagonal, and the overall figures are then summed from the categories.
 */
#include "agreement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "category_maps.h"

namespace tervano::analysis {

std::int64_t CrossTab::simulated_total(int category) const {
  std::int64_t sum = 0;
  for (int j = 0; j < size; ++j) sum += at(category, j);
  return sum;
}

std::int64_t CrossTab::observed_total(int category) const {
  std::int64_t sum = 0;
  for (int i = 0; i < size; ++i) sum += at(i, category);
  return sum;
}

CrossTab Cross_tabulate(const std::vector<std::uint8_t>& simulated,
                        const std::vector<std::uint8_t>& observed, int size) {
  CrossTab table;
  table.size = size;
  table.counts.assign(static_cast<std::size_t>(size) * size, 0);
  for (std::size_t i = 0; i < simulated.size(); ++i) {
    if (simulated[i] == OUTSIDE || observed[i] == OUTSIDE) continue;
    ++table.counts[simulated[i] * size + observed[i]];
    ++table.total;
  }
  return table;
}

namespace {

double Ratio(double numerator, double denominator) {
  return denominator > 0 ? numerator / denominator : std::numeric_limits<double>::quiet_NaN();
}

CategoryAgreement Category(const CrossTab& table, int j) {
  const double n = static_cast<double>(table.total);
  CategoryAgreement c;
  c.observed = table.observed_total(j) / n;
  c.simulated = table.simulated_total(j) / n;
  c.agreement = table.at(j, j) / n;
  c.quantity = std::fabs(c.simulated - c.observed);
  // With shares of 0.5 simulated, 0.4 observed and 0.3 agreeing, 0.2 is surplus and 0.1 is missed.
  // The smaller one can be paired off, which gives an allocation of 0.2 beside a quantity of 0.1.
  c.allocation = 2 * std::min(c.simulated - c.agreement, c.observed - c.agreement);
  // Only confusion in both directions is exchange: 3 cells one way and 5 the other make 3 swaps,
  // or 6 cells. The rest of the allocation is shift.
  for (int i = 0; i < table.size; ++i)
    if (i != j) c.exchange += 2 * std::min(table.at(i, j), table.at(j, i)) / n;
  c.shift = c.allocation - c.exchange;
  c.producers_accuracy = Ratio(c.agreement, c.observed);
  c.users_accuracy = Ratio(c.agreement, c.simulated);
  return c;
}

}  // namespace

Agreement Compare_categories(const CrossTab& table) {
  Agreement a;
  if (table.total == 0) return a;
  for (int j = 0; j < table.size; ++j) {
    const CategoryAgreement c = Category(table, j);
    a.agreement += c.agreement;
    // A wrong cell counts in two categories, the simulated and the observed one, so the sums are
    // halved.
    a.quantity += c.quantity / 2;
    a.allocation += c.allocation / 2;
    a.exchange += c.exchange / 2;
    a.expected_agreement += c.observed * c.simulated;
    a.per_category.push_back(c);
  }
  a.disagreement = 1 - a.agreement;
  a.shift = a.allocation - a.exchange;
  // If both maps hold one and the same category, the expected agreement is 1 and Kappa is NaN.
  a.kappa = Ratio(a.agreement - a.expected_agreement, 1 - a.expected_agreement);
  return a;
}

}  // namespace tervano::analysis
