// The fast solver on the golden cases: it converges wherever the classic
// solver does, in fewer passes in all; its log keeps one iteration line per
// pass and closes each year with the variables of the year's last pass,
// which, redone as one pass, give the year's map; and every thread count
// writes the same bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "engine/engine.h"
#include "input/input.h"
#include "log_text.h"
#include "output/output.h"
#include "run/run.h"
#include "state/state.h"
#include "test_dir.h"

namespace fs = std::filesystem;

namespace tervano::testing {
namespace {

// The golden cases whose runs converge in every year.
struct ConvergingCase {
  const char* name;
  const char* input;  // relative to the case folder
  bool large;
};
constexpr ConvergingCase CONVERGING[] = {
    {"normal", "input", false},
    {"neighbourhood_local_addition", "input", false},
    {"random_history_absolute", "input", false},
    {"two_regions_apart", "input", true},
    {"two_regions_one_set", "input", true},
    {"olinda", "../../../examples/olinda", false},
};

fs::path Input_of(const ConvergingCase& c) { return fs::path(TERVANO_CASES) / c.name / c.input; }

void Copy_folder(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from))
    fs::copy_file(entry.path(), to / entry.path().filename(), fs::copy_options::overwrite_existing);
}

// Counts the passes of the years that met the demand.
class PassCount : public RunEvents {
 public:
  void Year_solved(const YearReport& year) override { passes.push_back(year.passes); }
  std::vector<int> passes;
};

RunRequest Request_for(const ConvergingCase& c, const fs::path& study, Solver solver) {
  RunRequest request;
  request.demand_file = "demand.in1";
  request.region_file = "region.fil";
  request.study_folder = study.string();
  request.unattended = true;
  request.large = c.large;
  request.solver = solver;
  return request;
}

int Batch(const fs::path& dir, const ConvergingCase& c, std::vector<std::string> options) {
  ProgramCall call{TERVANO_BATCH, {"-C", dir.string(), "--solver", "fast"}};
  if (c.large) options.push_back("--large");
  call.arguments.insert(call.arguments.end(), options.begin(), options.end());
  call.arguments.insert(call.arguments.end(), {"demand.in1", "region.fil"});
  return Run_program(call, 600).status;
}

// The log of a year: its iteration lines' numbers and its last-pass line.
struct YearLog {
  std::vector<int> pass_numbers;
  std::string last_line;  // the line after the year's last iteration line
};

std::vector<YearLog> Years_of_log(const std::string& log) {
  std::vector<YearLog> years;
  std::istringstream in(log);
  std::string line;
  const std::regex iteration_line(R"(^(\d+) +-?[0-9.]+  - .*)");
  std::smatch match;
  while (std::getline(in, line)) {
    if (line.find("simulation for year") != std::string::npos) years.emplace_back();
    if (years.empty()) continue;
    if (line.rfind(" iteration variables of pass ", 0) == 0) {
      years.back().last_line = line;
    } else if (years.back().last_line.empty() && std::regex_match(line, match, iteration_line)) {
      years.back().pass_numbers.push_back(std::stoi(match[1]));
    }
  }
  return years;
}

// The variables of the last-pass line, type by type and the sets within
// each, read as the run would read reals; the pass number in pass.
std::vector<std::vector<float>> Variables_of(const std::string& line, int& pass) {
  std::istringstream words(line.substr(line.find("pass ") + 5));
  std::string word;
  words >> word;
  pass = std::stoi(word);  // "N:"
  std::vector<std::vector<float>> types(1);
  while (words >> word) {
    if (word == "-") {
      types.emplace_back();
    } else {
      types.back().push_back(std::strtof(word.c_str(), nullptr));
    }
  }
  types.pop_back();  // after the last " -"
  return types;
}

using FastSolver = TempDirTest;

TEST_F(FastSolver, ConvergesWhereTheClassicDoesInFewerPassesInAll) {
  long classic_passes = 0, fast_passes = 0;
  for (const ConvergingCase& c : CONVERGING) {
    for (const Solver solver : {Solver::classic, Solver::fast}) {
      const fs::path study = dir_ / c.name / (solver == Solver::fast ? "fast" : "classic");
      Copy_folder(Input_of(c), study);
      PassCount count;
      ASSERT_EQ(Execute_run(Request_for(c, study, solver), count).status, 0) << c.name;
      long& total = solver == Solver::fast ? fast_passes : classic_passes;
      for (const int passes : count.passes) total += passes;
      EXPECT_TRUE(fs::exists(study / "cov_all.3")) << c.name;
    }
  }
  EXPECT_LT(fast_passes, classic_passes);
}

