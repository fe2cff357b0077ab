#include "child_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "recording_events.h"
#include "state/state.h"

namespace tervano::testing {

std::string ChildEnd::Describe() const {
  if (hung) return "hung (killed after the time limit)";
  if (signal != 0) return "killed by signal " + std::to_string(signal);
  return "exit status " + std::to_string(status);
}

ChildEnd Run_in_child(const std::function<int()>& body, int limit_seconds) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    int status = 0;
    try {
      status = body();
    } catch (...) {
      status = 125;
    }
    std::fflush(nullptr);
    _exit(status);
  }
  ChildEnd end;
  if (child < 0) return end;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit_seconds);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      end.hung = true;
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  return end;
}

ChildEnd Run_step_in_child(const std::function<void()>& step, int limit_seconds) {
  return Run_in_child(
      [&] {
        const int status = Exit_status_of(step);
        if (state.log_file != nullptr) std::fflush(state.log_file);
        return status == NOT_ENDED ? 0 : status;
      },
      limit_seconds);
}

}  // namespace tervano::testing
