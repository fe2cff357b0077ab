// tervano-batch: the unattended run without a window.
#include <cstdio>

#include "check_report.h"
#include "console_host.h"
#include "interrupts.h"
#include "options.h"
#include "run/log.h"
#include "run/run.h"
#if TERVANO_WITH_MPI
#include "distributed/parts_run.h"
#endif

namespace {

// Reads two entries of files, so options must have passed through Parse_options, which rejects any
// other number of operands.
tervano::RunRequest Request_of(const tervano::batch::Options& options) {
  tervano::RunRequest request;
  request.demand_file = options.files[0];
  request.region_file = options.files[1];
  request.regression_file = options.regression_file;
  request.output_folder = options.output_folder;
  request.probability_maps_only = options.probability_maps_only;
  request.unattended = true;
  request.large = options.large;
  request.threads = options.threads;
  request.seed = options.seed;
  request.solver = options.fast_solver ? tervano::Solver::fast : tervano::Solver::classic;
  return request;
}

// One run over every MPI rank: rank 0 shows the progress; every rank takes
// the interrupts, also as SIGTERM and SIGUSR1, which is how mpirun passes
// them on, and the ranks agree on the stop.
int Run_over_ranks(int& argc, char**& argv, const tervano::batch::Options& options) {
#if TERVANO_WITH_MPI
  using namespace tervano::batch;
  // The session is made before anything asks for a rank and stays alive until Run_in_parts has
  // returned.
  tervano::distributed::RanksSession ranks(argc, argv);
  const tervano::RunRequest request = Request_of(options);
  Install_interrupt_handler(Interrupts::interrupt_terminate_and_user);
  // The run is made inside Run_in_parts, so the callback hands it to the stopper. Until then an
  // interrupt is only remembered in the flag.
  if (ranks.Rank() != 0) {
    StopOnInterrupt stopper;
    return tervano::distributed::Run_in_parts(ranks, request, stopper,
                                              [&stopper](tervano::Run& run) { stopper.Stop(run); });
  }
  ConsoleHost host(request, options.beep);
  host.Begin();
  return tervano::distributed::Run_in_parts(
      ranks, request, host, [&host](tervano::Run& run) { host.Stop_on_interrupt(run); });
#else
  (void)argc;
  (void)argv;
  (void)options;
  std::fprintf(stderr, "tervano-batch: --mpi: this tervano-batch was built without MPI\n");
  return tervano::EXIT_FATAL;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tervano::batch;
  Options options;
  if (const auto status = Parse_options(argc, argv, options)) return *status;
  // Must come before any input is opened, because relative file names are taken from the run
  // directory.
  if (!Change_directories(options.directories)) return tervano::EXIT_FATAL;
  // Tested before --mpi, so with both options given the inputs are checked and no run starts.
  if (options.check) return Report_check(options.files, options.large, options.regression_file);
  if (options.mpi) return Run_over_ranks(argc, argv, options);

  const tervano::RunRequest request = Request_of(options);
  ConsoleHost host(request, options.beep);
  // The host is declared before the run that reports to it, so it is destroyed after it. The host
  // gets the run's address in a separate step, as each needs the other.
  tervano::Run run(request, host);
  host.Stop_on_interrupt(run);
  Install_interrupt_handler(Interrupts::interrupt);
  host.Begin();
  return run.Execute().status;
}
