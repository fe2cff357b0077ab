/*
 * Builds the one-line text of an input problem, adding the line or cell position only when one is
 * set.
 */
#include "input/problem.h"

namespace tervano {

std::string Describe(const InputProblem& problem) {
  std::string text = problem.file;
  if (problem.line > 0) text += ", line " + std::to_string(problem.line);
  if (problem.row >= 0)
    text += ": row " + std::to_string(problem.row) + ", column " + std::to_string(problem.column);
  return text + ": " + problem.message;
}

}  // namespace tervano
