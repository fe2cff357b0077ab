#include "host/host.h"

#include <cstdio>
#include <cstdlib>

namespace tervano {

namespace {
Host* current_host = nullptr;
}

Host& host() {
  if (current_host == nullptr) {
    std::fputs("tervano: no host set for the run\n", stderr);
    std::abort();
  }
  return *current_host;
}

void Set_host(Host* h) { current_host = h; }

void Exit_process(int status) {
  host().End_process(status);
  std::abort();
}

}  // namespace tervano
