// The demand scenario: split into one temporary file per year in the first
// year, then each year's demand compared with the year before.
#include <cstdio>
#include <string>
#include <vector>

#include "input/input.h"
#include "input/tokens.h"
#include "output/file_replacement.h"
#include "run/log.h"
#include "state/state.h"

namespace tervano {

namespace {

// Demanded areas of the scenario by region, cover type and year, held in
// single precision as read.
class Scenario {
 public:
  Scenario(int regions, int types, int years)
      : types_(types), years_(years), values_(static_cast<std::size_t>(regions) * types * years) {}
  float& operator()(int region, int type, int year) {
    return values_[(static_cast<std::size_t>(region) * types_ + type) * years_ + year];
  }

 private:
  int types_;
  int years_;
  std::vector<float> values_;
};

int Demand_regions(ModelState& state) { return state.region_switch == 1 ? state.n_regions : 1; }

std::string Yearly_file_name(int year) { return "demand." + std::to_string(year); }

int Read_last_year(ModelState& state, RunLog& log, TokenReader& reader) {
  const int last = reader.Read_int();
  const int most = Run_capacities(state).demand_years;
  if (last < 0 || last > most)
    Fatal(log, "\n ERROR in %s: last year %d is outside 0 to %d -- Exit\n",
          reader.file_name().c_str(), last, most);
  return last;
}

// One line per cover type: its number, then its demand in each region.
// The file is replaced whole; one that cannot be written ends the run.
void Write_yearly_file(RunContext& run, Scenario& scenario, int year, int regions) {
  ModelState& state = run.state;
  RunLog& log = run.log;
  std::string text;
  char value[64];
  for (int t = 0; t < state.n_cover; ++t) {
    text += std::to_string(t) + " ";
    for (int r = 0; r < regions; ++r) {
      (void)std::snprintf(value, sizeof value, "%f\t", scenario(r, t, year));
      text += value;
    }
    text += "\n";
  }
  const std::string failure = Replace_file_with(run.folders.Output(Yearly_file_name(year)), text);
  if (!failure.empty()) Fatal(log, "\n %s\n", failure.c_str());
}

void Split_scenario(RunContext& run, int regions) {
  ModelState& state = run.state;
  RunLog& log = run.log;
  TokenReader reader(log, run.folders.study);
  if (!reader.Open(state.demand_file_name))
    Fatal(log, "\n %s\n",
          Missing_file_reason("demand file " + state.demand_file_name,
                              run.folders.Study(state.demand_file_name), run.folders.study)
              .c_str());
  const int last = Read_last_year(state, log, reader);
  Scenario scenario(regions, state.n_cover, last + 1);
  for (int r = 0; r < regions; ++r)
    for (int y = 0; y <= last; ++y)
      for (int t = 0; t < state.n_cover; ++t) scenario(r, t, y) = reader.Read_real();
  for (int y = 0; y <= last; ++y) Write_yearly_file(run, scenario, y, regions);
  state.demand_last_year = last;
}

// A year past the scenario that this run split has no file, whatever an
// earlier run left on disk under its name.
void Open_yearly_file(RunContext& run, TokenReader& reader, int year) {
  ModelState& state = run.state;
  RunLog& log = run.log;
  const std::string name = Yearly_file_name(year);
  const bool past_the_scenario = state.demand_last_year >= 0 && year > state.demand_last_year;
  if (past_the_scenario || !reader.Open(name)) Fatal(log, "\n no file: %s \n", name.c_str());
}

void Read_current_demand(RunContext& run, int regions) {
  ModelState& state = run.state;
  RunLog& log = run.log;
  TokenReader reader(log, run.folders.output);
  Open_yearly_file(run, reader, state.year);
  for (int i = 0; i < state.n_cover; ++i) {
    const int t = Read_listed_cover_type(state, reader);
    for (int r = 0; r < regions; ++r) state.demand[r][t] = reader.Read_double();
  }
}

int Direction(double previous, double current) {
  if (previous < current) return 1;
  if (previous == current) return 0;
  return -1;
}

// A type that is to occupy less than 5% of its region moves in half steps;
// so does one whose share is undefined (0 demanded of an empty region).
float Scale(ModelState& state, double demand, int region) {
  const double area =
      static_cast<double>(state.cells_in_region[region]) * static_cast<double>(state.cellsize);
  return demand / area >= 0.05 ? 1.0f : 0.5f;
}

void Compare_with_previous_year(RunContext& run, int regions) {
  ModelState& state = run.state;
  RunLog& log = run.log;
  for (int r = 0; r < regions; ++r) state.n_unchanged[r] = 0;
  TokenReader reader(log, run.folders.output);
  Open_yearly_file(run, reader, state.year - 1);
  for (int i = 0; i < state.n_cover; ++i) {
    const int t = Read_listed_cover_type(state, reader);
    Log(log, "\n\n\n cover type: %d\n", t);
    for (int r = 0; r < regions; ++r) {
      const double previous = reader.Read_double();
      const int direction = Direction(previous, state.demand[r][t]);
      state.demand_direction[r][t] = direction;
      if (direction == 0) ++state.n_unchanged[r];
      Log(log, "\n demand direction for region %d is %d; demand: %8.1lf", r, direction,
          state.demand[r][t]);
      state.demand_scale[r][t] = Scale(state, state.demand[r][t], r);
    }
  }
  Log(log, "\n");
}

}  // namespace

void Read_demand(RunContext& run) {
  ModelState& state = run.state;
  const int regions = Demand_regions(state);
  if (state.year == 1) Split_scenario(run, regions);
  Read_current_demand(run, regions);
  Compare_with_previous_year(run, regions);
}

}  // namespace tervano
