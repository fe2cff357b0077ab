// Steps that may hang, be killed or end the process, run in a child
// process of their own so that the test sees how they ended.
#pragma once

#include <functional>
#include <string>

namespace tervano::testing {

struct ChildEnd {
  int status = -1;    // the exit status, or -1 when a signal ended the child
  int signal = 0;     // the signal that ended it, or 0
  bool hung = false;  // still running after the time limit (then killed)

  std::string Describe() const;
};

// Runs body in a forked child, which exits with body's result. A child
// still running after limit_seconds is killed and counts as hung, so a step
// that would block for ever fails its test instead of stopping the suite.
ChildEnd Run_in_child(const std::function<int()>& body, int limit_seconds = 30);

// Runs a step of a run in a child with its own recording host: the exit
// status the run ended with (the status of End_process), or 0 when the
// step returned.
ChildEnd Run_step_in_child(const std::function<void()>& step, int limit_seconds = 30);

}  // namespace tervano::testing
