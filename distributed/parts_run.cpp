#include "distributed/parts_run.h"

#include <mpi.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

#include "distributed/mpi_parts.h"
#include "run/part_request.h"
#include "run/run_error.h"

namespace tervano::distributed {

namespace {

// How long a rank whose run failed waits for the others to end alike
// before it ends them all: every rank takes the same steps in lockstep, so
// a failure that is the run's (no solution, a bad input) reaches every rank
// within the same pass.
constexpr auto SHARED_FAILURE_WAIT = std::chrono::seconds(5);

// The scratch folder of a rank other than 0: it receives that rank's copy
// of everything the run writes, and it goes with the rank.
class ScratchFolder {
 public:
  explicit ScratchFolder(bool wanted) {
    if (!wanted) return;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tervano-rank-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The events of a rank other than 0, passed on to its front end; the rank
// keeps its run's reason for the case that it fails alone.
class RankEvents : public RunEvents {
 public:
  explicit RankEvents(RunEvents& front) : front_(front) {}
  void Log_opened() override { front_.Log_opened(); }
  void Run_started(const RunStart& start) override { front_.Run_started(start); }
  void Year_started(const YearStart& year) override { front_.Year_started(year); }
  void Iterations_started(const IterationStart& start) override {
    front_.Iterations_started(start);
  }
  void Pass_done(const PassReport& pass) override { front_.Pass_done(pass); }
  void Year_solved(const YearReport& year) override { front_.Year_solved(year); }
  void Maps_written(const MapsReport& maps) override { front_.Maps_written(maps); }
  void Year_ended(int year) override { front_.Year_ended(year); }
  void Model_message(const ModelMessage& message) override { front_.Model_message(message); }
  void Run_finished(const RunEnd& end) override { front_.Run_finished(end); }
  void Run_failed(const RunFailure& failure) override {
    reason = failure.reason;
    front_.Run_failed(failure);
  }
  void Run_stopped(const RunStop& stop) override {
    reason = stop.reason;
    front_.Run_stopped(stop);
  }
  std::string reason;

 private:
  RunEvents& front_;
};

// Every rank's status, the highest of them; a rank whose run failed waits
// a few seconds only, then ends every rank with its own status.
// comm is made before the run: a collective call at the end could not
// complete while another rank waits in a pass.
int Agree_on_status(MPI_Comm comm, int status, int rank, const std::string& reason) {
  int highest = status;
  MPI_Request request;
  MPI_Iallreduce(&status, &highest, 1, MPI_INT, MPI_MAX, comm, &request);
  if (status == EXIT_COMPLETED) {
    MPI_Wait(&request, MPI_STATUS_IGNORE);
  } else {
    const auto until = std::chrono::steady_clock::now() + SHARED_FAILURE_WAIT;
    int done = 0;
    for (;;) {
      MPI_Test(&request, &done, MPI_STATUS_IGNORE);
      if (done != 0) break;
      if (std::chrono::steady_clock::now() > until) {
        // Rank 0's front end has shown its reason already.
        if (rank == 0 || reason.empty())
          std::fprintf(stderr,
                       "tervano-batch: rank %d ended with status %d while the other ranks went "
                       "on; ending every rank\n",
                       rank, status);
        else
          std::fprintf(stderr, "tervano-batch: rank %d: %s; ending every rank with status %d\n",
                       rank, reason.c_str(), status);
        std::fflush(stderr);
        MPI_Abort(MPI_COMM_WORLD, status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  return highest;
}

}  // namespace

RanksSession::RanksSession(int& argc, char**& argv) {
  MPI_Init(&argc, &argv);
  MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
  MPI_Comm_size(MPI_COMM_WORLD, &size_);
}

RanksSession::~RanksSession() { MPI_Finalize(); }

int Run_in_parts(const RanksSession& ranks, RunRequest request, RunEvents& events,
                 const std::function<void(Run&)>& started) {
  MPI_Comm ending;
  MPI_Comm_dup(MPI_COMM_WORLD, &ending);
  MpiParts parts(MPI_COMM_WORLD);
  // History mode 2 without a seed draws the ages from the clock: every
  // rank takes rank 0's reading.
  auto clock = static_cast<std::uint32_t>(std::time(nullptr));
  MPI_Bcast(&clock, 1, MPI_UINT32_T, 0, MPI_COMM_WORLD);
  request.clock_seed = clock;
  const bool first = ranks.Rank() == 0;
  ScratchFolder scratch(!first);
  RankEvents rank_events(events);
  int status = EXIT_FATAL;
  if (!first && scratch.Path().empty()) {
    rank_events.reason = "cannot make a scratch folder for rank " + std::to_string(ranks.Rank());
  } else {
    Run run(Request_of_part(request, parts, scratch.Path()), first ? events : rank_events);
    if (started) started(run);
    status = run.Execute().status;
  }
  const int agreed = Agree_on_status(ending, status, ranks.Rank(), rank_events.reason);
  MPI_Comm_free(&ending);
  return agreed;
}

}  // namespace tervano::distributed
