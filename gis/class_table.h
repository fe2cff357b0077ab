// The class table of an import: which land-cover values of the source
// raster become which Tervano type, with the type's name and colour.
//
//   value,type,name,colour
//   21 22 23 24,0,Developed,#ee0000
//   41;42;43,1,Forest,#1b7837
//   0,nodata,,
//
// A row's values (one or more, separated by blanks or semicolons) become
// its type; "nodata" (or -9999) puts their cells outside the study area.
// The types must be numbered 0, 1, ... without gaps. A type on several
// rows takes the name and colour of its first row; later rows may leave
// them empty or must repeat them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "input/classes.h"

namespace tervano::gis {

inline constexpr int OUTSIDE = -9999;

struct ClassTable {
  std::map<long long, int> type_of_value;  // a source value -> type, or OUTSIDE
  std::vector<CoverClass> classes;         // by type number
};

// Throws GisError with the file and line of the first fault.
ClassTable Read_class_table(const std::string& file_name);

}  // namespace tervano::gis
