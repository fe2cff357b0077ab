// What a front end asks of a run (the run request) and what the run tells
// it (the run events). The model never asks a front end anything: it
// reports what happened, and each front end decides what to show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "state/main_parameters.h"
#include "state/solver.h"

namespace tervano {

class CellParts;

// One run as a front end asks for it.
struct RunRequest {
  // The demand scenario and the region map, in the study folder (a name
  // with a directory part is taken from there).
  std::string demand_file;
  std::string region_file;
  // The location regression read in place of the study folder's
  // "alloc1.reg", taken from the study folder as the demand file is; "":
  // the study folder's "alloc1.reg".
  std::string regression_file;
  // The folder of the study area's inputs ("": the current directory), and
  // the folder that the run writes everything into ("": the study folder),
  // made when it is missing. Relative folders are taken from the current
  // directory.
  std::string study_folder;
  std::string output_folder;
  // Write the first year's probability maps, make one pass and end.
  bool probability_maps_only = false;
  // Nobody watches the run: it ends the program at its end.
  bool unattended = false;
  // Study areas beyond the classic capacities.
  bool large = false;
  // Threads of the parallel steps (the allocation pass and its cell counts,
  // the suitability maps, the neighbourhood grids, the map writing); 0
  // takes every core.
  int threads = 0;
  // The seed of the run's random generator, set at the start of the run
  // and kept by history mode 2 in place of the clock's; without one the
  // generator starts in its default state (the seed 5489).
  std::optional<std::uint32_t> seed;
  // How the iteration variables move between passes: the classic damped
  // random step, or the fast solver (the same pass, rules and tolerances).
  Solver solver = Solver::classic;
  // The seed history mode 2 takes in place of the clock's reading when the
  // request gives no seed: the ranks of one run over several processes
  // take rank 0's reading, so that their random ages agree.
  std::optional<std::uint32_t> clock_seed;
  // The study area's part that this process runs when several processes
  // share one run (tervano-batch --mpi); null runs every row here.
  CellParts* parts = nullptr;
  // The folder where the first part writes the maps that every part reads
  // back (the year's land-cover map, the changing factors' standing
  // copies): the first part's output folder. Empty: the run's own.
  std::string maps_folder;
};

// The run has read "main.1": its files, its years and every main
// parameter, so that no front end reads the file again.
struct RunStart {
  std::string demand_file;
  std::string region_file;
  int first_year = 0;  // calendar years of "main.1"
  int last_year = 0;
  int years = 0;  // years to simulate: last_year - first_year
  MainParameters main;
};

// A year begins (year index 1 to years); its inputs are read next.
struct YearStart {
  int year = 0;
  int years = 0;
};

// The iterations of a year begin: the tolerance's place on the iteration
// bar (10 ln(100 x the average tolerance) - 11 in percentage mode, 1 in
// absolute mode).
struct IterationStart {
  int year = 0;
  int tolerance_bar = 0;
};

// One allocation pass with its demand comparison. A plain value: the pass
// is the hot path and its report allocates nothing.
struct PassReport {
  int year = 0;
  int pass = 0;  // as the log numbers it
  float largest_deviation = 0;
  double average_deviation = 0;
  int iteration_bar = 0;  // the deviation's place on the iteration bar
  // The average deviation is within its tolerance, the largest is not.
  bool only_largest_deviation_missed = false;
};

// The area allocated to a cover type in a region, and its demand.
struct TypeArea {
  int type = 0;
  int region = 0;
  double allocated = 0;
  double demand = 0;
};

// A year whose allocation met the demand.
struct YearReport {
  int year = 0;
  int years = 0;
  int passes = 0;
  int year_percent = 0;  // year x 100 / years, truncated
  std::vector<TypeArea> areas;
};

// Maps written for a year (the files' names, in the order written).
struct MapsReport {
  int year = 0;
  std::vector<std::string> files;
};

// How a run that completed came to its end.
enum class Completion {
  all_years,         // every year simulated
  probability_maps,  // the probability-maps-only run
  influence_maps,    // the influence-maps-only run: the program ends
};

struct RunEnd {
  Completion completion = Completion::all_years;
  int years_simulated = 0;
};

// What ended a run that failed.
enum class Failure {
  fatal_error,  // an input, a parameter or a write that the run cannot go on from
  no_solution,  // a year's passes did not meet the demand within the limit
  no_log,       // "log.fil" could not be opened: nothing was written
};

struct RunFailure {
  Failure failure = Failure::fatal_error;
  int status = 0;       // the exit status of the program
  std::string reason;   // in words, for the user
  bool logged = false;  // the log's last entry tells the same
};

// A stop asked for by the front end ended the run.
struct RunStop {
  int status = 0;
  std::string reason;  // in words, for the user
  int year = 0;        // the year it ended in
  int years = 0;
};

// A line of the model for the user: progress (" loading", "  ...writing
// files") or a warning about an input that the run goes on with.
enum class MessageKind { progress, warning };

struct ModelMessage {
  MessageKind kind = MessageKind::progress;
  std::string text;
};

// The events of a run, in the order they happen. Every one does nothing
// here: a front end overrides only what it shows.
class RunEvents {
 public:
  virtual ~RunEvents() = default;

  // The run's log is open; "main.1" is read next.
  virtual void Log_opened() {}
  virtual void Run_started(const RunStart&) {}
  virtual void Year_started(const YearStart&) {}
  virtual void Iterations_started(const IterationStart&) {}
  virtual void Pass_done(const PassReport&) {}
  virtual void Year_solved(const YearReport&) {}
  virtual void Maps_written(const MapsReport&) {}
  // A year ended with a solution, or with the probability maps' pass.
  virtual void Year_ended(int /*year*/) {}
  virtual void Model_message(const ModelMessage&) {}
  virtual void Run_finished(const RunEnd&) {}
  virtual void Run_failed(const RunFailure&) {}
  virtual void Run_stopped(const RunStop&) {}
};

// A line of the model, reported to the front end.
void Report_progress(RunEvents& events, const std::string& text);
void Report_warning(RunEvents& events, const std::string& text);

}  // namespace tervano