// One iteration line per pass, numbered from 1, then the last-pass line
// naming the last of them (quiet logs have neither).
TEST_F(FastSolver, LogKeepsItsIterationLinesAndClosesEachYearWithItsLastPass) {
  for (const ConvergingCase& c : {CONVERGING[0], CONVERGING[3]}) {
    const fs::path study = dir_ / c.name;
    Copy_folder(Input_of(c), study);
    ASSERT_EQ(Batch(study, c, {}), 0) << c.name;
    const std::vector<YearLog> years = Years_of_log(Read_file(study / "log.fil"));
    ASSERT_EQ(years.size(), 3u) << c.name;
    for (const YearLog& year : years) {
      ASSERT_FALSE(year.pass_numbers.empty()) << c.name;
      for (std::size_t i = 0; i < year.pass_numbers.size(); ++i)
        EXPECT_EQ(year.pass_numbers[i], static_cast<int>(i + 1)) << c.name;
      int pass = 0;
      const auto variables = Variables_of(year.last_line, pass);
      EXPECT_EQ(pass, year.pass_numbers.back()) << c.name;
      ASSERT_EQ(variables.size(), 3u) << year.last_line;
      for (const auto& sets : variables) EXPECT_EQ(sets.size(), c.large ? 2u : 1u) << c.name;
    }
  }
}

// Each year redone from its inputs as the run reads them, with one pass of
// the logged variables: the same land-cover and age maps, byte for byte.
void Redo_last_passes(const ConvergingCase& c, const fs::path& fast, const fs::path& redo) {
  Copy_folder(Input_of(c), redo);
  fs::current_path(redo);
  const std::vector<YearLog> years = Years_of_log(Read_file(fast / "log.fil"));
  RunContext run;
  ModelState& state = run.state;
  state.demand_file_name = "demand.in1";
  state.region_file_name = "region.fil";
  state.large = c.large;
  ASSERT_TRUE(run.log.Open("log.fil", "."));
  Prepare_run(run);
  for (state.year = 1; state.year <= state.end_year - state.start_year; ++state.year) {
    ASSERT_LT(static_cast<std::size_t>(state.year - 1), years.size()) << c.name;
    int pass = 0;
    const auto variables = Variables_of(years[state.year - 1].last_line, pass);
    ASSERT_EQ(static_cast<int>(variables.size()), state.n_cover) << c.name;
    Read_year_inputs(run);
    Reset_iteration(state);
    Calc_prob(state);
    for (int k = 0; k < state.n_cover; ++k)
      for (int r = 0; r < Iteration_sets(state); ++r)
        state.iter[r][state.cover_codes[k]] = variables[k].at(r);
    state.iteration = 1;
    Allocate(state, run.log);
    Advance_ages(state);
    Write_maps(run);
    for (const std::string name : {"cov_all.", "age."}) {
      const std::string file = name + std::to_string(state.year);
      EXPECT_EQ(Read_file(redo / file), Read_file(fast / file)) << c.name << ": " << file;
    }
  }
  Free_mat(state);
}

TEST_F(FastSolver, LastPassLineRedoneGivesEachYearsMaps) {
  for (const ConvergingCase& c : CONVERGING) {
    const fs::path fast = dir_ / c.name / "fast";
    Copy_folder(Input_of(c), fast);
    ASSERT_EQ(Batch(fast, c, {}), 0) << c.name;
    Redo_last_passes(c, fast, dir_ / c.name / "redo");
    fs::current_path(dir_);
  }
}

TEST_F(FastSolver, EveryThreadCountWritesTheSameBytes) {
  for (const ConvergingCase& c : {CONVERGING[3], CONVERGING[5]}) {
    for (const char* threads : {"1", "4"}) {
      const fs::path study = dir_ / c.name / threads;
      Copy_folder(Input_of(c), study);
      ASSERT_EQ(Batch(study, c, {"--threads", threads}), 0) << c.name;
    }
    for (const auto& entry : fs::directory_iterator(dir_ / c.name / "1")) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(Mask_times(Read_file(entry.path())) ==
                  Mask_times(Read_file(dir_ / c.name / "4" / name)))
          << c.name << ": " << name;
    }
  }
}

}  // namespace
}  // namespace tervano::testing
