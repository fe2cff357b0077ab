// The standing copies of the changing factors in a run whose rows are split
// over parts: the first part copies the year file into its folder, every
// part reads the copy from there, and a copy that cannot be made ends every
// part with the message of one process.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/cell_parts.h"
#include "files.h"
#include "folder_files.h"
#include "input/input.h"
#include "recording_events.h"
#include "run/log.h"
#include "state/state.h"
#include "test_dir.h"
#include "thread_parts.h"

namespace tervano::testing {
namespace {

namespace fs = std::filesystem;

const std::string kHeader =
    "ncols 3\nnrows 4\nxllcorner 0\nyllcorner 0\ncellsize 100\nNODATA_value -9999\n";

// What a part met: the factor's cells as it holds them, and the end of a
// failed update with its log.
struct PartEnd {
  std::vector<float> cells;
  int status = NOT_ENDED;
  std::string log;
};

HeldRows Held_rows(const std::vector<int>& bounds, int part) {
  return {std::max(0, bounds[part] - 1), std::min(4, bounds[part + 1] + 1), bounds[part],
          bounds[part + 1], true};
}

class StandingCopiesInParts : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::create_directory("study");
    fs::create_directory("out");
    Write_file("out/sc1gr1.fil", kHeader + "0 0 0 0 0 0 0 0 0 0 0 0\n");
  }

  // Factor 1 of two changes every year; the grids hold the held rows
  // (every row when they are not split).
  static void Set_up(RunContext& run, int year, const HeldRows& held) {
    ModelState& state = run.state;
    state.held = held;
    state.nrows = 4;
    state.ncols = 3;
    state.n_total_factors = 2;
    state.n_changing = 1;
    state.changing_drivers[0] = 1;
    state.output_switch = 1;
    state.year = year;
    Make_mat(state, run.log);
  }

  static PartEnd Update(RunContext& run, const std::string& log) {
    run.log.Open(log, ".");
    PartEnd end;
    end.status = Exit_status_of([&] { Update_drivers(run); });
    run.log.Close();
    end.log = Read_file(log);
    const RealGrid& grid = run.state.grids[1];
    for (int r = 0; r < run.state.held.Count(); ++r)
      for (int c = 0; c < 3; ++c) end.cells.push_back(grid[r][c]);
    return end;
  }

  PartEnd Update_as_one_process(int year) {
    RunContext run{events_, {"study", "out", "out"}};
    Set_up(run, year, {});
    return Update(run, "one.log");
  }

  // Part p owns rows [bounds[p], bounds[p + 1]) and holds a row more on
  // either side; the parts but the first write into "scratch<p>".
  std::vector<PartEnd> Update_in_parts(const std::vector<int>& bounds, int year) {
    const int count = static_cast<int>(bounds.size()) - 1;
    ThreadParts parts(count);
    std::vector<PartEnd> ends(count);
    parts.Run_each([&](int p) {
      const std::string output = p == 0 ? "out" : "scratch" + std::to_string(p);
      fs::create_directories(output);
      RecordingEvents events;
      RunContext run{events, {"study", output, "out"}};
      Set_up(run, year, Held_rows(bounds, p));
      run.state.parts = &parts.Of(p);
      ends[p] = Update(run, "part" + std::to_string(p) + ".log");
    });
    for (int p = 1; p < count; ++p)
      EXPECT_TRUE(Folder_files("scratch" + std::to_string(p)).empty()) << p;
    return ends;
  }
};

TEST_F(StandingCopiesInParts, TheFirstPartCopiesTheYearFileAndEveryPartReadsIt) {
  const std::vector<std::vector<int>> splits = {{0, 4}, {0, 2, 4}, {0, 1, 1, 4}, {0, 0, 3, 4}};
  for (int year = 1; year <= 3; ++year) {
    // Odd spacing and a trailing blank line, larger than a chunk of the
    // copy: the standing copy keeps every byte.
    const std::string y = std::to_string(year);
    Write_file("study/sc1gr1." + y, kHeader + y + "\t1 2\n 3 4  5.5\n6 7 8\n9 10 11" +
                                        std::string(1 << 21, ' ') + "\n\n");
  }
  for (const std::vector<int>& bounds : splits) {
    for (int year = 1; year <= 3; ++year) {
      SCOPED_TRACE(std::to_string(bounds.size() - 1) + " parts, year " + std::to_string(year));
      const std::vector<PartEnd> ends = Update_in_parts(bounds, year);
      EXPECT_EQ(Read_file("out/sc1gr1.fil"), Read_file("study/sc1gr1." + std::to_string(year)));
      const std::vector<float> every_cell{float(year), 1, 2, 3, 4, 5.5f, 6, 7, 8, 9, 10, 11};
      for (std::size_t p = 0; p < ends.size(); ++p) {
        EXPECT_EQ(ends[p].status, NOT_ENDED) << ends[p].log;
        const HeldRows held = Held_rows(bounds, static_cast<int>(p));
        EXPECT_EQ(ends[p].cells, std::vector<float>(every_cell.begin() + 3 * held.first,
                                                    every_cell.begin() + 3 * held.end))
            << p;
      }
    }
  }
  EXPECT_EQ(Folder_files("out").size(), 1u);
}

// A year file that is missing or no file, and a standing copy that cannot
// be replaced: every part ends with the message of one process, and the
// standing copy stays as it was.
TEST_F(StandingCopiesInParts, ACopyThatCannotBeMadeEndsEveryPartAlike) {
  struct Failure {
    std::string what;
    std::string expected_log;
  };
  const Failure cases[] = {
      {"missing", "\n\n\n\n NO NEW FILE sc1gr1.2 \n\n"},
      {"fifo", "\n\n\n\n NO NEW FILE sc1gr1.2 \n\n"},
      {"folder at the copy",
       "\n\n\n\n\n ERROR: cannot write out/sc1gr1.fil: Is a directory \n\n\n\n\n"},
  };
  for (const Failure& f : cases) {
    SCOPED_TRACE(f.what);
    fs::remove_all("study/sc1gr1.2");
    if (f.what == "fifo") {
      ASSERT_EQ(mkfifo("study/sc1gr1.2", 0644), 0);
    }
    if (f.what == "folder at the copy") {
      Write_file("study/sc1gr1.2", kHeader + "1 1 1 1 1 1 1 1 1 1 1 1\n");
      fs::remove("out/sc1gr1.fil");
      fs::create_directory("out/sc1gr1.fil");
    }
    const std::string old_copy = Read_file("out/sc1gr1.fil");
    const PartEnd one = Update_as_one_process(2);
    EXPECT_EQ(one.status, EXIT_FATAL);
    EXPECT_EQ(one.log, f.expected_log);
    for (const std::vector<int>& bounds : {std::vector<int>{0, 4}, std::vector<int>{0, 2, 2, 4}})
      for (const PartEnd& end : Update_in_parts(bounds, 2)) {
        EXPECT_EQ(end.status, EXIT_FATAL);
        EXPECT_EQ(end.log, one.log);
      }
    EXPECT_EQ(Read_file("out/sc1gr1.fil"), old_copy);
  }
}

}  // namespace
}  // namespace tervano::testing
