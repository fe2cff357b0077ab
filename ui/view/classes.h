// The land-cover classes of a run: their names and colours, from the run
// directory's classes.csv or, without one, numbered types in a fixed
// colour-blind-safe palette.
#pragma once

#include <QColor>
#include <QString>
#include <vector>

namespace tervano {

struct Cover_class {
  int type = 0;
  QString name;
  QColor colour;
};

// The colour of the n-th class of the fixed palette (Okabe and Ito's
// colours, then repeated).
QColor Palette_colour(int n);

// Classes for the given type numbers: each type's entry of `listed` where
// it has one, otherwise "type N" in the palette colour of its place.
std::vector<Cover_class> Classes_for(const std::vector<int>& types,
                                     const std::vector<Cover_class>& listed);

// The class of a type, or nullptr.
const Cover_class* Find_class(const std::vector<Cover_class>& classes, int type);

}  // namespace tervano
