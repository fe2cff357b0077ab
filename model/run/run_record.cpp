#include "run/run_record.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "run/log.h"

namespace tervano {

namespace {

// The pass that the pass limit ends without a solution, and the number the
// one pass of a probability-maps-only run carries.
constexpr int LAST_PASS = 20000;
constexpr int PROBABILITY_PASS = 20002;

constexpr std::string_view STOP_LINE = "ERROR: no solution; program terminated";

// Words that only a line ending a run with an error holds.
constexpr std::string_view ERROR_MARKS[] = {"ERROR",    "INVALID",     "EXCEEDED", "not found",
                                            "not able", "no file",     "missing",  "out of memory",
                                            "too many", "NO NEW FILE", "-- Exit",  "is not a"};

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> Words(std::string_view line) {
  std::istringstream in{std::string(line)};
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// A decimal number as the model writes it: no sign, no leading zero.
bool Is_whole_number(std::string_view text) {
  return !text.empty() && text.size() < 10 && (text.size() == 1 || text[0] != '0') &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The value after "name:" of a parameter line, or nothing.
std::optional<std::string_view> Parameter(std::string_view line, std::string_view name) {
  const std::string_view trimmed = Trimmed(line);
  if (!trimmed.starts_with(name) || trimmed.substr(name.size()).find(':') != 0) return {};
  return Trimmed(trimmed.substr(name.size() + 1));
}

double Number(std::string_view text) { return std::strtod(std::string(text).c_str(), nullptr); }

struct Pass {
  int number = 0;
  double largest = 0, average = 0;
};

// An iteration line: the pass number, the areas and iteration variables
// between " - " marks, the largest and the average deviation last.
std::optional<Pass> Read_pass(std::string_view line) {
  if (line.find(" - ") == std::string_view::npos) return {};
  const std::vector<std::string> words = Words(line);
  if (words.size() < 4 || !Is_whole_number(words[0])) return {};
  return Pass{std::atoi(words[0].c_str()), Number(words[words.size() - 2]), Number(words.back())};
}

bool Reports_an_error(std::string_view line) {
  return std::any_of(std::begin(ERROR_MARKS), std::end(ERROR_MARKS), [&](std::string_view mark) {
    return line.find(mark) != std::string_view::npos;
  });
}

// What the reading has seen so far.
struct Reading {
  RunRecord record;
  double average_allowed = 0, largest_allowed = 0;
  int last_heading = 0;           // the year index of the last year heading
  std::optional<Pass> last_pass;  // of the year under the last heading
  bool next_year_begun = false;   // the last heading's year has been closed
  bool ended = false, influence_end = false;
  std::string last_line;

  void Parameter_line(std::string_view line) {
    if (auto value = Parameter(line, "list of cover types")) {
      for (const std::string& word : Words(*value))
        record.cover_codes.push_back(std::atoi(word.c_str()));
    } else if (auto value = Parameter(line, "start")) {  // "start: 2000 end: 2015"
      const std::vector<std::string> words = Words(*value);
      record.start_year = words.empty() ? 0 : std::atoi(words[0].c_str());
      record.end_year = words.size() < 3 ? 0 : std::atoi(words[2].c_str());
    } else if (auto value = Parameter(line, "neighborhood functions")) {
      record.neighbourhood = *value == "on";
    } else if (auto value = Parameter(line, "maximum average difference in demand allowed")) {
      average_allowed = Number(*value);
    } else if (auto value = Parameter(line, "maximum individual difference in demand allowed")) {
      largest_allowed = Number(*value);
    }
  }

  void Line(std::string_view line) {
    if (!Trimmed(line).empty()) last_line = std::string(Trimmed(line));
    if (line.find("simulation for year") != std::string_view::npos) {
      const std::vector<std::string> words = Words(line.substr(line.find("year") + 4));
      if (last_heading > 0) record.years_written.push_back(last_heading);
      last_heading = words.empty() ? last_heading + 1 : std::atoi(words[0].c_str());
      last_pass.reset();
      next_year_begun = false;
    } else if (line.starts_with("-- End of simulation")) {
      ended = true;
    } else if (Trimmed(line) == "influence calculations made") {
      influence_end = true;
    } else if (last_heading == 0) {
      Parameter_line(line);
    } else if (line.starts_with("fraction occupied")) {
      // The next year reads the map that closed this one.
      next_year_begun = true;
    } else if (const std::optional<Pass> pass = Read_pass(line)) {
      last_pass = pass;
    }
  }

  bool Last_pass_met_tolerances() const {
    return last_pass && last_pass->number < LAST_PASS && last_pass->largest <= largest_allowed &&
           last_pass->average <= average_allowed;
  }

  std::string Year_of_run(int index) const {
    return "year " + std::to_string(index) + " of " +
           std::to_string(record.end_year - record.start_year);
  }

  // The year under the last heading counts when the run went past it: the
  // next year began, the run ended normally, or a stop came between years
  // (its last pass met the tolerances, so its maps were written). A stop
  // that comes in the very pass that meets them reads the same way.
  void Close() {
    const bool stopped = last_line == STOP_LINE;
    const bool allocated = !influence_end && !(last_pass && last_pass->number == PROBABILITY_PASS);
    if (last_heading > 0 && allocated &&
        (next_year_begun || ended || (stopped && Last_pass_met_tolerances())))
      record.years_written.push_back(last_heading);
    if (!allocated) record.years_written.clear();
    Set_outcome(stopped, allocated);
  }

  void Set_outcome(bool stopped, bool allocated) {
    if (influence_end) {
      record.outcome = RunOutcome::influence_maps;
      record.reason = "neighbourhood influence maps only: no allocation";
    } else if (ended) {
      record.outcome = allocated ? RunOutcome::completed : RunOutcome::probability_maps;
      if (!allocated) record.reason = "probability maps only: no allocation";
    } else if (stopped && last_pass && last_pass->number == LAST_PASS) {
      record.outcome = RunOutcome::no_solution;
      record.reason = "no solution within " + std::to_string(LAST_PASS) + " passes in " +
                      Year_of_run(last_heading);
    } else if (stopped) {
      record.outcome = RunOutcome::stopped;
      record.reason = "stopped in " + Year_of_run(record.Last_year_written() + 1);
    } else if (Reports_an_error(last_line)) {
      record.outcome = RunOutcome::failed;
      record.reason = Reason_of(last_line);
    } else {
      record.outcome = RunOutcome::unfinished;
      record.reason = "the log has no end: the run is still under way or was killed";
    }
  }
};

// "cov_all.N", "age.N", "prob1_C.N", "infl_C.N": the kind, C and N.
struct MapName {
  std::string_view kind;
  int code = 0, index = 0;
};

std::optional<MapName> Parse_map_name(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || !Is_whole_number(name.substr(dot + 1))) return {};
  MapName map{name.substr(0, dot), 0, std::atoi(std::string(name.substr(dot + 1)).c_str())};
  if (map.kind == "cov_all" || map.kind == "age") return map;
  for (const std::string_view kind : {"prob1_", "infl_"}) {
    const std::string_view code = map.kind.substr(std::min(kind.size(), map.kind.size()));
    if (map.kind.starts_with(kind) && Is_whole_number(code)) {
      map.kind = kind;
      map.code = std::atoi(std::string(code).c_str());
      return map;
    }
  }
  return {};
}

}  // namespace

bool RunRecord::Holds_map(std::string_view name) const {
  const std::optional<MapName> map = Parse_map_name(name);
  if (!map) return false;
  auto written = [&](int index) {
    return std::find(years_written.begin(), years_written.end(), index) != years_written.end();
  };
  auto listed = [&](int code) {
    return std::find(cover_codes.begin(), cover_codes.end(), code) != cover_codes.end();
  };
  if (map->kind == "cov_all" || map->kind == "age") return map->index == 0 || written(map->index);
  if (map->kind == "prob1_")
    return outcome == RunOutcome::probability_maps && map->index == 1 && listed(map->code);
  // A year's influence maps carry the index of the map they were computed
  // from, one below the year's.
  if (outcome == RunOutcome::influence_maps) return map->index == 0 && listed(map->code);
  return neighbourhood && written(map->index + 1) && listed(map->code);
}

RunRecord Parse_run_record(std::string_view log_text) {
  Reading reading;
  while (!log_text.empty()) {
    const std::size_t end = log_text.find('\n');
    reading.Line(log_text.substr(0, end));
    log_text.remove_prefix(end == std::string_view::npos ? log_text.size() : end + 1);
  }
  reading.Close();
  return reading.record;
}

std::optional<RunRecord> Read_run_record(const std::string& directory, std::string& error) {
  const std::string path = directory.empty() ? "log.fil" : directory + "/log.fil";
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return Parse_run_record(text.str());
}

std::string Earlier_runs_map_note(const RunRecord& record, std::string_view name) {
  if (!Parse_map_name(name) || record.Holds_map(name)) return {};
  return std::string(name) + " is not a map of the run that log.fil records (" +
         Describe_outcome(record) + "): it is left from an earlier run";
}

std::string Describe_outcome(const RunRecord& record) {
  switch (record.outcome) {
    case RunOutcome::completed:
      return "the run completed";
    case RunOutcome::probability_maps:
    case RunOutcome::influence_maps:
      return record.reason;
    case RunOutcome::stopped:
      return "the run " + record.reason;
    case RunOutcome::no_solution:
    case RunOutcome::failed:
      return "the run failed: " + record.reason;
    case RunOutcome::unfinished:
      return "the run did not complete: " + record.reason;
  }
  return {};
}

}  // namespace tervano
