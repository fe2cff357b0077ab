/*
 * Loads class names into a table indexed by type number and builds the message phrases that look a
 * name up there, falling back to the bare number.
 */
#include "check/names.h"

#include <sys/stat.h>

#include "input/classes.h"

namespace tervano::check {

TypeNames TypeNames::Read() {
  TypeNames names;
  struct stat info {};
  if (stat("classes.csv", &info) != 0) return names;
  std::vector<CoverClass> classes;
  if (Read_classes("classes.csv", classes)) return names;
  for (const CoverClass& c : classes) {
    // Bounds the table's size, since the resize below fills gaps with empty names; of two entries
    // for one type the later wins.
    if (c.type < 0 || c.type > 1 << 16) continue;
    if (names.names_.size() <= static_cast<std::size_t>(c.type)) names.names_.resize(c.type + 1);
    names.names_[c.type] = c.name;
  }
  return names;
}

std::string TypeNames::Type(int type) const {
  std::string text = "cover type " + std::to_string(type);
  if (type >= 0 && static_cast<std::size_t>(type) < names_.size() && !names_[type].empty())
    text += " (" + names_[type] + ")";
  return text;
}

std::string Of_region(int set, int sets) {
  return sets > 1 ? " of region " + std::to_string(set) : std::string();
}

}  // namespace tervano::check
