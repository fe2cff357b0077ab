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
#include <latch>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "batch_case.h"
#include "child_process.h"
#include "folder_files.h"
#include "log_text.h"
#include "run/run.h"
#include "state/state.h"
#include "test_dir.h"

namespace fs = std::filesystem;

namespace tervano::testing {
namespace {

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

// The case run by the batch program in dir, writing into output when one
// is given (relative to dir).
int Run_batch(const BatchCase& settings, const fs::path& dir, const fs::path& output = {}) {
  ProgramCall call{TERVANO_BATCH, {"-C", dir.string()}};
  if (!output.empty()) call.arguments.insert(call.arguments.end(), {"--out", output.string()});
  call.arguments.insert(call.arguments.end(), settings.options.begin(), settings.options.end());
  call.arguments.insert(call.arguments.end(), settings.files.begin(), settings.files.end());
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

// The request of the batch program for the case, on as many threads as
// the machine has cores (the default of a run).
RunRequest Request_of(const BatchCase& settings, const fs::path& study,
                      const fs::path& output = {}) {
  RunRequest request = Request_of_case(settings, study, output);
  request.threads = 0;
  return request;
}

// The case run in this process, without changing the current directory.
int Run_in_process(const BatchCase& settings, const fs::path& study, const fs::path& output = {}) {
  StoppingEvents events(settings.stop);
  Run run(Request_of(settings, study, output), events);
  events.Stop(run);
  // A stop asked for at the entry, before the run begins.
  if (events.Stops_at("entry")) run.Request_stop();
  return run.Execute().status;
}

class GoldenRun : public TempDirTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(GoldenRun, MatchesReviewedOutputs) {
  const fs::path case_dir = fs::path(TERVANO_CASES) / GetParam();
  const BatchCase settings = Read_case(case_dir / "case.txt");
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

// The case run as the golden run makes it, writing into output when one
// is given (relative to the study folder, as the batch program takes it).
int Run_case(const BatchCase& settings, const fs::path& study, const fs::path& output = {}) {
  if (settings.stop.empty()) return Run_batch(settings, study, output);
  return Run_in_process(settings, study, output.empty() ? output : study / output);
}

// With an output folder the run leaves its study folder byte for byte as it
// was and writes there exactly what it writes in place: the outputs and
// the inputs it replaces (the standing copies of the changing factors). An
// output folder that is the study folder, however named, is a run in place.
TEST_P(GoldenRun, WritesTheSameFilesIntoAnOutputFolder) {
  const fs::path case_dir = fs::path(TERVANO_CASES) / GetParam();
  const BatchCase settings = Read_case(case_dir / "case.txt");
  const fs::path input = case_dir / settings.input;
  for (const char* folder : {"in-place", "study", "same"}) Copy_folder(input, dir_ / folder);
  ASSERT_EQ(Run_case(settings, dir_ / "in-place"), settings.status);
  // A relative output folder is taken from the study folder; it is made.
  EXPECT_EQ(Run_case(settings, dir_ / "study", "../out"), settings.status);
  EXPECT_EQ(Run_case(settings, dir_ / "same", fs::absolute(dir_ / "same")), settings.status);

  Expect_same_files(input, dir_ / "study");
  Expect_same_files(dir_ / "in-place", dir_ / "same");
  const auto inputs = Folder_files(input), in_place = Folder_files(dir_ / "in-place"),
             out = Folder_files(dir_ / "out");
  for (const auto& [name, text] : in_place) {
    const auto input_file = inputs.find(name);
    const bool unchanged_input = input_file != inputs.end() && input_file->second == text;
    const auto written = out.find(name);
    if (written == out.end())
      EXPECT_TRUE(unchanged_input) << name << " not written into the output folder";
    else
      EXPECT_TRUE(written->second == text) << name << " differs from the in-place run's";
  }
  for (const auto& [name, text] : out)
    EXPECT_TRUE(in_place.count(name)) << name << " written only into the output folder";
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
    const BatchCase settings = Read_case(case_dir / "case.txt");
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

// Events that hold a run at its start until the other run has started too,
// so that the two runs go on at the same time.
class MeetingEvents : public StoppingEvents {
 public:
  MeetingEvents(std::vector<std::string> stop, std::latch& both_started)
      : StoppingEvents(std::move(stop)), both_started_(both_started) {}
  void Run_started(const RunStart&) override { both_started_.arrive_and_wait(); }

 private:
  std::latch& both_started_;
};

// Two different study areas run at once in two threads of this process
// write what each writes in a process of its own; a stop asked of one run
// (after a pass of its first year) leaves the other to its end.
TEST_F(RunsInOneProcess, TwoAtOnceWriteWhatSeparateProcessesWrite) {
  const std::string names[2] = {"olinda", "two_regions_apart"};
  for (const bool stop_the_first : {false, true}) {
    SCOPED_TRACE(stop_the_first ? "the first stopped" : "both to their end");
    const fs::path root = dir_ / (stop_the_first ? "stopped" : "whole");
    BatchCase settings[2];
    std::latch both_started(2);
    std::thread threads[2];
    int statuses[2] = {};
    for (int i = 0; i < 2; ++i) {
      const fs::path case_dir = fs::path(TERVANO_CASES) / names[i];
      settings[i] = Read_case(case_dir / "case.txt");
      if (i == 0 && stop_the_first) settings[i].stop = {"after_pass", "1", "3"};
      Copy_folder(case_dir / settings[i].input, root / names[i] / "thread");
      Copy_folder(case_dir / settings[i].input, root / names[i] / "process");
    }
    for (int i = 0; i < 2; ++i) {
      threads[i] = std::thread([&, i] {
        MeetingEvents events(settings[i].stop, both_started);
        tervano::Run run(Request_of(settings[i], root / names[i] / "thread"), events);
        events.Stop(run);
        statuses[i] = run.Execute().status;
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(statuses[0], stop_the_first ? EXIT_NO_SOLUTION : settings[0].status);
    EXPECT_EQ(statuses[1], settings[1].status);
    for (int i = 0; i < 2; ++i) {
      if (i == 0 && stop_the_first) {
        ASSERT_EQ(Run_in_process(settings[i], root / names[i] / "process"), EXIT_NO_SOLUTION);
      } else {
        ASSERT_EQ(Run_batch(settings[i], root / names[i] / "process"), settings[i].status);
      }
      Expect_same_files(root / names[i] / "process", root / names[i] / "thread");
    }
  }
}

// A run's seed: 5489 is the generator's own start, so it writes the
// reviewed bytes; another seed changes the draws of the random ages and of
// the iteration step; history mode 2 keeps a given seed in place of the
// clock's, so that its runs repeat.
using SeededRun = TempDirTest;

BatchCase With_seed(BatchCase settings, const std::string& seed) {
  settings.options.insert(settings.options.end(), {"--seed", seed});
  return settings;
}

TEST_F(SeededRun, SeedOfTheDefaultStartGivesTheReviewedBytes) {
  for (const std::string name : {"random_history_absolute", "normal"}) {
    const fs::path case_dir = fs::path(TERVANO_CASES) / name;
    const BatchCase settings = Read_case(case_dir / "case.txt");
    Copy_folder(case_dir / settings.input, dir_ / name);
    ASSERT_EQ(Run_batch(With_seed(settings, "5489"), dir_ / name), settings.status) << name;
    for (const char* file : {"log.fil", "cov_all.1", "cov_all.3"})
      EXPECT_EQ(Mask_times(Read_file(dir_ / name / file)), Read_file(case_dir / "expected" / file))
          << name << ": " << file;
  }
}

TEST_F(SeededRun, AnotherSeedChangesTheDraws) {
  // The random ages, and (with the ages from age.0) the iteration step.
  const std::pair<std::string, std::string> draws[] = {{"random_history_absolute", "age.1"},
                                                       {"normal", "log.fil"}};
  for (const auto& [name, file] : draws) {
    const fs::path case_dir = fs::path(TERVANO_CASES) / name;
    const BatchCase settings = Read_case(case_dir / "case.txt");
    Copy_folder(case_dir / settings.input, dir_ / name);
    ASSERT_EQ(Run_batch(With_seed(settings, "7"), dir_ / name), settings.status) << name;
    EXPECT_NE(Mask_times(Read_file(dir_ / name / file)), Read_file(case_dir / "expected" / file))
        << name << ": " << file;
  }
}

TEST_F(SeededRun, HistoryModeTwoKeepsTheSeed) {
  const fs::path case_dir = fs::path(TERVANO_CASES) / "random_history_absolute";
  const BatchCase settings = With_seed(Read_case(case_dir / "case.txt"), "7");
  Copy_folder(case_dir / settings.input, dir_ / "mode1");
  ASSERT_EQ(Run_batch(settings, dir_ / "mode1"), 0);
  for (const char* run : {"mode2", "mode2-again"}) {
    Copy_folder(case_dir / settings.input, dir_ / run);
    // The history line of main.1 (its 13th): mode 1 becomes 2.
    std::vector<std::string> lines = Lines(Read_file(dir_ / run / "main.1"));
    ASSERT_EQ(lines.at(12), "1");
    lines.at(12) = "2";
    std::ofstream main_1(dir_ / run / "main.1", std::ios::binary | std::ios::trunc);
    for (const auto& line : lines) main_1 << line << "\n";
    main_1.close();
    ASSERT_EQ(Run_batch(settings, dir_ / run), 0) << run;
    EXPECT_NE(Read_file(dir_ / run / "log.fil").find("randomizer on"), std::string::npos);
    for (const char* file : {"age.1", "age.3", "cov_all.3"})
      EXPECT_EQ(Read_file(dir_ / run / file), Read_file(dir_ / "mode1" / file)) << run << file;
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
    BatchCase settings = Read_case(case_dir / "case.txt");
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
