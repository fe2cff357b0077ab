/*
 * Loads main.1 and passes it to the run's parameter reader, turning each problem the reader
 * reports into an InputProblem with its line. It also works out which grid slots hold maps from
 * the parameters read.
 */
#include "check/main_file.h"

#include <string>

#include "input/main_parameters_reader.h"
#include "input/tokens.h"
#include "state/state.h"

namespace tervano::check {

namespace {

// Every problem of the file, at the line of its value; a capacity excess in
// words, with what it takes to run it.
class CheckReport : public MainParametersReport {
 public:
  CheckReport(const MainParameters& main, std::vector<InputProblem>& errors)
      : main_(main), errors_(errors) {}

  void Problem(const MainProblem& problem) override {
    errors_.push_back({"main.1", problem.place.line, -1, -1, Message(problem)});
  }

 private:
  std::string Message(const MainProblem& problem) const {
    if (problem.kind != MainProblemKind::capacity) return problem.message;
    // Tested against the large limits first, since advice to use --large would be no help to an
    // area that exceeds those as well.
    const std::string beyond_large = Capacity_excess(main_, LARGE_CAPACITIES);
    if (!beyond_large.empty()) return beyond_large + ": beyond the largest study area";
    return problem.message +
           ": beyond the classic limits (108 x 128 cells, 5 types, 1 region, 12 factors); "
           "--large is needed";
  }

  const MainParameters& main_;
  std::vector<InputProblem>& errors_;
};

}  // namespace

bool Read_main_file(bool large, MainParameters& main, std::vector<InputProblem>& errors) {
  std::string text;
  if (!Read_whole_file("main.1", text)) {
    errors.push_back({"main.1", 0, -1, -1, "missing, or cannot be read"});
    return false;
  }
  // Cleared before parsing so that no earlier values remain; the report keeps a reference to main
  // and reads its sizes when a capacity problem arrives.
  main = MainParameters{};
  CheckReport report(main, errors);
  return Read_main_parameters(text, large ? LARGE_CAPACITIES : CLASSIC_CAPACITIES, main, report);
}

bool Slot_holds_map(const MainParameters& m, int slot) {
  if (slot < m.n_total_factors) return true;
  const int neighbourhood = m.n_total_factors;
  if (m.neigh_switch > 0 && slot >= neighbourhood && slot < neighbourhood + m.n_cover) return true;
  // The blocks are packed, so this one moves down when the neighbourhood block is off. With 8
  // factors and 5 types it takes slots 13 to 17, or 8 to 12 without neighbourhood maps.
  const int locspec = m.neigh_switch > 0 ? neighbourhood + m.n_cover : m.n_total_factors;
  return m.locspec_switch > 0 && slot >= locspec && slot < locspec + m.n_cover;
}

}  // namespace tervano::check
