/*
 * Stamps the end time into the log and removes the demand files from the output folder, noting
 * each one that cannot be removed.
 */
#include <cstdio>
#include <string>

#include "run/log.h"
#include "run/run.h"
#include "state/state.h"

namespace tervano {

void End_run(RunContext& run) {
  const ModelState& state = run.state;
  const TimeOfDay now = Time_of_day();
  Log(run.log, "\n-- End of simulation at: %2d:%02d:%02d.%02d --\n", now.hour, now.minute,
      now.second, now.hundredths);
  // Both end years count: 2000 to 2003 removes demand.0 through demand.3.
  for (int i = 0; i <= state.end_year - state.start_year; ++i) {
    const std::string name = "demand." + std::to_string(i);
    if (std::remove(run.folders.Output(name).c_str()) == 0)
      Log(run.log, ".");
    else
      Log(run.log, "\ncould not remove file: %s", name.c_str());
  }
}

}  // namespace tervano
