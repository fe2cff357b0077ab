// Whole runs on small study areas, compared with reviewed outputs.
//
// Every case is a folder tests/cases/<name>/ with input/ (the run directory
// as the user prepares it), expected/ (every file the run writes or leaves
// behind, log.fil with its time stamps masked) and case.txt, which says how
// the run is made:
//   input PATH                the run directory to copy, relative to the case
//                             folder (default: input)
//   args DEMAND REGION        the two arguments (as the batch program gets)
//   options OPTION...         more options of the batch program
//   status N                  the expected exit status
//   stop entry | year_start Y | after_pass Y P
//                             a stop asked for at that point (the run is
//                             made in this process)
// A run is made in a fresh copy of input/; a difference is reported file by
// file and line by line. TERVANO_UPDATE_GOLDEN=1 rewrites expected/ instead,
// to be reviewed in the diff.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "log_text.h"
#include "run/run.h"
#include "state/state.h"
#include "test_dir.h"

namespace fs = std::filesystem;

namespace tervano::testing {
namespace {

struct CaseSettings {
  std::string input = "input";
  std::vector<std::string> args;
  std::vector<std::string> options;
  int status = 0;
  std::vector<std::string> stop;  // empty: run through the batch program
};

CaseSettings Read_case(const fs::path& file) {
  CaseSettings settings;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key, word;
    words >> key;
    std::vector<std::string> rest;
    while (words >> word) rest.push_back(word);
    if (key == "input") settings.input = rest.at(0);
    if (key == "args") settings.args = rest;
    if (key == "options") settings.options = rest;
    if (key == "status") settings.status = std::stoi(rest.at(0));
    if (key == "stop") settings.stop = rest;
  }
  return settings;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Every difference between the expected folder and the run folder.
std::vector<std::string> Compare(const fs::path& expected, const fs::path& run,
                                 const std::set<std::string>& inputs) {
  std::vector<std::string> problems;
  std::set<std::string> expected_names, produced_names;
  for (const auto& entry : fs::directory_iterator(expected))
    expected_names.insert(entry.path().filename().string());
  for (const auto& entry : fs::directory_iterator(run)) {
    const std::string name = entry.path().filename().string();
    // Inputs that the run left as they were are not outputs.
    if (inputs.count(name) &&
        Read_file(entry.path()) == Read_file(run / ".." / "input-copy" / name))
      continue;
    produced_names.insert(name);
  }
  for (const auto& name : expected_names)
    if (!produced_names.count(name)) problems.push_back(name + ": expected, not written");
  for (const auto& name : produced_names)
    if (!expected_names.count(name)) problems.push_back(name + ": written, not expected");
  for (const auto& name : expected_names) {
    if (!produced_names.count(name)) continue;
    std::string want = Read_file(expected / name), got = Read_file(run / name);
    if (name == "log.fil") got = Mask_times(got);
    if (want == got) continue;
    const auto want_lines = Lines(want), got_lines = Lines(got);
    const std::size_t n = std::max(want_lines.size(), got_lines.size());
    int reported = 0;
    for (std::size_t i = 0; i < n && reported < 20; ++i) {
      const std::string w = i < want_lines.size() ? want_lines[i] : "<end of file>";
      const std::string g = i < got_lines.size() ? got_lines[i] : "<end of file>";
      if (w == g) continue;
      problems.push_back(name + ":" + std::to_string(i + 1) + ": expected \"" + w + "\", found \"" +
                         g + "\"");
      ++reported;
    }
    if (reported == 0) problems.push_back(name + ": differs in its line ends or bytes");
  }
  return problems;
}

// The files of a folder by name, the times of its log masked.
std::map<std::string, std::string> Folder_files(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    files[name] = name == "log.fil" ? Mask_times(Read_file(entry.path())) : Read_file(entry.path());
  }
  return files;
}

// Both folders hold the same files with the same bytes (the log's times
// aside); each difference is named.
void Expect_same_files(const fs::path& expected, const fs::path& found) {
  const auto want = Folder_files(expected), got = Folder_files(found);
  for (const auto& [name, text] : want) {
    const auto other = got.find(name);
    if (other == got.end())
      ADD_FAILURE() << found << ": " << name << " missing";
    else if (other->second != text)
      ADD_FAILURE() << found << ": " << name << " differs from " << expected;
  }
  for (const auto& [name, text] : got)
    if (!want.count(name)) ADD_FAILURE() << found << ": " << name << " not expected";
}

void Copy_folder(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from))
    fs::copy_file(entry.path(), to / entry.path().filename(), fs::copy_options::overwrite_existing);
}

int Run_batch(const CaseSettings& settings, const fs::path& dir) {
  ProgramCall call{TERVANO_BATCH, {"-C", dir.string()}};
  call.arguments.insert(call.arguments.end(), settings.options.begin(), settings.options.end());
  call.arguments.insert(call.arguments.end(), settings.args.begin(), settings.args.end());
  return Run_program(call, 600).status;
}

// Run events that ask for a stop at the point the case names: at the
// start of a year, or after a pass of a year.
class StoppingEvents : public RunEvents {
 public:
  explicit StoppingEvents(std::vector<std::string> stop) : stop_(std::move(stop)) {}
  void Stop(Run& run) { run_ = &run; }
  bool Stops_at(const char* point) const { return !stop_.empty() && stop_[0] == point; }
  void Year_started(const YearStart& year) override {
    if (Stops_at("year_start") && year.year == std::stoi(stop_.at(1))) run_->Request_stop();
  }
  void Pass_done(const PassReport& pass) override {
    if (Stops_at("after_pass") && pass.year == std::stoi(stop_.at(1)) &&
        pass.pass == std::stoi(stop_.at(2)))
      run_->Request_stop();
  }

