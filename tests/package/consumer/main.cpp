// Links the installed model library: prints its version and asks it
// whether a name is one of a run's own files.
#include <tervano/run/directory_guards.h>
#include <tervano/version.h>

#include <cstdio>

int main() {
  std::printf("Tervano %s\n", TERVANO_VERSION_STRING);
  return tervano::Written_by_the_run("cov_all.3") && !tervano::Written_by_the_run("main.1") ? 0 : 1;
}
