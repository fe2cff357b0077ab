/*
 * Forks children and reports how they ended, in two ways. Run_in_child runs a function of the test
 * in a forked copy and waits for it at once; a program is started by Start_program and collected
 * by Finish_program, which share a map from process id to output files. Both ways poll waitpid
 * against a steady clock, so a hung child is killed at its limit.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <thread>

#include "files.h"
#include "recording_events.h"
#include "run/log.h"

namespace tervano::testing {

std::string ChildEnd::Describe() const {
  if (hung) return "hung (killed after the time limit)";
  if (signal != 0) return "killed by signal " + std::to_string(signal);
  return "exit status " + std::to_string(status);
}

ChildEnd Run_in_child(const std::function<int()>& body, int limit_seconds) {
  // Text still buffered at the fork would be copied into the child and written twice.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    int status = 0;
    try {
      status = body();
    } catch (...) {
      // An exception must not unwind into the child's copy of the test runner; it becomes status
      // 125.
      status = 125;
    }
    std::fflush(nullptr);
    // _exit skips the exit handlers and static destructors inherited from the test process.
    _exit(status);
  }
  ChildEnd end;
  // Without a child, the end keeps its defaults: status -1, signal 0, not hung.
  if (child < 0) return end;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit_seconds);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      end.hung = true;
      kill(child, SIGKILL);
      // This wait reaps the killed child and fills status, so signal becomes SIGKILL as well;
      // Describe therefore asks for hung first.
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  return end;
}

ChildEnd Run_step_in_child(const std::function<void()>& step, RunLog& log, int limit_seconds) {
  return Run_in_child(
      [&] {
        const int status = Exit_status_of(step);
        // The child leaves through _exit, which runs no destructors, so the log has to be flushed
        // here.
        log.Flush();
        return status == NOT_ENDED ? 0 : status;
      },
      limit_seconds);
}

namespace {

// The files that catch the output streams of each program started and not
// yet finished, by its process id.
struct OutputFiles {
  std::filesystem::path out;
  std::filesystem::path err;
};
// Start_program adds an entry in the parent and Finish_program removes it, since the system may
// use a process id again.
std::map<pid_t, OutputFiles> output_files;

OutputFiles New_output_files() {
  static int made = 0;
  // The process id keeps test processes running side by side apart, the counter the programs of
  // one process.
  const std::string stem =
      "tervano-child-" + std::to_string(getpid()) + "-" + std::to_string(++made);
  const std::filesystem::path directory = std::filesystem::temp_directory_path();
  return {directory / (stem + ".out"), directory / (stem + ".err")};
}

// In the child: the stream from or to the file, or the end of the child.
void Redirect(const char* file, int flags, int stream) {
  const int fd = open(file, flags, 0644);
  if (fd < 0 || dup2(fd, stream) < 0) _exit(126);
  close(fd);
}

// waitpid with a time limit; false when it ran out.
bool Wait_until(pid_t program, int options, int& status, int limit_seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit_seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(program, &status, options | WNOHANG) == program) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace

// Everything the child needs is made before the fork: a test process may
// run other threads, and the child only opens, changes directory, sets the
// environment and executes.
pid_t Start_program(const ProgramCall& call) {
  // argv points into the strings of call, which must stay unchanged until execv.
  std::vector<char*> argv{const_cast<char*>(call.program.c_str())};
  for (const auto& argument : call.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const OutputFiles files = New_output_files();
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child != 0) {
    if (child > 0) output_files[child] = files;
    return child;
  }
  // The redirections come before chdir, so a relative input path is resolved in the test's
  // directory, whereas a relative program path is resolved in call.directory.
  Redirect(call.input.c_str(), O_RDONLY, STDIN_FILENO);
  Redirect(files.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
  Redirect(files.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, STDERR_FILENO);
  if (!call.directory.empty() && chdir(call.directory.c_str()) != 0) _exit(126);
  for (const auto& [name, value] : call.environment) setenv(name.c_str(), value.c_str(), 1);
  if (call.in_child) call.in_child();
  // execv returns only when it fails; the child then ends with 127.
  execv(argv[0], argv.data());
  _exit(127);
}

bool Wait_for_stop(pid_t program, int limit_seconds) {
  int status = 0;
  // Wait_until also returns true when the program has ended, so WIFSTOPPED tells the two apart.
  return Wait_until(program, WUNTRACED, status, limit_seconds) && WIFSTOPPED(status);
}

ProgramEnd Finish_program(pid_t program, int limit_seconds) {
  int status = 0;
  const bool ended = Wait_until(program, 0, status, limit_seconds);
  if (!ended) {
    kill(program, SIGKILL);
    waitpid(program, &status, 0);
  }
  ProgramEnd end;
  // A program ended by SIGKILL from elsewhere gives 128 + 9 = 137; one killed here for its time
  // gives -1.
  end.status = !ended ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  const auto files = output_files.find(program);
  if (files == output_files.end()) return end;
  end.out = Read_file(files->second.out);
  end.err = Read_file(files->second.err);
  std::error_code ignored;
  std::filesystem::remove(files->second.out, ignored);
  std::filesystem::remove(files->second.err, ignored);
  output_files.erase(files);
  return end;
}

ProgramEnd Run_program(const ProgramCall& call, int limit_seconds) {
  return Finish_program(Start_program(call), limit_seconds);
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

void Limit_memory(rlim_t bytes) {
#ifdef TERVANO_UNDER_ASAN
  const char* given = std::getenv("ASAN_OPTIONS");
  // The limit is given in MiB: 536870912 bytes >> 20 is 512. Options already set are kept in
  // front.
  const std::string options =
      std::string(given != nullptr ? given : "") +
      ":allocator_may_return_null=1:max_allocation_size_mb=" + std::to_string(bytes >> 20);
  setenv("ASAN_OPTIONS", options.c_str(), 1);
#else
  // Soft and hard limit are the same, and both stay in force across execv.
  const rlimit limit{bytes, bytes};
  setrlimit(RLIMIT_AS, &limit);
#endif
}

}  // namespace tervano::testing
