// A study area whose rows are split over parts, each part holding its own
// rows and the halo rows around them: the year's preparation (the checks
// and counts of the region and cover maps, the neighbourhood grids, the
// probabilities, the ages) gives every own row the bits one process gives
// it, and every part the same counts, shares, log and faults.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/row_split.h"
#include "input/input.h"
#include "input/neighmat.h"
#include "run/run_error.h"
#include "state/state.h"
#include "test_dir.h"
#include "thread_parts.h"

namespace tervano::testing {
namespace {

constexpr int TYPES = 3;

// A study area's whole grids, row by row.
struct Area {
  int nrows = 0;
  int ncols = 0;
  std::vector<std::int32_t> region, cover;
  std::vector<float> factor;  // the one location factor

  std::vector<long long> Allocatable_by_row() const {
    std::vector<long long> by_row(nrows, 0);
    for (int i = 0; i < nrows * ncols; ++i) by_row[i / ncols] += region[i] >= FIRST_ALLOCATABLE;
    return by_row;
  }
};

// Rows of no data above, then region 0 with protected and no-data cells
// here and there, so that the parts' blocks differ in length; every cell
// with data holds a cover type.
Area Random_area(int nrows, int ncols, unsigned seed) {
  std::mt19937 random(seed);
  Area area{nrows, ncols, {}, {}, {}};
  for (int i = 0; i < nrows * ncols; ++i) {
    const int kind = static_cast<int>(random() % 8);
    const bool above = i / ncols < nrows / 5;
    area.region.push_back(above || kind == 0 ? NODATA : kind == 1 ? PROTECTED_BASE : 0);
    area.cover.push_back(area.region.back() == NODATA ? NODATA
                                                      : static_cast<int>(random() % TYPES));
    area.factor.push_back(static_cast<float>(random() % 1000) / 250.0f - 2.0f);
  }
  return area;
}

// The run's counts, tables and grids for the area, over the rows `held`
// (split: a part's) or every row; the grids hold the area's values.
void Set_up(ModelState& state, const Area& area, const HeldRows* held) {
  state.nrows = area.nrows;
  state.ncols = area.ncols;
  state.n_cover = TYPES;
  state.n_regions = 1;
  state.n_total_factors = 1;
  state.neigh_switch = 1;
  state.max_age = 40;
  state.year = 1;
  state.region_file_name = "region.fil";
  for (int t = 0; t < TYPES; ++t) {
    state.cover_codes[t] = t;
    state.fraction[t] = 0.2f + 0.1f * t;  // the whole map's, as Read_cover gives
    state.loc_const[0][t] = 0.5 - t;
    state.loc_nterms[0][t] = 1;
    state.loc_factor[0][t] = {0};
    state.loc_coef[0][t] = {0.75f + t};
    state.nbh_const[0][t] = -0.25;
    state.nbh_nterms[0][t] = 1;
    state.nbh_factor[0][t] = {Neighbourhood_slot(state, t)};
    state.nbh_coef[0][t] = {1.5f};
  }
  if (held != nullptr) state.held = *held;
  RunLog log;
  Make_mat(state, log);
  const int first = state.held.first;
  for (int r = 0; r < state.held.Count(); ++r)
    for (int c = 0; c < area.ncols; ++c) {
      const int cell = (first + r) * area.ncols + c;
      state.region_map[r][c] = area.region[cell];
      state.cover_map[r][c] = area.cover[cell];
      state.grids[0][r][c] = area.factor[cell];
    }
}

// One run's context per part, each over its rows of the same split.
class PartRuns {
 public:
  PartRuns(const Area& area, int parts, int halo) : parts_(parts) {
    const std::vector<long long> by_row = area.Allocatable_by_row();
    for (int p = 0; p < parts; ++p) {
      runs_.push_back(std::make_unique<RunContext>());
      const HeldRows held = Held_rows_of_part(by_row, p, parts, halo);
      ModelState& state = runs_.back()->state;
      state.parts = &parts_.Of(p);
      Set_up(state, area, &held);
    }
  }
  int Parts() const { return parts_.Parts(); }
  RunContext& Run(int part) { return *runs_[part]; }
  void Each(const std::function<void(RunContext&)>& step) {
    parts_.Run_each([&](int p) { step(*runs_[p]); });
  }

