// tervano-ensemble: many runs of one scenario, their manifest and their
// summaries.
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <stdexcept>

#include "console_events.h"
#include "ensemble/run/ensemble.h"
#include "ensemble/run/mpi_launch.h"
#include "ensemble/summary/ensemble_summary.h"
#include "ensemble/variation/variation_of.h"
#include "options.h"
#ifdef TERVANO_WITH_MPI
#include "ensemble/mpi/mpi_ensemble.h"
#endif

namespace {

using namespace tervano;
using namespace tervano::ensemble_program;

// Set by On_interrupt and read by the run through the pointer in Config_of. It is a global so that
// the handler can reach it and the pointer stays valid to the end of the program.
std::atomic<bool> interrupted = false;

// The first interrupt (or SIGTERM) stops the members under way; a second
// one ends the program at once.
void On_interrupt(int) {
  // exchange stores true and returns the old value, so the first signal only sets the flag and the
  // second finds it set. SIGINT and SIGTERM share the flag: a SIGTERM after a Ctrl-C counts as the
  // second. _exit may be called from a handler, and runs no destructors or atexit functions.
  if (interrupted.exchange(true)) _exit(130);
}

void Install_interrupt_handler() {
  struct sigaction action {};
  action.sa_handler = On_interrupt;
  // System calls that the first signal breaks into are restarted where the system allows it, so a
  // read or write under way does not fail with EINTR.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

ensemble::EnsembleConfig Config_of(const Options& options) {
  ensemble::EnsembleConfig config;
  config.options = options.ensemble;
  config.out = options.out;
  config.jobs = options.jobs;
  config.resume = options.resume;
  config.interrupt = &interrupted;
  return config;
}

int Gather(const Options& options) {
  // The options come from the ensemble's own record in the folder, not from this command line, so
  // a --gather call need not repeat -n, --vary or the files.
  const auto recorded = ensemble::Recorded_options(options.gather);
  const auto summary = ensemble::Ensemble_summaries(recorded, "", options.gather);
  const auto end = ensemble::Gather_ensemble(options.gather, "", *summary);
  Print_end(end, options.gather);
  return end.status;
}

#ifdef TERVANO_WITH_MPI
int Run_over_ranks(const Options& options, ensemble::SummarySink& summary,
                   const ensemble::MemberVariation& variation, int argc, char** argv) {
  ensemble::MpiSession mpi(argc, argv);
  ConsoleEvents events(options.quiet, mpi.Rank());
  const auto ranks_end =
      ensemble::Run_ensemble_over_ranks(Config_of(options), summary, variation, events, mpi);
  // Each rank returns a status, but only rank 0 prints the error or the closing line, which would
  // otherwise appear once per rank.
  if (mpi.Rank() == 0) {
    if (!ranks_end.error.empty())
      std::fprintf(stderr, "tervano-ensemble: %s\n", ranks_end.error.c_str());
    else
      Print_end(ranks_end.end, options.out);
  }
  return ranks_end.end.status;
}
#endif

int Run_program(const Options& options, int argc, char** argv) {
  // This comes first because Take_operands leaves the demand and region files unset with --gather,
  // and everything below needs them.
  if (!options.gather.empty()) return Gather(options);
  const auto variation = ensemble::Variation_of(options.ensemble, "");
  ConsoleEvents events(options.quiet);
  // A member run alone returns before the summaries are set up: they are left to the later
  // --gather.
  if (options.member)
    return ensemble::Run_ensemble_member(Config_of(options), *options.member, *variation, events);
  const auto summary = ensemble::Ensemble_summaries(options.ensemble, "", options.out);
#ifdef TERVANO_WITH_MPI
  if (ensemble::Started_by_mpi_launcher())
    return Run_over_ranks(options, *summary, *variation, argc, argv);
#else
  (void)argc;
  (void)argv;
  // Without this stop, each process that mpirun starts would run the whole ensemble into the same
  // OUT.
  if (ensemble::Started_by_mpi_launcher())
    throw std::runtime_error(
        "this tervano-ensemble is built without MPI: run it without mpirun (--jobs shares the "
        "members out over the cores) or build it with MPI");
#endif
  const auto end = ensemble::Run_ensemble(Config_of(options), *summary, *variation, events);
  Print_end(end, options.out);
  return end.status;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const auto status = Parse_options(argc, argv, options)) return *status;
  // The directories change before any path is used, so relative input files and a relative OUT are
  // taken from the study folder.
  if (!Change_directories(options.directories)) return ensemble::ENSEMBLE_FATAL;
  Install_interrupt_handler();
  try {
    return Run_program(options, argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tervano-ensemble: %s\n", error.what());
    return ensemble::ENSEMBLE_FATAL;
  }
}
