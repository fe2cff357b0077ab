// A fault found in an input file, returned as a value by the readers that
// serve the tools and the input check (the run's own readers end the run
// instead).
#pragma once

#include <string>

namespace tervano {

struct InputProblem {
  std::string file;
  long long line = 0;     // text line, counted from 1; 0 when not about a line
  long long row = -1;     // grid cell, counted from 0 as in the run's messages;
  long long column = -1;  // -1 when not about a cell
  std::string message;
};

// "FILE: row R, column C: MESSAGE", "FILE, line L: MESSAGE" or
// "FILE: MESSAGE".
std::string Describe(const InputProblem& problem);

}  // namespace tervano
