/*
 * Makes exact decimals and bounded lists from the main parameters.
 */
#include "state/main_parameters.h"

#include <algorithm>
#include <charconv>

namespace tervano {

double Decimal_of(float value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  double decimal = 0;
  std::from_chars(text, end, decimal);
  return decimal;
}

std::vector<int> MainParameters::Cover_types() const {
  // The count may exceed the table: 70 listed types give the first 64, a negative count none.
  return {cover_codes, cover_codes + std::clamp(n_cover, 0, MAX_COVER)};
}

std::vector<int> MainParameters::Changing_drivers() const {
  return {changing_drivers, changing_drivers + std::clamp(n_changing, 0, MAX_CHANGING)};
}

}  // namespace tervano
