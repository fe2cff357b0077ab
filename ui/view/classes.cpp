/*
 * Gives every land-cover type a name and a colour. Classes_for looks up each type among the listed
 * classes through Find_class and falls back on Palette_colour, keeping the order of the types.
 */
#include "classes.h"

#include <array>

namespace tervano {

// The palette repeats after seven: 7 gives the first colour again, and a negative number counts by
// its size, so -8 gives the second.
QColor Palette_colour(int n) {
  // Okabe & Ito (2008), "Color Universal Design", without black.
  static const std::array<QColor, 7> COLOURS = {QColor(0x00, 0x72, 0xB2), QColor(0xD5, 0x5E, 0x00),
                                                QColor(0x00, 0x9E, 0x73), QColor(0xF0, 0xE4, 0x42),
                                                QColor(0xCC, 0x79, 0xA7), QColor(0x56, 0xB4, 0xE9),
                                                QColor(0xE6, 0x9F, 0x00)};
  return COLOURS[static_cast<size_t>(n < 0 ? -n : n) % COLOURS.size()];
}

std::vector<Cover_class> Classes_for(const std::vector<int>& types,
                                     const std::vector<Cover_class>& listed) {
  std::vector<Cover_class> classes;
  for (size_t i = 0; i < types.size(); ++i) {
    if (const Cover_class* known = Find_class(listed, types[i])) {
      classes.push_back(*known);
      continue;
    }
    // The colour follows the place in `types`, not the number of unlisted types so far: with types
    // 0, 1 and 2 where only 1 is listed, type 2 takes the third colour.
    classes.push_back(
        {types[i], QStringLiteral("type %1").arg(types[i]), Palette_colour(static_cast<int>(i))});
  }
  return classes;
}

// The first match wins. The pointer leads into `classes` and holds only while that vector lives
// unchanged.
const Cover_class* Find_class(const std::vector<Cover_class>& classes, int type) {
  for (const Cover_class& c : classes)
    if (c.type == type) return &c;
  return nullptr;
}

}  // namespace tervano
