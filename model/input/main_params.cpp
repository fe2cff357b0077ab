// Read_main: reads "main.1" into the run's record through the one reader,
// echoing every value to the log; the first problem ends the run with its
// message.
#include <cstdint>
#include <ctime>
#include <string>

#include "input/main_parameters_reader.h"
#include "input/tokens.h"
#include "run/log.h"
#include "run/run.h"
#include "state/state.h"

namespace tervano {

namespace {

void Write_start_line() {
  const TimeOfDay now = Time_of_day();
  Log("-- Start of simulation at: %2d:%02d:%02d.%02d -- \n\n\n", now.hour, now.minute, now.second,
      now.hundredths);
  Log(" demand file used: %s\n region file used: %s\n", state.demand_file_name.c_str(),
      state.region_file_name.c_str());
}

// The run's side of the reader: the echo goes to the log, history mode 2
// reseeds the generator as soon as it is read, a problem ends the run.
class RunReport : public MainParametersReport {
 public:
  void Echo(std::string_view text) override {
    Log("%.*s", static_cast<int>(text.size()), text.data());
  }
  void Value_read(const MainPlace& place, std::string_view) override {
    // Random ages that differ from run to run.
    if (place.field == MainField::history_mode && state.history_mode == 2)
      state.random.seed(static_cast<std::uint32_t>(std::time(nullptr)));
  }
  [[noreturn]] void Problem(const MainProblem& problem) override {
    const bool read_fault =
        problem.kind == MainProblemKind::missing || problem.kind == MainProblemKind::malformed;
    throw Fatal_error("\n " + Run_message(problem) + (read_fault ? "\n" : ""));
  }
};

// The per-region tables for the run's regions.
void Size_tables() {
  const int regions = state.n_regions;
  for (auto* table : {&state.loc_const, &state.nbh_const}) table->Resize(regions);
  for (auto* table : {&state.loc_nterms, &state.nbh_nterms, &state.demand_direction})
    table->Resize(regions);
  for (auto* table : {&state.demand_scale, &state.iter}) table->Resize(regions);
  state.demand.Resize(regions);
  state.loc_factor.Resize(regions);
  state.nbh_factor.Resize(regions);
  state.loc_coef.Resize(regions);
  state.nbh_coef.Resize(regions);
}

}  // namespace

void Read_main() {
  Write_start_line();
  TokenReader in;
  if (!in.Open("main.1")) Fatal_without_log(Missing_file_reason("main.1", "main.1"));
  RunReport report;
  Read_main_parameters(in.text(), Run_capacities(), state, report);
  Size_tables();
}

}  // namespace tervano
