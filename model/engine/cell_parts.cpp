/*
 * Agrees on one fault by gathering every part's place, then sharing the winner's text.
 */
#include "engine/cell_parts.h"

#include <vector>

namespace tervano {

PartFault First_fault(CellParts* parts, PartFault mine) {
  if (parts == nullptr) return mine;
  std::vector<long long> places(static_cast<std::size_t>(parts->Parts()));
  parts->Gather(mine.place, places.data());
  int first = 0;
  // Strict < keeps the earlier part: places 7, 3, 3 give part 1.
  for (int p = 1; p < parts->Parts(); ++p)
    if (places[p] < places[first]) first = p;
  PartFault agreed{places[first], {}};
  // Every part holds the same places, so all skip the collective Share_text together.
  if (!agreed.found()) return agreed;
  if (parts->Part() == first) agreed.message = std::move(mine.message);
  parts->Share_text(agreed.message, first);
  return agreed;
}

}  // namespace tervano
