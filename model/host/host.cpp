/*
 * Keeps one process-wide pointer to the host and sends progress and warning messages through it.
 * Reporting tolerates a missing host by using a silent sink, whereas host() ends the program.
 */
#include "host/host.h"

#include <cstdio>
#include <cstdlib>

namespace tervano {

namespace {
Host* current_host = nullptr;
}

RunEvents& Events() {
  static RunEvents silent;
  return current_host != nullptr ? *current_host : silent;
}

void Report_progress(const std::string& text) {
  Events().Model_message({MessageKind::progress, text});
}

void Report_warning(const std::string& text) {
  Events().Model_message({MessageKind::warning, text});
}

Host& host() {
  if (current_host == nullptr) {
    std::fputs("tervano: no host set for the run\n", stderr);
    std::abort();
  }
  return *current_host;
}

void Set_host(Host* h) { current_host = h; }

// Never returns: should End_process come back, abort still ends the process.
void Exit_process(int status) {
  host().End_process(status);
  std::abort();
}

}  // namespace tervano
