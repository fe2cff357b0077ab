// What a run folder's "log.fil" says about the run that wrote it: how it
// ended, and which years it finished and wrote maps for. The tools and the
// window take a run's results from here rather than from the map files on
// disk, which may be left from an earlier run in the same folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tervano {

enum class RunOutcome {
  completed,         // every year allocated; the end line was written
  probability_maps,  // the first year's probability maps only: no allocation
  influence_maps,    // the neighbourhood influence maps only: no allocation
  stopped,           // a stop (the Stop button, Ctrl-C) ended it
  no_solution,       // a year found no solution within the pass limit
  failed,            // an error ended it
  unfinished,        // no end in the log: under way, or killed
};

struct RunRecord {
  RunOutcome outcome = RunOutcome::unfinished;
  // Why the run ended, in words, for every outcome but a completed one
  // ("stopped in year 3 of 15", the log's error line, ...).
  std::string reason;
  int start_year = 0, end_year = 0;
  std::vector<int> cover_codes;
  bool neighbourhood = false;
  // The year indices (1 the first simulated year) whose allocation the run
  // finished and whose land-cover and age maps it wrote, ascending.
  std::vector<int> years_written;

  int Calendar_year(int index) const { return start_year + index; }
  bool Allocated() const {
    return outcome != RunOutcome::probability_maps && outcome != RunOutcome::influence_maps;
  }
  int Last_year_written() const { return years_written.empty() ? 0 : years_written.back(); }
  // True for the name (without a directory part) of a map that is this
  // run's: the initial maps "cov_all.0" and "age.0" it started from, and
  // the results it wrote ("cov_all.N", "age.N", "prob1_C.N", "infl_C.N").
  // A map of a later year, or of a kind this run did not make, is an
  // earlier run's.
  bool Holds_map(std::string_view name) const;
};

// Reads a log's text; a log cut short reads as far as it goes.
RunRecord Parse_run_record(std::string_view log_text);

// The record of the run in `directory`, from its "log.fil"; nothing when
// there is no readable log (the reason in `error`).
std::optional<RunRecord> Read_run_record(const std::string& directory, std::string& error);

// For the name of a map of the run's kinds that is not the run's own, the
// note that says so ("cov_all.15 is not a map of the run that log.fil
// records (...): it is left from an earlier run"); "" for any other name.
std::string Earlier_runs_map_note(const RunRecord& record, std::string_view name);

// The run's end in words: "the run completed", "the run stopped: stopped
// in year 3 of 15", "probability maps only: no allocation", ...
std::string Describe_outcome(const RunRecord& record);

}  // namespace tervano
