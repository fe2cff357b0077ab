// tervano-batch: the unattended run without a window.
#include "check_report.h"
#include "console_host.h"
#include "options.h"
#include "run/log.h"
#include "run/run.h"

int main(int argc, char** argv) {
  using namespace tervano::batch;
  Options options;
  if (const auto status = Parse_options(argc, argv, options)) return *status;
  if (!Change_directories(options.directories)) return tervano::EXIT_FATAL;
  if (options.check) return Report_check(options.files, options.large, options.regression_file);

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
  ConsoleHost host(request, options.beep);
  tervano::Run run(request, host);
  host.Stop_on_interrupt(run);
  Install_interrupt_handler();
  host.Begin();
  return run.Execute().status;
}
