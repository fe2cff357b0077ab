#include "engine/parallel.h"

#include <sched.h>
#include <unistd.h>

#include <memory>

namespace tervano {

namespace {

int Usable_cores() {
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) return CPU_COUNT(&cores);
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

}  // namespace

int Thread_count(int requested) {
  // The cores as the process found them at its first parallel step.
  static const int cores = Usable_cores();
  return requested > 0 ? requested : cores;
}

HelperThreads& Helpers_of(ModelState& state) {
  if (!state.helpers) state.helpers = std::make_shared<HelperThreads>();
  return *state.helpers;
}

}  // namespace tervano
