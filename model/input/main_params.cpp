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

void Write_start_line(const ModelState& state, RunLog& log) {
  const TimeOfDay now = Time_of_day();
  Log(log, "-- Start of simulation at: %2d:%02d:%02d.%02d -- \n\n\n", now.hour, now.minute,
      now.second, now.hundredths);
  Log(log, " demand file used: %s\n region file used: %s\n", state.demand_file_name.c_str(),
      state.region_file_name.c_str());
}

// The run's side of the reader: the echo goes to the log, history mode 2
// reseeds the generator as soon as it is read (unless the request seeded it), a problem ends the
// run.
class RunReport : public MainParametersReport {
 public:
  explicit RunReport(RunContext& run) : run_(run) {}
  void Echo(std::string_view text) override {
    Log(run_.log, "%.*s", static_cast<int>(text.size()), text.data());
  }
  void Value_read(const MainPlace& place, std::string_view) override {
    // Random ages that differ from run to run, unless the request's seed
    // asks for a run that repeats.
    if (place.field == MainField::history_mode && run_.state.history_mode == 2 &&
        !run_.state.seeded_by_request)
      run_.state.random.seed(run_.state.clock_seed
                                 ? *run_.state.clock_seed
                                 : static_cast<std::uint32_t>(std::time(nullptr)));
  }
  [[noreturn]] void Problem(const MainProblem& problem) override {
    const bool read_fault =
        problem.kind == MainProblemKind::missing || problem.kind == MainProblemKind::malformed;
    throw Fatal_error(run_.log, "\n " + Run_message(problem) + (read_fault ? "\n" : ""));
  }

 private:
  RunContext& run_;
};

// The per-region tables for the run's regions.
void Size_tables(ModelState& state) {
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

void Read_main(RunContext& run) {
  ModelState& state = run.state;
  Write_start_line(state, run.log);
  TokenReader in(run.log, run.folders.study);
  if (!in.Open("main.1"))
    Fatal_without_log(
        Missing_file_reason("main.1", run.folders.Study("main.1"), run.folders.study));
  RunReport report(run);
  Read_main_parameters(in.text(), Run_capacities(state), state, report);
  Size_tables(state);
}

}  // namespace tervano
