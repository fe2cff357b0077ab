// The exchanges of a run in parts, on the parts of threads that the tests
// run study areas with: counts add up, and every part agrees on the fault
// that one process would have met first.
#include "engine/cell_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_dir.h"
#include "thread_parts.h"

namespace tervano::testing {
namespace {

TEST(CellParts, CountsAddUpAndTextsReachEveryPart) {
  ThreadParts parts(3);
  std::vector<std::vector<long long>> sums(3);
  std::vector<std::string> texts(3), received;
  parts.Run_each([&](int p) {
    CellParts& part = parts.Of(p);
    long long counts[2] = {p + 1, 10LL * p};
    part.Sum_counts(counts, 2);
    sums[p].assign(counts, counts + 2);
    std::string text = p == 2 ? "from the last part" : "";
    part.Share_text(text, 2);
    texts[p] = text;
    if (p > 0) {
      part.Send_text("rows of part " + std::to_string(p));
      part.Send_text("");
      part.Finish_sending();
    } else {
      for (int from = 1; from < 3; ++from)
        for (std::string piece; part.Receive_text(from, piece), !piece.empty();)
          received.push_back(piece);
    }
  });
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(sums[p], (std::vector<long long>{6, 30}));
    EXPECT_EQ(texts[p], "from the last part");
  }
  EXPECT_EQ(received, (std::vector<std::string>{"rows of part 1", "rows of part 2"}));
}

struct FaultCase {
  std::vector<long long> places;  // by part; NO_FAULT: none
  long long first_place;
  std::string first_message;
};

class FirstFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FirstFault, EveryPartTakesTheFaultOneProcessMeetsFirst) {
  const FaultCase& c = GetParam();
  const int n = static_cast<int>(c.places.size());
  ThreadParts parts(n);
  std::vector<PartFault> agreed(n);
  parts.Run_each([&](int p) {
    PartFault mine{c.places[p],
                   c.places[p] == NO_FAULT ? "" : "fault of part " + std::to_string(p)};
    agreed[p] = First_fault(&parts.Of(p), mine);
  });
  for (const PartFault& fault : agreed) {
    EXPECT_EQ(fault.place, c.first_place);
    EXPECT_EQ(fault.message, c.first_message);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstFault,
                         ::testing::Values(FaultCase{{NO_FAULT, NO_FAULT, NO_FAULT}, NO_FAULT, ""},
                                           FaultCase{{NO_FAULT, 7, NO_FAULT}, 7, "fault of part 1"},
                                           // Two parts hold the same halo row: the lower part's.
                                           FaultCase{{5, 3, 3}, 3, "fault of part 1"},
                                           FaultCase{{0}, 0, "fault of part 0"}));

TEST(FirstFault, WithoutPartsIsOnesOwn) {
  const PartFault fault = First_fault(nullptr, {4, "own"});
  EXPECT_EQ(fault.place, 4);
  EXPECT_EQ(fault.message, "own");
}

}  // namespace
}  // namespace tervano::testing
