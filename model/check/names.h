// The names the input check gives a cover type and a region in its
// messages: "cover type 2 (Natural)" when classes.csv names the type.
#pragma once

#include <string>
#include <vector>

namespace tervano::check {

class TypeNames {
 public:
  // The names of classes.csv in the current directory; none when it is
  // missing or cannot be read (its faults are the window's to report).
  static TypeNames Read();

  // "cover type T" with the class name in brackets when there is one.
  std::string Type(int type) const;

 private:
  std::vector<std::string> names_;  // by type, "" when unnamed
};

// " of region R" when the run takes regions apart (more than one set),
// else nothing.
std::string Of_region(int set, int sets);

}  // namespace tervano::check
