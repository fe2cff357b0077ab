// A stop asked of one part of a run in parts, the parts on threads of this
// process: every part ends "stopped" at the same point with the same
// status and reason, and the first part's files are those that one process
// stopped at that point leaves.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "folder_files.h"
#include "recording_events.h"
#include "run/run.h"
#include "run/run_error.h"
#include "test_dir.h"
#include "thread_parts.h"

namespace fs = std::filesystem;

namespace tervano::testing {
namespace {

// Where a stop is asked: at the start of a year (pass 0), or after a pass.
struct StopPoint {
  int year = 0;
  int pass = 0;
};

// Recorded events that ask the run for a stop at one point.
class StoppingEvents : public RecordingEvents {
 public:
  StoppingEvents(Run* run, std::optional<StopPoint> at) : run_(run), at_(at) {}
  void Set_run(Run& run) { run_ = &run; }
  void Year_started(const YearStart& year) override {
    RecordingEvents::Year_started(year);
    if (at_ && at_->pass == 0 && year.year == at_->year) run_->Request_stop();
  }
  void Pass_done(const PassReport& pass) override {
    RecordingEvents::Pass_done(pass);
    if (at_ && at_->pass > 0 && pass.year == at_->year && pass.pass == at_->pass)
      run_->Request_stop();
  }

 private:
  Run* run_;
  std::optional<StopPoint> at_;
};

RunRequest Request_of(const fs::path& study, const fs::path& output, bool large) {
  RunRequest request;
  request.large = large;
  request.demand_file = "demand.in1";
  request.region_file = "region.fil";
  request.study_folder = study.string();
  request.output_folder = output.string();
  request.unattended = true;
  request.threads = 1;
  return request;
}

// Where the run stopped: the last pass before the stop (pass 0: the year's
// start), by the recorded events.
StopPoint Stopped_at(const std::vector<std::string>& calls) {
  for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
    int year = 0, pass = 0, years = 0;
    if (std::sscanf(call->c_str(), "pass %d %d", &year, &pass) == 2) return {year, pass};
    if (std::sscanf(call->c_str(), "year_started %d of %d", &year, &years) == 2) return {year, 0};
  }
  return {};
}

struct PartsStopCase {
  std::string name;
  std::string study;  // the case's input under tests/cases
  bool large;
  int parts;
  int asked_of;  // the part whose run is asked to stop
  StopPoint asked_at;
};

class PartsStop : public TempDirTest, public ::testing::WithParamInterface<PartsStopCase> {};

TEST_P(PartsStop, EveryPartStopsWhereOneProcessWould) {
  const PartsStopCase& c = GetParam();
  const fs::path study = dir_ / "study";
  Copy_folder(fs::path(TERVANO_CASES) / c.study / "input", study);

  ThreadParts parts(c.parts);
  std::vector<std::unique_ptr<StoppingEvents>> events;
  for (int p = 0; p < c.parts; ++p)
    events.push_back(std::make_unique<StoppingEvents>(
        nullptr, p == c.asked_of ? std::optional(c.asked_at) : std::nullopt));
  std::vector<int> statuses(c.parts);
  parts.Run_each([&](int p) {
    RunRequest request = Request_of(study, dir_ / ("part" + std::to_string(p)), c.large);
    request.parts = &parts.Of(p);
    request.maps_folder = (dir_ / "part0").string();
    tervano::Run run(request, *events[p]);
    events[p]->Set_run(run);
    statuses[p] = run.Execute().status;
  });

  const StopPoint stopped = Stopped_at(events[0]->calls);
  for (int p = 0; p < c.parts; ++p) {
    SCOPED_TRACE("part " + std::to_string(p));
    EXPECT_EQ(statuses[p], EXIT_NO_SOLUTION);
    EXPECT_EQ(events[p]->calls, events[0]->calls);
  }
  ASSERT_FALSE(events[0]->calls.empty());
  EXPECT_TRUE(events[0]->calls.back().starts_with("run_stopped 2: stopped in year " +
                                                  std::to_string(c.asked_at.year) + " of "))
      << events[0]->calls.back();
  // A stop asked after a pass is taken with the next exchange of the
  // parts: after that pass, or the next one.
  EXPECT_EQ(stopped.year, c.asked_at.year);
  EXPECT_GE(stopped.pass, c.asked_at.pass);
  EXPECT_LE(stopped.pass, c.asked_at.pass + (c.asked_at.pass > 0 ? 1 : 0));

  StoppingEvents alone(nullptr, stopped);
  tervano::Run run(Request_of(study, dir_ / "alone", c.large), alone);
  alone.Set_run(run);
  EXPECT_EQ(run.Execute().status, EXIT_NO_SOLUTION);
  EXPECT_EQ(alone.calls, events[0]->calls);
  Expect_same_files(dir_ / "alone", dir_ / "part0");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PartsStop,
    ::testing::Values(PartsStopCase{"AtAPass", "normal", false, 3, 1, {1, 3}},
                      PartsStopCase{"AtAYearsStart", "normal", false, 3, 1, {2, 0}},
                      PartsStopCase{"OnTheLastPart", "two_regions_apart", true, 2, 1, {2, 2}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tervano::testing
