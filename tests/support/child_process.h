// Child processes of the tests: steps that may hang, be killed or end the
// process, run in a child of their own so that the test sees how they
// ended; and the programs, started as a user starts them.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "run/log.h"

// AddressSanitizer reserves terabytes of address space for its shadow
// memory, so a sanitized child cannot start under an address-space limit;
// there the sanitizer's own allocation limit stands in for it.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TERVANO_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TERVANO_UNDER_ASAN 1
#endif

namespace tervano::testing {

// Limits the memory of a child (call it in ProgramCall::in_child): its
// address space, or under AddressSanitizer the sanitizer's allocation size.
void Limit_memory(rlim_t bytes);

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
// step returned. The step's log is flushed before the child ends.
ChildEnd Run_step_in_child(const std::function<void()>& step, RunLog& log, int limit_seconds = 30);

// A program started with fork and exec: no shell between, so an argument
// is passed as it is, without quoting.
struct ProgramCall {
  ProgramCall(std::string program, std::vector<std::string> arguments = {})
      : program(std::move(program)), arguments(std::move(arguments)) {}

  std::string program;  // its path
  std::vector<std::string> arguments;
  std::filesystem::path directory;                               // where it runs; empty: here
  std::vector<std::pair<std::string, std::string>> environment;  // set on top of ours
  std::string input = "/dev/null";                               // its standard input
  std::function<void()> in_child;  // done in the child before exec (a limit, say)
};

struct ProgramEnd {
  int status = -1;  // the exit status; 128 + the signal that ended it; -1 hung (then killed)
  std::string out;  // what it wrote on standard output
  std::string err;  // and on standard error
};

// Starts the program; both output streams go to files of their own, so
// neither is a terminal. Returns its process id.
pid_t Start_program(const ProgramCall& call);
// Waits until the program stops itself (SIGSTOP); false when it ended, or
// still ran after limit_seconds.
bool Wait_for_stop(pid_t program, int limit_seconds = 60);
// Waits for the program's end; one still running after limit_seconds has
// hung and is killed.
ProgramEnd Finish_program(pid_t program, int limit_seconds = 60);
ProgramEnd Run_program(const ProgramCall& call, int limit_seconds = 60);

// The words of a text separated by blanks, as a list of arguments.
std::vector<std::string> Words(const std::string& text);

}  // namespace tervano::testing
