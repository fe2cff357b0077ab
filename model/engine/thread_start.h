// The threads of a run's parallel steps, started before the first of them.
#pragma once

namespace tervano {

struct ModelState;

// Makes sure that the threads the run's parallel steps will use can be
// started, then has the OpenMP runtime start them. The runtime ends the
// whole process when it cannot create a thread ("Thread creation failed"),
// with no word in the log and no way for the run to end as it should; so
// the run tries first, and a thread that cannot be started throws a
// MemoryShortage with the bytes of the stacks it needed. A study area too
// small to be spread over threads starts none.
void Start_parallel_threads(const ModelState& state);

// The most threads any parallel step of this study area uses.
int Threads_of_parallel_steps(const ModelState& state);

}  // namespace tervano
