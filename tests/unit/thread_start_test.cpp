// The threads of the parallel steps are started before the run's first
// year, and one that cannot be started ends the run as a memory shortage.
#include "engine/thread_start.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <string>

#include "child_process.h"
#include "state/memory.h"
#include "state/state.h"

namespace tervano::testing {
namespace {

ModelState Study_area(int nrows, int ncols, int threads) {
  ModelState state;
  state.n_regions = 1;
  state.nrows = nrows;
  state.ncols = ncols;
  state.threads = threads;
  state.held = Every_row(state);
  return state;
}

std::size_t Default_stack_bytes() {
  pthread_attr_t attributes;
  std::size_t bytes = 0;
  pthread_attr_init(&attributes);
  pthread_attr_getstacksize(&attributes, &bytes);
  pthread_attr_destroy(&attributes);
  return bytes;
}

// The address space this process has mapped now.
rlim_t Mapped_bytes() {
  std::ifstream statm("/proc/self/statm");
  rlim_t pages = 0;
  statm >> pages;
  return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

TEST(ThreadStartTest, ThreadsOfAStudyAreaFollowItsCellsAndTheRequest) {
  struct Case {
    int nrows, ncols, threads, expected;
  };
  for (const Case& c : {Case{108, 128, 8, 1},  // a classic area runs on one thread
                        Case{1000, 1000, 8, 8}, Case{1000, 1000, 3, 3}, Case{350, 349, 8, 7},
                        Case{1000, 1000, 1, 1}}) {
    EXPECT_EQ(Threads_of_parallel_steps(Study_area(c.nrows, c.ncols, c.threads)), c.expected)
        << c.nrows << " x " << c.ncols << ", " << c.threads << " threads";
  }
}

TEST(ThreadStartTest, ThreadsThatCanStartAreStarted) {
  ModelState state = Study_area(1000, 1000, 4);
  EXPECT_NO_THROW(Start_parallel_threads(state));
}

// Under an address-space limit with room for two more stacks, the seven
// more threads of eight cannot all start: the run hears of it as a memory
// shortage with the stacks' bytes.
TEST(ThreadStartTest, ThreadsThatCannotStartAreAMemoryShortageWithTheirBytes) {
#ifdef TERVANO_UNDER_ASAN
  GTEST_SKIP() << "the sanitizer's shadow memory leaves no address-space limit to set";
#endif
  const std::size_t stack = Default_stack_bytes();
  ASSERT_GT(stack, 0U);
  const ChildEnd end = Run_in_child([stack] {
    const rlim_t limit = Mapped_bytes() + 2 * stack;
    const rlimit address_space{limit, limit};
    if (setrlimit(RLIMIT_AS, &address_space) != 0) return 3;
    ModelState state = Study_area(1000, 1000, 8);
    try {
      Start_parallel_threads(state);
    } catch (const MemoryShortage& shortage) {
      const std::string expected =
          "not enough memory to start 8 threads (" + std::to_string(7 * stack) + " bytes)";
      return shortage.what() == expected ? 0 : 2;
    }
    return 1;
  });
  EXPECT_EQ(end.status, 0) << end.Describe()
                           << " (1: no shortage, 2: another message, 3: no limit)";
}

// A study area that no step spreads over threads starts none, whatever the
// memory.
TEST(ThreadStartTest, ASmallAreaStartsNoThreadUnderAnyLimit) {
#ifdef TERVANO_UNDER_ASAN
  GTEST_SKIP() << "the sanitizer's shadow memory leaves no address-space limit to set";
#endif
  const ChildEnd end = Run_in_child([] {
    const rlim_t limit = Mapped_bytes();
    const rlimit address_space{limit, limit};
    if (setrlimit(RLIMIT_AS, &address_space) != 0) return 3;
    ModelState state = Study_area(108, 128, 8);
    Start_parallel_threads(state);
    return 0;
  });
  EXPECT_EQ(end.status, 0) << end.Describe();
}

}  // namespace
}  // namespace tervano::testing
