// The helper threads of the parallel steps: every piece of a step runs
// exactly once and is finished when the step returns, whatever the
// threads, from step to step, with a step inside a step, two threads on
// one team, and in the child of a fork.
#include "engine/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "child_process.h"

namespace tervano::testing {
namespace {

// Each piece adds one to its own counter and records the step it ran in.
struct CountingStep {
  std::vector<std::atomic<int>> runs;
  std::vector<int> step_of_piece;
  int step = 1;  // the step under way, counted from 1

  explicit CountingStep(long n)
      : runs(static_cast<std::size_t>(n)), step_of_piece(static_cast<std::size_t>(n), 0) {}
  static void Piece(void* self, long i) {
    auto* step = static_cast<CountingStep*>(self);
    step->runs[i].fetch_add(1, std::memory_order_relaxed);
    step->step_of_piece[i] = step->step;
  }
  // Every piece ran `times` times, the last time in this step.
  bool Ran(int times) const {
    for (std::size_t i = 0; i < runs.size(); ++i)
      if (runs[i].load() != times || step_of_piece[i] != step) return false;
    return true;
  }
};

TEST(ThreadPoolTest, EveryPieceRunsOnceInEveryStep) {
  struct Case {
    long pieces;
    int threads;
  };
  for (const Case& c : {Case{0, 4}, Case{1, 4}, Case{2, 2}, Case{3, 8}, Case{7, 3}, Case{1000, 2},
                        Case{1000, 15}, Case{37, 64}}) {
    HelperThreads team;
    CountingStep counting(c.pieces);
    // Many short steps in a row: a helper that wakes late for one step must
    // not run a piece of it, or of the next, twice.
    for (int step = 1; step <= 300; ++step) {
      counting.step = step;
      team.Run(c.pieces, c.threads, &CountingStep::Piece, &counting);
      ASSERT_TRUE(counting.Ran(step))
          << c.pieces << " pieces on " << c.threads << " threads, step " << step;
    }
    EXPECT_LE(team.Count(), c.threads - 1);
  }
}

// A step started from a piece of a step, or from a second thread while one
// is under way, runs on its own thread: both steps are whole.
struct NestedStep {
  static constexpr long OUTER = 16, INNER = 50;
  HelperThreads* team;
  CountingStep inner{OUTER * INNER};

  struct Slice {
    CountingStep* counting;
    long first;
    static void Piece(void* self, long j) {
      auto* slice = static_cast<Slice*>(self);
      CountingStep::Piece(slice->counting, slice->first + j);
    }
  };
  static void Outer(void* self, long i) {
    auto* nested = static_cast<NestedStep*>(self);
    Slice slice{&nested->inner, i * INNER};
    nested->team->Run(INNER, 4, &Slice::Piece, &slice);
  }
};

TEST(ThreadPoolTest, AStepInsideAStepAndTwoThreadsOnOneTeamAreWhole) {
  HelperThreads team;
  ASSERT_TRUE(team.Start(3));
  NestedStep nested{&team};
  CountingStep beside(5000);
  std::thread other([&] { team.Run(5000, 4, &CountingStep::Piece, &beside); });
  team.Run(NestedStep::OUTER, 4, &NestedStep::Outer, &nested);
  other.join();
  EXPECT_TRUE(nested.inner.Ran(1));
  EXPECT_TRUE(beside.Ran(1));
}

// The child of a fork has only the forking thread: its steps still run
// whole, it starts helpers of its own, and it ends without waiting for the
// parent's.
TEST(ThreadPoolTest, AForkedChildRunsStepsAndEnds) {
  HelperThreads team;
  ASSERT_TRUE(team.Start(3));
  const ChildEnd end = Run_in_child(
      [&team] {
        CountingStep before_start(100);
        team.Run(100, 4, &CountingStep::Piece, &before_start);
        if (!before_start.Ran(1)) return 1;
        if (!team.Start(3)) return 2;
        CountingStep after_start(100);
        team.Run(100, 4, &CountingStep::Piece, &after_start);
        return after_start.Ran(1) ? 0 : 3;
      },
      10);
  EXPECT_EQ(end.status, 0) << end.Describe() << " (1, 3: a piece missed, 2: no helper started)";
}

}  // namespace
}  // namespace tervano::testing