 private:
  std::vector<std::string> stop_;
  Run* run_ = nullptr;
};

int Run_in_process(const CaseSettings& settings, const fs::path& dir) {
  const fs::path previous = fs::current_path();
  fs::current_path(dir);
  StoppingEvents events(settings.stop);
  RunRequest request;
  request.demand_file = settings.args.at(0);
  request.region_file = settings.args.at(1);
  request.unattended = true;
  Run run(request, events);
  events.Stop(run);
  // A stop asked for at the entry, before the run begins.
  if (events.Stops_at("entry")) run.Request_stop();
  const int status = run.Execute().status;
  fs::current_path(previous);
  return status;
}

class GoldenRun : public TempDirTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(GoldenRun, MatchesReviewedOutputs) {
  const fs::path case_dir = fs::path(TERVANO_CASES) / GetParam();
  const CaseSettings settings = Read_case(case_dir / "case.txt");
  const fs::path input = case_dir / settings.input;
  Copy_folder(input, dir_ / "input-copy");
  Copy_folder(input, dir_ / "run");
  std::set<std::string> inputs;
  for (const auto& entry : fs::directory_iterator(input))
    inputs.insert(entry.path().filename().string());

  const int status = settings.stop.empty() ? Run_batch(settings, dir_ / "run")
                                           : Run_in_process(settings, dir_ / "run");
  EXPECT_EQ(status, settings.status);

  const fs::path expected = case_dir / "expected";
  if (std::getenv("TERVANO_UPDATE_GOLDEN") != nullptr) {
    fs::remove_all(expected);
    fs::create_directories(expected);
    for (const auto& entry : fs::directory_iterator(dir_ / "run")) {
      const std::string name = entry.path().filename().string();
      if (inputs.count(name) && Read_file(entry.path()) == Read_file(dir_ / "input-copy" / name))
        continue;
      std::string text = Read_file(entry.path());
      if (name == "log.fil") text = Mask_times(text);
      std::ofstream(expected / name, std::ios::binary) << text;
    }
    GTEST_SKIP() << "expected outputs rewritten";
  }
  ASSERT_TRUE(fs::exists(expected)) << "no expected outputs for " << GetParam();
  for (const auto& problem : Compare(expected, dir_ / "run", inputs)) ADD_FAILURE() << problem;
}

std::vector<std::string> Case_names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(TERVANO_CASES))
    if (fs::exists(entry.path() / "case.txt")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenRun, ::testing::ValuesIn(Case_names()),
                         [](const auto& info) { return info.param; });

// Runs made one after another in one process write what separate processes
// write: nothing of a run (its random draws, its record) carries over into
// the next.
using RunsInOneProcess = TempDirTest;

TEST_F(RunsInOneProcess, EachStartsAfresh) {
  for (const std::string name : {"random_history_absolute", "olinda"}) {
    const fs::path case_dir = fs::path(TERVANO_CASES) / name;
    const CaseSettings settings = Read_case(case_dir / "case.txt");
    for (const char* run : {"first", "second"}) {
      Copy_folder(case_dir / settings.input, dir_ / name / run);
      ASSERT_EQ(Run_in_process(settings, dir_ / name / run), settings.status) << name;
    }
    Copy_folder(case_dir / settings.input, dir_ / name / "process");
    ASSERT_EQ(Run_batch(settings, dir_ / name / "process"), settings.status) << name;
    for (const char* run : {"first", "second"})
      Expect_same_files(dir_ / name / "process", dir_ / name / run);
  }
}

// A run stopped at the start of year Y must leave what the same run made
// uninterrupted had written before year Y: the same maps of the years
// before, the same log up to that point followed by the no-solution text,
// and the changing factors of year Y - 1 in place. This checks the reviewed
// outputs of the cases stopped so against a whole run of their inputs.
using StopAtYearStart = TempDirTest;

TEST_F(StopAtYearStart, LeavesWhatTheWholeRunHadWrittenBeforeThatYear) {
  const std::string no_solution = "\nERROR: no solution; program terminated";
  for (const std::string name : {"stop_year_start", "stop_between_years"}) {
    const fs::path case_dir = fs::path(TERVANO_CASES) / name;
    CaseSettings settings = Read_case(case_dir / "case.txt");
    ASSERT_EQ(settings.stop.at(0), "year_start") << name;
    const int year = std::stoi(settings.stop.at(1));
    const fs::path input = case_dir / settings.input, whole = dir_ / name;
    Copy_folder(input, whole);
    settings.stop.clear();
    ASSERT_EQ(Run_batch(settings, whole), 0) << name;
    const std::string whole_log = Mask_times(Read_file(whole / "log.fil"));

    for (const auto& entry : fs::directory_iterator(case_dir / "expected")) {
      const std::string file = entry.path().filename().string();
      const std::string text = Read_file(entry.path());
      std::smatch number;
      if (file == "log.fil") {
        ASSERT_TRUE(text.ends_with(no_solution)) << name;
        EXPECT_TRUE(whole_log.starts_with(text.substr(0, text.size() - no_solution.size())))
            << name << ": the log is not the whole run's up to the stop";
      } else if (std::regex_match(file, number, std::regex("(cov_all|age)\\.(\\d+)"))) {
        EXPECT_LT(std::stoi(number[2]), year) << name << ": " << file;
        EXPECT_EQ(text, Read_file(whole / file)) << name << ": " << file;
      } else if (std::regex_match(file, number, std::regex("sc1gr(\\d+)\\.fil"))) {
        EXPECT_EQ(text,
                  Read_file(input / ("sc1gr" + number[1].str() + "." + std::to_string(year - 1))))
            << name << ": " << file;
      }
    }
  }
}

}  // namespace
}  // namespace tervano::testing
