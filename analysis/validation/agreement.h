// The cross-tabulation of a simulated map against an observed map and the
// measures read from it: quantity and allocation disagreement (Pontius &
// Millones 2011), their exchange and shift parts (Pontius & Santacruz
// 2014), overall and per category, and Cohen's Kappa.
#pragma once

#include <cstdint>
#include <vector>

namespace tervano::analysis {

// counts[row * size + col]: cells of category `row` in the simulated map and
// category `col` in the observed map.
struct CrossTab {
  int size = 0;
  std::vector<std::int64_t> counts;
  std::int64_t total = 0;

  std::int64_t at(int simulated, int observed) const { return counts[simulated * size + observed]; }
  std::int64_t simulated_total(int category) const;
  std::int64_t observed_total(int category) const;
};

// Cells whose index is OUTSIDE in either map are left out.
CrossTab Cross_tabulate(const std::vector<std::uint8_t>& simulated,
                        const std::vector<std::uint8_t>& observed, int size);

// Per category, as shares of all cells. Quantity, allocation, exchange and
// shift follow Pontius' per-category definitions, whose sums over the
// categories are twice the overall figures.
struct CategoryAgreement {
  double observed = 0;   // share of the category in the observed map
  double simulated = 0;  // and in the simulated map
  double agreement = 0;  // share of cells of the category in both
  double quantity = 0;
  double allocation = 0;
  double exchange = 0;
  double shift = 0;
  double producers_accuracy = 0;  // agreement / observed (NaN when 0 / 0)
  double users_accuracy = 0;      // agreement / simulated
};

struct Agreement {
  double agreement = 0;     // overall share of agreeing cells
  double disagreement = 0;  // 1 - agreement = quantity + allocation
  double quantity = 0;
  double allocation = 0;  // = exchange + shift
  double exchange = 0;
  double shift = 0;
  double expected_agreement = 0;  // Cohen's chance agreement
  double kappa = 0;
  std::vector<CategoryAgreement> per_category;
};

Agreement Compare_categories(const CrossTab& table);

}  // namespace tervano::analysis
