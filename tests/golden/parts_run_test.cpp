// A study area run in parts on threads of this process (each part a Run
// of its own, as each rank of tervano-batch --mpi is) writes into the first
// part's folder the bytes of a run in one process, and every part ends as
// that run ends; for one, two and three parts (three parts of a small grid
// leave some parts few rows or none).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "batch_case.h"
#include "folder_files.h"
#include "run/part_request.h"
#include "run/run.h"
#include "run/run_error.h"
#include "test_dir.h"
#include "thread_parts.h"

namespace fs = std::filesystem;

namespace tervano::testing {
namespace {

// Any fixed reading of the clock, the same for every part and for the run
// in one process, so that a clock-seeded case compares.
constexpr std::uint32_t CLOCK_SEED = 20270101;

// How a run ended: its exit status, and its reason when it failed.
class EndEvents : public RunEvents {
 public:
  void Run_failed(const RunFailure& failure) override { reason_ = ": " + failure.reason; }
  std::string End(int status) const { return std::to_string(status) + reason_; }

 private:
  std::string reason_;
};

std::string Run_in_one_process(RunRequest request) {
  request.clock_seed = CLOCK_SEED;
  EndEvents events;
  return events.End(tervano::Run(request, events).Execute().status);
}

// A part that fails alone leaves the others waiting for it for ever (ranks
// would end them): the watch ends the test after this long, with each
// part's end so far, rather than the time limit of the tests.
constexpr auto PARTS_WAIT = std::chrono::minutes(5);

class PartsWatch {
 public:
  explicit PartsWatch(int count) : ends_(count, "still running") {
    watch_ = std::thread([this] { Watch(); });
  }
  ~PartsWatch() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    ready_.notify_one();
    watch_.join();
  }
  PartsWatch(const PartsWatch&) = delete;
  PartsWatch& operator=(const PartsWatch&) = delete;

  void Ended(int part, std::string end) {
    const std::lock_guard<std::mutex> lock(mutex_);
    ends_[part] = std::move(end);
  }
  std::vector<std::string> Ends() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return ends_;
  }

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (ready_.wait_for(lock, PARTS_WAIT, [this] { return done_; })) return;
    std::fprintf(stderr, "the parts have not all ended; a part waits for the others:\n");
    for (std::size_t p = 0; p < ends_.size(); ++p)
      std::fprintf(stderr, "  part %zu: %s\n", p, ends_[p].c_str());
    std::abort();
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  bool done_ = false;
  std::vector<std::string> ends_;
  std::thread watch_;
};

// The request run by `count` parts; the parts after the first write into
// scratch folders of their own under `scratch`. How each part ended, by
// part.
std::vector<std::string> Run_in_parts(RunRequest request, int count, const fs::path& scratch) {
  request.clock_seed = CLOCK_SEED;
  ThreadParts parts(count);
  PartsWatch watch(count);
  parts.Run_each([&](int p) {
    const fs::path folder = scratch / ("part" + std::to_string(p));
    if (p != 0) fs::create_directories(folder);
    EndEvents events;
    tervano::Run run(Request_of_part(request, parts.Of(p), folder.string()), events);
    watch.Ended(p, events.End(run.Execute().status));
  });
  return watch.Ends();
}

// The request of a run that writes into a folder, made ready there.
using RequestInto = std::function<RunRequest(const fs::path& folder)>;

// The run in one process writes into dir/one and ends with the status; the
// run in P parts writes into dir/partsP (the first part's folder).
void Expect_parts_write_the_bytes_of_one_process(const RequestInto& request_into,
                                                 const fs::path& dir, int status,
                                                 const std::vector<int>& part_counts) {
  fs::create_directories(dir);
  const std::string one_end = Run_in_one_process(request_into(dir / "one"));
  ASSERT_EQ(one_end.substr(0, one_end.find(':')), std::to_string(status)) << one_end;
  for (const int count : part_counts) {
    SCOPED_TRACE(std::to_string(count) + " parts");
    const std::string name = "parts" + std::to_string(count);
    const std::vector<std::string> ends =
        Run_in_parts(request_into(dir / name), count, dir / ("scratch-" + name));
    EXPECT_EQ(ends, std::vector<std::string>(count, one_end));
    Expect_same_files(dir / "one", dir / name);
  }
}

class PartsRun : public TempDirTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(PartsRun, WritesTheBytesOfOneProcess) {
  const fs::path case_dir = fs::path(TERVANO_CASES) / GetParam();
  const BatchCase settings = Read_case(case_dir / "case.txt");
  const RequestInto in_place = [&](const fs::path& folder) {
    Copy_folder(case_dir / settings.input, folder);
    return Request_of_case(settings, folder);
  };
  Expect_parts_write_the_bytes_of_one_process(in_place, dir_, settings.status, {1, 2, 3});
}

INSTANTIATE_TEST_SUITE_P(Cases, PartsRun, ::testing::ValuesIn(Batch_case_names(TERVANO_CASES)),
                         [](const auto& info) { return info.param; });

// The large example, two planning regions and a neighbourhood, into an
// output folder, with either solver.
TEST_F(TempDirTest, LargeExampleInThreePartsWritesTheBytesOfOneProcess) {
  BatchCase settings;
  settings.options = {"--large"};
  settings.files = {"demand.in1", "region.fil"};
  const fs::path study = fs::path(TERVANO_EXAMPLES) / "olinda-large";
  for (const Solver solver : {Solver::classic, Solver::fast}) {
    const std::string name = solver == Solver::classic ? "classic" : "fast";
    SCOPED_TRACE(name + " solver");
    const RequestInto into_output = [&](const fs::path& folder) {
      RunRequest request = Request_of_case(settings, study, folder);
      request.solver = solver;
      return request;
    };
    Expect_parts_write_the_bytes_of_one_process(into_output, dir_ / name, EXIT_COMPLETED, {3});
  }
}

}  // namespace
}  // namespace tervano::testing
