/*
 * Turns the text of a run's log into a Run_log in one walk over its lines. Until the first year
 * line, "name: value" lines fill the parameters; each year line then opens a Year_record, to which
 * the demand and iteration lines after it are added. The order counts, because the cover type
 * count, the region count and the region switch from the parameters size the demand table and
 * decide how many tokens an iteration line must have. Totals_of reduces one such record to sums by
 * type.
 */
#include "run_log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tervano {

namespace {

// rfind from position 0 can match only at the start, so the rest of the line is not searched.
bool Starts_with(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  // Without this return a blank text would hand npos to substr, which throws.
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::vector<std::string> Tokens(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> tokens;
  for (std::string token; in >> token;) tokens.push_back(token);
  return tokens;
}

// Digits only: "12" passes, while "-", "-1" and "1.5" do not.
bool Is_integer(const std::string& token) {
  if (token.empty()) return false;
  for (char c : token)
    if (c < '0' || c > '9') return false;
  return true;
}

// "name: value" lines of the parameter echo, before the first year.
void Read_parameter(const std::string& line, Run_log& log) {
  // Only the first colon splits, so a value may hold colons itself: "demand file used: C:/a" gives
  // "C:/a".
  const size_t colon = line.find(':');
  if (colon == std::string::npos) return;
  const std::string name = Trimmed(line.substr(0, colon));
  const std::string value = Trimmed(line.substr(colon + 1));
  if (name.empty() || Starts_with(name, "--")) return;
  // Stored before the name is looked at, so names without a field of their own are kept too.
  log.parameters.emplace_back(name, value);
  std::istringstream in(value);
  if (name == "demand file used") log.demand_file = value;
  if (name == "region file used") log.region_file = value;
  if (name == "number of cover types") in >> log.n_cover;
  if (name == "number of regions") in >> log.n_regions;
  // For "100, 200" the first number ends at the comma, the char takes the comma, and 200 is left
  // for the columns.
  if (name == "grid specification (rows, columns)") {
    char comma = 0;
    in >> log.nrows >> comma >> log.ncols;
  }
  if (name == "cellsize") in >> log.cellsize;
  if (name == "xll and yll coordinates") {
    char comma = 0;
    in >> log.xll >> comma >> log.yll;
  }
  if (name == "list of cover types")
    for (int code; in >> code;) log.cover_codes.push_back(code);
  if (name == "iteration mode") log.percentage_deviations = value == "percentage";
  if (name == "start") {
    // "start: 2000 end: 2015"
    std::string end_label;
    in >> log.start_year >> end_label >> log.end_year;
  }
  if (name == "maximum average difference in demand allowed") in >> log.average_allowed;
  if (name == "maximum individual difference in demand allowed") in >> log.largest_allowed;
  if (name == "output switch") in >> log.output_switch;
  if (name == "region specific regression switch") in >> log.region_switch;
  if (name == "gridsize") in >> log.gridsize;
}

// "1      146.6  -     4647.2  - ... -  0.500    - ... -  54.09 21.64": the
// pass number, per type the area of each set and "-", per type the
// iteration variable of each set and "-", the largest and the average
// deviation.
std::optional<Pass_record> Read_pass(const std::vector<std::string>& tokens, const Run_log& log) {
  const int sets = log.Sets();
  // With 2 types and 1 set this is 1 + 2 * 2 * 2 + 2 = 11 tokens. The exact match lets the reads
  // below index without checks of their own.
  const size_t expected = 1 + 2 * static_cast<size_t>(log.n_cover) * (sets + 1) + 2;
  if (log.n_cover < 1 || tokens.size() != expected || !Is_integer(tokens[0])) return std::nullopt;
  Pass_record pass;
  pass.pass = std::stoi(tokens[0]);
  pass.allocated.assign(sets, std::vector<double>(log.n_cover, 0.0));
  size_t at = 1;
  try {
    for (int k = 0; k < log.n_cover; ++k) {
      // The log runs through the sets within a type, while the record is indexed by set first.
      for (int r = 0; r < sets; ++r) pass.allocated[r][k] = std::stod(tokens[at++]);
      if (tokens[at++] != "-") return std::nullopt;
    }
    for (int k = 0; k < log.n_cover; ++k) {
      // The iteration variables are stepped over unread; just the "-" after them is checked.
      at += sets;
      if (tokens[at++] != "-") return std::nullopt;
    }
    pass.largest_deviation = std::stod(tokens[at++]);
    pass.average_deviation = std::stod(tokens[at++]);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return pass;
}

}  // namespace

Run_log Parse_run_log(const std::string& text) {
  Run_log log;
  std::istringstream in(text);
  Year_record* year = nullptr;
  int cover_type = -1;
  for (std::string line; std::getline(in, line);) {
    // A line still being written (no line end yet) is read once complete.
    if (in.eof() && !text.empty() && text.back() != '\n') break;
    if (line.find("simulation for year") != std::string::npos) {
      Year_record record;
      std::istringstream words(line.substr(line.find("year") + 4));
      words >> record.index;
      log.years.push_back(record);
      // push_back can move the records, so the pointer is taken anew after each one.
      year = &log.years.back();
      // Sized from the parameters read so far, which is why they have to come before the first
      // year; demand lines outside these bounds are dropped.
      year->demand.assign(log.region_switch == 1 ? log.n_regions : 1,
                          std::vector<double>(log.n_cover, 0.0));
      // Demand lines ahead of the year's first cover type line are dropped rather than booked on
      // the previous year's last type.
      cover_type = -1;
      continue;
    }
    if (Starts_with(line, "-- End of simulation")) {
      log.finished = true;
      continue;
    }
    // Does not consume the line: the branches below still read it.
    if (log.error_line.empty() &&
        (line.find("ERROR") != std::string::npos || line.find("INVALID") != std::string::npos ||
         line.find("not found") != std::string::npos || line.find("no file:") != std::string::npos))
      log.error_line = Trimmed(line);
    if (year == nullptr) {
      if (Starts_with(line, "fraction occupied")) continue;
      Read_parameter(line, log);
      continue;
    }
    if (Starts_with(line, " cover type:")) {
      cover_type = std::atoi(line.c_str() + std::strlen(" cover type:"));
      continue;
    }
    // The line names the region but not the type, which comes from the last cover type line.
    if (Starts_with(line, " demand direction for region")) {
      int region = 0, direction = 0;
      double demand = 0;
      if (std::sscanf(line.c_str(), " demand direction for region %d is %d; demand: %lf", &region,
                      &direction, &demand) == 3 &&
          region >= 0 && region < static_cast<int>(year->demand.size()) && cover_type >= 0 &&
          cover_type < log.n_cover)
        year->demand[region][cover_type] = demand;
      continue;
    }
    const std::vector<std::string> tokens = Tokens(line);
    if (tokens.empty() || !Is_integer(tokens[0])) continue;
    if (std::optional<Pass_record> pass = Read_pass(tokens, log)) year->passes.push_back(*pass);
  }
  return log;
}

Year_totals Totals_of(const Year_record& year, int n_cover) {
  Year_totals totals;
  totals.index = year.index;
  totals.demand.assign(n_cover, 0.0);
  totals.allocated.assign(n_cover, 0.0);
  for (const std::vector<double>& region : year.demand)
    for (int k = 0; k < n_cover && k < static_cast<int>(region.size()); ++k)
      totals.demand[k] += region[k];
  if (year.passes.empty()) return totals;
  const Pass_record& last = year.passes.back();
  for (const std::vector<double>& set : last.allocated)
    for (int k = 0; k < n_cover && k < static_cast<int>(set.size()); ++k)
      totals.allocated[k] += set[k];
  // The logged number of the last pass, not the count of records.
  totals.passes = last.pass;
  totals.largest_deviation = last.largest_deviation;
  totals.average_deviation = last.average_deviation;
  totals.has_passes = true;
  return totals;
}

std::optional<Run_log> Read_run_log(const std::string& path, std::string& error) {
  // Binary mode leaves any "\r" in the text; Trimmed and Tokens drop it.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return Parse_run_log(text.str());
}

}  // namespace tervano