 private:
  ThreadParts parts_;
  std::vector<std::unique_ptr<RunContext>> runs_;
};

// Rows [first, end) of the study area in the part's grid hold the bits of
// the same rows of the whole grid.
template <class Cell>
void Expect_rows_equal(const ModelState& part, const Grid<Cell>& of_part, const Grid<Cell>& whole,
                       int first, int end, const std::string& what) {
  for (int r = first; r < end; ++r)
    for (int c = 0; c < part.ncols; ++c)
      ASSERT_EQ(std::bit_cast<std::uint32_t>(of_part[r - part.held.first][c]),
                std::bit_cast<std::uint32_t>(whole[r][c]))
          << what << ", row " << r << ", column " << c;
}

template <class Cell>
void Expect_own_rows_equal(const ModelState& part, const Grid<Cell>& of_part,
                           const Grid<Cell>& whole, const std::string& what) {
  Expect_rows_equal(part, of_part, whole, part.held.own_first, part.held.own_end, what);
}

// A neighmat.txt with these half-widths and weights of several kinds.
std::string Neighmat(const std::vector<int>& half_widths, unsigned seed) {
  std::mt19937 random(seed);
  std::string text = "0.25 0.5 0.75\n";
  for (int s : half_widths) {
    text += std::to_string(s) + "\n";
    for (int i = 0; i < (2 * s + 1) * (2 * s + 1); ++i)
      text += std::to_string(static_cast<int>(random() % 7) - 1) + "." +
              std::to_string(random() % 1000) + " ";
    text += "\n";
  }
  return text;
}

class RowsInPartsTest : public TempDirTest {};

TEST_F(RowsInPartsTest, NeighbourhoodGridsAndProbabilitiesOfOwnRowsAreOneProcesssBits) {
  // Types 0 and 1 share a window (summed together), type 2 has its own.
  const std::vector<std::vector<int>> windows = {{1, 1, 0},    {2, 2, 5},    {7, 7, 1},
                                                 {13, 13, 24}, {24, 24, 23}, {24, 24, -1}};
  const Area area = Random_area(150, 9, 5);
  for (const std::vector<int>& window : windows) {
    Write_file("neighmat.txt", Neighmat(window, 7 + window[2]));
    RunContext whole;
    Set_up(whole.state, area, nullptr);
    Calc_neigh(whole);
    Calc_prob(whole.state);
    for (int parts : {1, 2, 3}) {
      PartRuns runs(area, parts, MAX_HALF_WIDTH);
      runs.Each([](RunContext& run) {
        Calc_neigh(run);
        Calc_prob(run.state);
      });
      for (int p = 0; p < parts; ++p) {
        const ModelState& part = runs.Run(p).state;
        const std::string what = "half-width " + std::to_string(window[0]) + ", " +
                                 std::to_string(parts) + " parts, part " + std::to_string(p);
        for (int t = 0; t < TYPES; ++t) {
          const int slot = Neighbourhood_slot(part, t);
          Expect_own_rows_equal(part, part.grids[slot], whole.state.grids[slot],
                                what + ", neighbourhood grid of type " + std::to_string(t));
          Expect_own_rows_equal(part, part.prob_map[t], whole.state.prob_map[t],
                                what + ", probabilities of type " + std::to_string(t));
        }
      }
    }
  }
}

TEST_F(RowsInPartsTest, AgesAreDrawnAndAdvancedAsInOneProcess) {
  const Area area = Random_area(60, 7, 9);
  RunContext whole;
  Set_up(whole.state, area, nullptr);
  whole.state.random.seed(17);
  Draw_initial_ages(whole.state);
  for (int parts : {2, 3}) {
    PartRuns runs(area, parts, MAX_HALF_WIDTH);
    runs.Each([](RunContext& run) {
      run.state.random.seed(17);
      Draw_initial_ages(run.state);
    });
    for (int p = 0; p < parts; ++p) {
      const ModelState& part = runs.Run(p).state;
      // The halo rows' ages too: every held row is drawn.
      Expect_rows_equal(part, part.age_map, whole.state.age_map, part.held.first, part.held.end,
                        "drawn ages");
      EXPECT_TRUE(part.random == whole.state.random) << "the generator after part " << p;
    }
  }
  // A year's allocation keeps some cells' types: they age, the others
  // start again.
  std::mt19937 random(3);
  std::vector<std::int32_t> kept(area.region.size());
  for (auto& cell : kept) cell = static_cast<std::int32_t>(random() % 2);
  const auto allocate = [&](ModelState& state) {
    for (int r = 0; r < state.held.Count(); ++r)
      for (int c = 0; c < state.ncols; ++c) {
        const int type = state.cover_map[r][c];
        if (type >= 0) state.alloc_map[type][r][c] = kept[(state.held.first + r) * state.ncols + c];
      }
  };
  allocate(whole.state);
  Advance_ages(whole.state);
  PartRuns runs(area, 3, MAX_HALF_WIDTH);
  runs.Each([&](RunContext& run) {
    run.state.random.seed(17);
    Draw_initial_ages(run.state);
    allocate(run.state);
    Advance_ages(run.state);
  });
  for (int p = 0; p < 3; ++p)
    Expect_own_rows_equal(runs.Run(p).state, runs.Run(p).state.age_map, whole.state.age_map,
                          "advanced ages of part " + std::to_string(p));
}

// The region and cover maps' log, counts and shares.
struct MapSummary {
  std::string log;
  int cells_in_region = 0;
  std::vector<std::uint32_t> fractions;
  std::string fault;  // the reason the run ended with, if it did
};

MapSummary Check_maps(RunContext& run, const std::string& log_name) {
  MapSummary summary;
  run.log.Open(log_name, ".");
  try {
    Set_cover_shares(run);
    Check_region_map(run);
  } catch (const RunError& error) {
    summary.fault = error.what();
  }
  run.log.Close();
  summary.log = Read_file(log_name);
  summary.cells_in_region = run.state.cells_in_region[0];
  for (int t = 0; t < TYPES; ++t)
    summary.fractions.push_back(std::bit_cast<std::uint32_t>(run.state.fraction[t]));
  return summary;
}

// Bad cells, by study-area cell index, and what makes them bad.
struct BadCells {
  const char* name;
  std::vector<int> region_codes;  // cells given region code 1 (of no region)
  std::vector<int> cover_types;   // cells with data given type 7
};

class MapChecksInParts : public TempDirTest, public ::testing::WithParamInterface<BadCells> {};

TEST_P(MapChecksInParts, EveryPartLogsCountsAndEndsAsOneProcess) {
  const BadCells& bad = GetParam();
  Area area = Random_area(90, 8, 21);
  for (int cell : bad.region_codes) area.region[cell] = 1;
  for (int cell : bad.cover_types) {
    if (area.region[cell] == NODATA) area.region[cell] = 0;
    area.cover[cell] = 7;
  }
  RunContext whole;
  Set_up(whole.state, area, nullptr);
  const MapSummary expected = Check_maps(whole, "log.whole");
  for (int parts : {2, 3}) {
    PartRuns runs(area, parts, MAX_HALF_WIDTH);
    std::vector<MapSummary> summaries(parts);
    runs.Each([&](RunContext& run) {
      const int p = run.state.parts->Part();
      summaries[p] = Check_maps(run, "log." + std::to_string(p));
    });
    for (int p = 0; p < parts; ++p) {
      const std::string what = std::to_string(parts) + " parts, part " + std::to_string(p);
      EXPECT_EQ(summaries[p].log, expected.log) << what;
      EXPECT_EQ(summaries[p].fault, expected.fault) << what;
      EXPECT_EQ(summaries[p].fractions, expected.fractions) << what;
      if (expected.fault.empty()) {
        EXPECT_EQ(summaries[p].cells_in_region, expected.cells_in_region) << what;
      }
    }
  }
}

// 90 rows of 8 cells: with 3 parts the own rows begin near rows 18 + 24k,
// and the halo rows of a part are another's own rows.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapChecksInParts,
    ::testing::Values(BadCells{"None", {}, {}},
                      BadCells{"RegionCodeInTheLastRows", {89 * 8 + 3}, {}},
                      // Row 50 is a halo row of the parts around its owner.
                      BadCells{"RegionCodeInAHaloRowOfOthers", {50 * 8}, {}},
                      BadCells{
                          "TheFirstOfTwoRegionCodesInDifferentParts", {80 * 8 + 1, 30 * 8 + 5}, {}},
                      BadCells{"RegionCodeBeforeACoverType", {85 * 8}, {25 * 8 + 2}},
                      BadCells{"TheFirstOfTwoCoverTypes", {}, {70 * 8 + 7, 40 * 8 + 1}}),
    [](const ::testing::TestParamInfo<BadCells>& info) { return info.param.name; });

}  // namespace
}  // namespace tervano::testing
