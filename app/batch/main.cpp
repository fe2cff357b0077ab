// tervano-batch: the unattended run without a window.
#include "check_report.h"
#include "console_host.h"
#include "options.h"
#include "run/log.h"
#include "run/run.h"
#include "state/state.h"

int main(int argc, char** argv) {
  using namespace tervano::batch;
  Options options;
  if (const auto status = Parse_options(argc, argv, options)) return *status;
  if (!Change_directories(options.directories)) return tervano::EXIT_FATAL;
  if (options.check) return Report_check(options.files, options.large);

  tervano::state.large = options.large;
  tervano::state.threads = options.threads;
  ConsoleHost host(options.files, options.beep, options.probability_maps_only);
  tervano::Set_host(&host);
  Install_interrupt_handler();
  // As the desktop program's first activation with two arguments; fatal
  // ends and the no-solution end leave through the host's End_process.
  if (options.probability_maps_only)
    tervano::calcprobClick();
  else
    tervano::testcommandline();
  if (host.Terminated()) host.Report_finished();
  return tervano::EXIT_COMPLETED;
}
