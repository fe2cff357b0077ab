// The one reader of "main.1": it reads the values in the file's order,
// as many as the counts and switches before them ask for, and tells a
// report what it read and what is wrong. Each caller decides what a
// problem does: the run logs the echo and ends at the first problem, the
// input check lists every problem with its place, the tools throw the
// run's message, a form shows each message beside its field.
//
// For a form: every value read comes to Value_read with its place (the
// field, the entry of a list, its number in the file and its text line),
// and every problem names the place of the value it is about, so that a
// message can stand next to its field. Field_name gives the member of
// MainParameters that a field fills.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "state/main_parameters.h"
#include "state/state.h"

namespace tervano {

// The fields of main.1, in the file's order.
enum class MainField {
  n_cover,
  n_regions,
  n_factors,
  n_total_factors,
  nrows,
  ncols,
  cellsize,
  xll,
  yll,
  cover_codes,
  staticity,
  iteration_mode,
  max_avg_diff,
  max_ind_diff,
  start_year,
  end_year,
  n_changing,
  changing_drivers,
  output_switch,
  region_switch,
  history_mode,
  max_age,
  neigh_switch,
  locspec_switch,
  locspec_weight,
};

// The member of MainParameters that a field fills ("n_cover", "staticity").
const char* Field_name(MainField field);

// Where a value stands in main.1.
struct MainPlace {
  MainField field = MainField::n_cover;
  int entry = -1;      // the entry of a list field (cover_codes, ...), from 0; -1 for one value
  long number = 0;     // the value's number in the file, from 1
  long long line = 0;  // its text line, from 1; 0 for a value missing at the end of the file
};

enum class MainProblemKind {
  missing,    // the file ends before the value
  malformed,  // the value is not a number of its kind
  capacity,   // the counts exceed the capacities of the run
  invalid,    // a value the later steps cannot run with
};

struct MainProblem {
  MainProblemKind kind = MainProblemKind::invalid;
  MainPlace place;  // of the value it is about (the first one, for a capacity excess)
  // In words, without the file's name: "value 7 \"0,09\" is not a number",
  // "cellsize must be greater than 0"; for a capacity excess what exceeds
  // ("6 cover types, 3 x 129 cells").
  std::string message;
};

// What the reader tells as it reads. Reading stops after a missing or
// malformed value (the values after it cannot be placed); otherwise the
// whole file is read, then a capacity excess is told, then every invalid
// value. A report may throw to stop the reading at any point.
class MainParametersReport {
 public:
  virtual ~MainParametersReport() = default;
  // The run's log text of the values just read, in the pieces the run
  // writes them; the last piece (the gridsize) only when no problem was
  // told.
  virtual void Echo(std::string_view /*text*/) {}
  // A value has been read and stored (its token as the file spells it).
  virtual void Value_read(const MainPlace& /*place*/, std::string_view /*token*/) {}
  virtual void Problem(const MainProblem& problem) = 0;
};

// Reads the text of main.1 (a leading UTF-8 byte order mark passed) into
// `into` with the capacities of a run; true when no problem was told.
bool Read_main_parameters(std::string_view text, const Capacities& capacities, MainParameters& into,
                          MainParametersReport& report);

// What exceeds the capacities, in words ("6 cover types, 3 x 129 cells");
// empty when nothing does.
std::string Capacity_excess(const MainParameters& main, const Capacities& capacities);

// The run's message of a problem, as its log ends with it:
// "ERROR in main.1: value 7 is missing -- Exit", "MAXIMUM DIMENSIONS of
// attribute file EXCEEDED -- Exit", "INVALID main.1: ... -- Exit".
std::string Run_message(const MainProblem& problem);

// The first problem of the text, none when it reads whole; `into` holds
// what was read.
std::optional<MainProblem> First_main_problem(std::string_view text, const Capacities& capacities,
                                              MainParameters& into);

// The text of main.1 read by a tool: the run's message of its first
// problem is thrown as std::runtime_error.
MainParameters Main_parameters_of(std::string_view text, const Capacities& capacities);

}  // namespace tervano
