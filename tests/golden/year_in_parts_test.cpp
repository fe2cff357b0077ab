// The preparation of a year in parts whose rows are split, each part
// reading and holding only its own rows and their halo: the split, the
// grids, the initial ages, the factors, the year's inputs with their checks
// and counts, the neighbourhood grids and the probabilities give every own
// row the bits one process gives it, and every part one process's log.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "files.h"
#include "input/input.h"
#include "run/run.h"
#include "state/state.h"
#include "study_area.h"
#include "test_dir.h"
#include "thread_parts.h"

namespace fs = std::filesystem;

namespace tervano::testing {
namespace {

constexpr int ROWS = 108;  // the most a classic study area has
constexpr int COLS = 12;

std::string Header() {
  return "ncols    " + std::to_string(COLS) + "\nnrows    " + std::to_string(ROWS) +
         "\nxllcorner  250000.000000\nyllcorner  9110000.000000\ncellsize   100.000000\n"
         "NODATA_value   -9999\n";
}

// The case with a neighbourhood and a location-specific addition, made 108
// rows tall: its grids drawn anew (rows of no data at the top, protected
// and no-data cells here and there), its windows up to the widest.
void Write_study_area(const fs::path& folder) {
  fs::copy(fs::path(TERVANO_CASES) / "neighbourhood_local_addition" / "input", folder);
  std::string main = Read_file((folder / "main.1").string());
  const std::string shape = "10 12";
  main.replace(main.find(shape), shape.size(), std::to_string(ROWS) + " " + std::to_string(COLS));
  Write_file((folder / "main.1").string(), main);

  std::mt19937 random(29);
  std::vector<int> region(ROWS * COLS);
  for (int i = 0; i < ROWS * COLS; ++i) {
    const int kind = static_cast<int>(random() % 9);
    region[i] = i / COLS < 20 || kind == 0 ? NODATA : kind == 1 ? PROTECTED_BASE : 0;
  }
  const auto grid = [&](const std::string& name, auto value) {
    Write_file((folder / name).string(), Header() + Grid_text(ROWS, COLS, [&](int r, int c) {
                                           return value(region[r * COLS + c]);
                                         }));
  };
  grid("region.fil", [](int code) { return std::to_string(code); });
  grid("cov_all.0", [&](int code) {
    return code == NODATA ? std::string("-9999") : std::to_string(random() % 3);
  });
  grid("age.0", [&](int) { return std::to_string(random() % 12); });
  for (const char* name : {"sc1gr0.fil", "sc1gr1.fil", "sc1gr1.1", "sc1gr1.2", "sc1gr1.3",
                           "sc1gr2.fil", "locspec0.fil", "locspec1.fil", "locspec2.fil"})
    grid(name,
         [&](int) { return std::to_string(static_cast<int>(random() % 2000) - 500) + "e-3"; });

  std::string neighmat = "0.3 0.2 0.4\n";
  for (int s : {24, 5, 0}) {
    neighmat += std::to_string(s) + "\n";
    for (int i = 0; i < (2 * s + 1) * (2 * s + 1); ++i)
      neighmat += std::to_string(random() % 5) + "." + std::to_string(random() % 100) + " ";
    neighmat += "\n";
  }
  Write_file((folder / "neighmat.txt").string(), neighmat);
}

// Prepare_run (which splits the rows when the run has parts) and the first
// year's inputs and probabilities.
void Prepare_first_year(RunContext& run) {
  ModelState& state = run.state;
  state.region_file_name = "region.fil";
  state.demand_file_name = "demand.in1";
  Prepare_run(run);
  Read_year_inputs(run);
  Calc_prob(state);
}

std::unique_ptr<RunContext> Run_in(const fs::path& study, const fs::path& output,
                                   const fs::path& maps) {
  fs::create_directories(output);
  auto run = std::make_unique<RunContext>();
  run->folders = {study.string(), output.string(), maps.string()};
  return run;
}

template <class Cell>
void Expect_own_rows_equal(const ModelState& part, const Grid<Cell>& of_part,
                           const Grid<Cell>& whole, const std::string& what) {
  const HeldRows& held = part.held;
  for (int r = held.own_first; r < held.own_end; ++r)
    for (int c = 0; c < part.ncols; ++c)
      ASSERT_EQ(std::bit_cast<std::uint32_t>(of_part[r - held.first][c]),
                std::bit_cast<std::uint32_t>(whole[r][c]))
          << what << ", row " << r << ", column " << c;
}

void Expect_part_as_one_process(const ModelState& part, const ModelState& one,
                                const std::string& what) {
  Expect_own_rows_equal(part, part.region_map, one.region_map, what + ", regions");
  Expect_own_rows_equal(part, part.cover_map, one.cover_map, what + ", cover");
  Expect_own_rows_equal(part, part.age_map, one.age_map, what + ", ages");
  for (std::size_t g = 0; g < one.grids.size(); ++g)
    Expect_own_rows_equal(part, part.grids[g], one.grids[g], what + ", grid " + std::to_string(g));
  for (int k = 0; k < one.n_cover; ++k) {
    const int type = one.cover_codes[k];
    Expect_own_rows_equal(part, part.prob_map[type], one.prob_map[type],
                          what + ", probabilities of type " + std::to_string(type));
  }
  for (int t = 0; t < one.n_cover; ++t)
    EXPECT_EQ(std::bit_cast<std::uint32_t>(part.fraction[t]),
              std::bit_cast<std::uint32_t>(one.fraction[t]))
        << what << ", share of type " << t;
  EXPECT_EQ(part.cells_in_region[0], one.cells_in_region[0]) << what;
  EXPECT_TRUE(part.random == one.random) << what << ", the generator";
}

class YearInPartsTest : public TempDirTest {};

TEST_F(YearInPartsTest, EveryOwnRowAndEveryLogIsOneProcesss) {
  const fs::path study = dir_ / "study";
  Write_study_area(study);
  const std::string read_ages = Read_file((study / "main.1").string());
  // The history line of the case reads the ages from age.0; mode 1 draws
  // them (up to age 7) from the run's generator.
  const std::string history = "\n0\n0\n1\n1\n";  // region switch, history, neighbourhood, ...
  ASSERT_NE(read_ages.find(history), std::string::npos);
  std::string draw_ages = read_ages;
  draw_ages.replace(draw_ages.find(history), history.size(), "\n0\n1\n7\n1\n1\n");
  for (const std::string& main : {read_ages, draw_ages}) {
    Write_file((study / "main.1").string(), main);
    SCOPED_TRACE(main);
    fs::remove_all(dir_ / "one");
    fs::remove_all(dir_ / "parts2");
    fs::remove_all(dir_ / "parts3");
    const auto one = Run_in(study, dir_ / "one", dir_ / "one");
    one->log.Open("log.fil", one->folders.output);
    Prepare_first_year(*one);
    one->log.Close();
    const std::string one_log = Read_file((dir_ / "one" / "log.fil").string());
    for (int count : {2, 3}) {
      ThreadParts parts(count);
      std::vector<std::unique_ptr<RunContext>> runs;
      const fs::path first = dir_ / ("parts" + std::to_string(count)) / "part0";
      for (int p = 0; p < count; ++p) {
        runs.push_back(Run_in(study, first.parent_path() / ("part" + std::to_string(p)), first));
        runs.back()->state.parts = &parts.Of(p);
      }
      parts.Run_each([&](int p) {
        RunContext& run = *runs[p];
        run.log.Open("log.fil", run.folders.output);
        Prepare_first_year(run);
        run.log.Close();
      });
      for (int p = 0; p < count; ++p) {
        const std::string what = std::to_string(count) + " parts, part " + std::to_string(p);
        const ModelState& part = runs[p]->state;
        EXPECT_TRUE(part.held.split) << what;
        EXPECT_LT(part.held.Count(), ROWS) << what << ": the part holds every row";
        Expect_part_as_one_process(part, one->state, what);
        EXPECT_EQ(Read_file((fs::path(runs[p]->folders.output) / "log.fil").string()), one_log)
            << what;
      }
    }
  }
}

}  // namespace
}  // namespace tervano::testing
