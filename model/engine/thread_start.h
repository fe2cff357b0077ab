// The threads of a run's parallel steps, started before the first of them.
#pragma once

namespace tervano {

struct ModelState;

// Starts the helper threads that the run's parallel steps will use
// (thread_pool.h), so that none has to be started during a year. A thread
// that cannot be started throws a MemoryShortage with the bytes of the
// stacks the threads needed, and the run ends as it should. A study area
// too small to be spread over threads starts none.
void Start_parallel_threads(ModelState& state);

// The most threads any parallel step of this study area uses.
int Threads_of_parallel_steps(const ModelState& state);

}  // namespace tervano
