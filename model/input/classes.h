// "classes.csv": the name and colour of each land-cover type of a study
// area, for legends and exported maps. One header line "type,name,colour",
// then one line per type: the type number, its name (in double quotes when
// it holds a comma or a quote, a quote doubled inside them) and its colour
// as #rrggbb.
//
//   type,name,colour
//   0,Forest,#1b7837
//   1,"Crops, irrigated",#dfc27d
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/problem.h"

namespace tervano {

struct Colour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
};

struct CoverClass {
  int type = 0;
  std::string name;
  Colour colour;
  friend bool operator==(const CoverClass&, const CoverClass&) = default;
};

// The classes in the file's order. The first fault ends the reading: the
// file cannot be read, the header line is not "type,name,colour" (letter
// case and "color" aside), a type is no integer of 0 or more or appears
// twice, a colour is not #rrggbb, a line has other than three fields or
// an unclosed quote. Blank lines are passed over.
std::optional<InputProblem> Read_classes(const std::string& file_name,
                                         std::vector<CoverClass>& classes);

// "#rrggbb" in either letter case.
bool Parse_colour(std::string_view text, Colour& colour);
// "#rrggbb" in lower case.
std::string Format_colour(const Colour& colour);

}  // namespace tervano
