// Grid files read by the parts of a run, each part only the values of its
// held rows: on every number of parts, each part's rows, warnings and fault
// are those of one process reading the whole file.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/cell_parts.h"
#include "input/shared_grid_file.h"
#include "input/tokens.h"
#include "test_dir.h"
#include "thread_parts.h"

namespace tervano::testing {
namespace {

// A grid file's values and how they are laid out in it.
struct GridText {
  int nrows = 0, ncols = 0;
  bool reals = false;
  std::vector<std::string> values;  // row-major
};

GridText Random_values(int nrows, int ncols, bool reals, unsigned seed) {
  GridText grid{nrows, ncols, reals, {}};
  std::mt19937 random(seed);
  for (int i = 0; i < nrows * ncols; ++i) {
    const int v = static_cast<int>(random() % 20000) - 10000;
    grid.values.push_back(reals ? std::to_string(v / 100) + "." + std::to_string(std::abs(v) % 100)
                                : std::to_string(v));
  }
  return grid;
}

std::string Header(int nrows, int ncols, const char* eol = "\n") {
  return "ncols " + std::to_string(ncols) + eol + "nrows " + std::to_string(nrows) + eol +
         "xllcorner 0" + eol + "yllcorner 0" + eol + "cellsize 1" + eol + "NODATA_value -9999" +
         eol;
}

// The values a row to a line.
std::string Rows_per_line(const GridText& grid, const char* eol = "\n") {
  std::string text;
  for (std::size_t i = 0; i < grid.values.size(); ++i)
    text += grid.values[i] + ((i + 1) % grid.ncols == 0 ? eol : " ");
  return text;
}

// The values over lines of any length, with runs of white space.
std::string Any_lines(const GridText& grid, unsigned seed) {
  std::mt19937 random(seed);
  std::string text;
  for (const std::string& value : grid.values) {
    text += value;
    const unsigned r = random() % 10;
    text += r == 0 ? "\r\n" : r == 1 ? "\n\n" : r == 2 ? " \t " : r == 3 ? "\n" : " ";
  }
  return text;
}

struct HeldCase {
  std::string name;
  int nrows, ncols;
  bool header;  // output_switch > 0: six header lines are passed
  bool reals;
  std::string text;
};

void PrintTo(const HeldCase& c, std::ostream* out) { *out << c.name; }

// What one reading of the file gave: the held rows' values, the log (the
// fault's message) and the events (the warnings).
struct Reading {
  std::vector<double> values;
  std::string log;
  std::vector<std::string> events;
  bool ended = false;
};

class HeldRowsReading : public TempDirTest, public ::testing::WithParamInterface<HeldCase> {
 protected:
  Reading Read(const HeldCase& c, CellParts* parts, HeldRows held, int threads) {
    RecordingEvents events;
    RunContext run(events);
    run.folders.study = dir_.string();
    ModelState& state = run.state;
    state.nrows = c.nrows;
    state.ncols = c.ncols;
    state.output_switch = c.header ? 1 : 0;
    state.year = 1;
    state.threads = threads;
    state.parts = parts;
    state.held = held;
    const std::string log_name = "log" + std::to_string(parts ? parts->Part() : -1) + ".fil";
    EXPECT_TRUE(run.log.Open((dir_ / log_name).string(), dir_.string()));
    // Rows longer than the study area's, as a grid of larger capacity has.
    IntGrid ints;
    RealGrid reals;
    ints.allocate(held.Count(), c.ncols + 3);
    reals.allocate(held.Count(), c.ncols + 3);
    Reading reading;
    TokenReader reader(run.log, run.folders.study);
    try {
      EXPECT_TRUE(Open_grid_file(run, reader, "grid.fil"));
      if (c.reals)
        Read_grid(state, reader, reals);
      else
        Read_grid(state, reader, ints);
    } catch (const RunError&) {
      reading.ended = true;
    }
    run.log.Close();
    reading.log = Read_file(dir_ / log_name);
    reading.events = events.calls;
    for (int r = 0; r < held.Count(); ++r)
      for (int col = 0; col < c.ncols; ++col)
        reading.values.push_back(c.reals ? reals[r][col] : ints[r][col]);
    return reading;
  }

  // Part p of `parts` owns an equal share of the rows and holds `halo` rows
  // more on each side.
  static HeldRows Held_of(int nrows, int p, int parts, int halo) {
    const int own_first = nrows * p / parts, own_end = nrows * (p + 1) / parts;
    return {std::max(0, own_first - halo), std::min(nrows, own_end + halo), own_first, own_end,
            true};
  }

  void Expect_parts_read_as_one_process(const HeldCase& c, int threads) {
    Write_file(dir_ / "grid.fil", c.text);
    const HeldRows every{0, c.nrows, 0, c.nrows, false};
    const Reading one = Read(c, nullptr, every, threads);
    for (int parts = 1; parts <= 4; ++parts)
      for (const int halo : {0, 2}) {
        ThreadParts threads_parts(parts);
        std::vector<Reading> by_part(parts);
        std::vector<HeldRows> held(parts);
        threads_parts.Run_each([&](int p) {
          held[p] = Held_of(c.nrows, p, parts, halo);
          by_part[p] = Read(c, &threads_parts.Of(p), held[p], threads);
        });
        for (int p = 0; p < parts; ++p) {
          SCOPED_TRACE(std::to_string(parts) + " parts, halo " + std::to_string(halo) + ", part " +
                       std::to_string(p));
          EXPECT_EQ(by_part[p].log, one.log);
          EXPECT_EQ(by_part[p].events, one.events);
          EXPECT_EQ(by_part[p].ended, one.ended);
          if (one.ended) continue;
          const std::vector<double> rows(one.values.begin() + held[p].first * c.ncols,
                                         one.values.begin() + held[p].end * c.ncols);
          EXPECT_EQ(by_part[p].values, rows);
        }
      }
  }
};

TEST_P(HeldRowsReading, EveryPartReadsItsRowsAsOneProcess) {
  Expect_parts_read_as_one_process(GetParam(), 1);
}

std::vector<HeldCase> Cases() {
  const GridText ints = Random_values(7, 5, false, 1);
  const GridText reals = Random_values(9, 4, true, 2);
  std::vector<HeldCase> cases = {
      {"RowPerLine", 7, 5, true, false, Header(7, 5) + Rows_per_line(ints)},
      {"CrlfAndByteOrderMarkWithoutHeader", 9, 4, false, true,
       "\xEF\xBB\xBF" + Rows_per_line(reals, "\r\n")},
      // Counted from the first byte, a mark before a line break is a value.
      {"ByteOrderMarkAloneOnItsLine", 9, 4, false, true, "\xEF\xBB\xBF\n" + Rows_per_line(reals)},
      {"ByteOrderMarkBeforeTheHeader", 9, 4, true, true,
       "\xEF\xBB\xBF" + Header(9, 4, "\r\n") + Rows_per_line(reals, "\r\n")},
      {"RowsSpreadOverLinesOddly", 9, 4, true, true, Header(9, 4) + Any_lines(reals, 3)},
      {"AllValuesOnOneLine", 7, 5, false, false, Any_lines(ints, 4) + " "},
      {"LinesLongerThanRows", 7, 5, true, false,
       Header(7, 5) + Rows_per_line({1, 35, false, ints.values})},
      // More values than cells, and a header that disagrees: a warning.
      {"TooManyValues", 7, 5, true, false,
       Header(8, 5) + Rows_per_line(ints) + Rows_per_line({1, 5, false, ints.values})},
      {"FiveLineHeader", 7, 5, true, false,
       "ncols 5\nnrows 7\nxllcorner 0\nyllcorner 0\ncellsize 1\n" + Rows_per_line(ints)},
      {"HeaderEndsEarly", 7, 5, true, false, "ncols 5\nnrows 7\n1 2 3\n"},
  };
  const auto with = [](GridText grid, std::vector<std::pair<int, std::string>> changes) {
    for (const auto& [index, token] : changes) grid.values[index] = token;
    return grid;
  };
  // A malformed value in each row in turn: some part's own row, the halo
  // row of its neighbours.
  for (int row = 0; row < 7; ++row)
    cases.push_back({"MalformedInRow" + std::to_string(row), 7, 5, true, false,
                     Header(7, 5) + Rows_per_line(with(ints, {{row * 5 + 2, "1x"}}))});
  cases.push_back({"MalformedRealsNearTheStartAndTheEnd", 9, 4, true, true,
                   Header(9, 4) + Any_lines(with(reals, {{5, "1,5"}, {31, "nan"}}), 5)});
  cases.push_back({"LongMalformedToken", 7, 5, false, false,
                   Rows_per_line(with(ints, {{20, std::string(60, '7') + "z"}}))});
  GridText short_grid = ints;
  short_grid.values.resize(32);
  cases.push_back({"MissingAtTheEnd", 7, 5, true, false, Header(7, 5) + Rows_per_line(short_grid)});
  short_grid.values.resize(9);
  cases.push_back({"LastRowsMissing", 7, 5, true, false, Header(7, 5) + Rows_per_line(short_grid)});
  cases.push_back({"NoValues", 7, 5, true, false, Header(7, 5)});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, HeldRowsReading, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<HeldCase>& info) {
                           return info.param.name;
                         });

// A grid large enough to be parsed on several threads within a part.
TEST_F(HeldRowsReading, LargeGridOnSeveralThreads) {
  const GridText reals = Random_values(300, 250, true, 6);
  Expect_parts_read_as_one_process(
      {"Large", 300, 250, true, true, Header(300, 250) + Any_lines(reals, 7)}, 4);
  GridText faulty = Random_values(300, 250, false, 8);
  faulty.values[250 * 210 + 3] = "-";
  faulty.values[250 * 290] = "+";
  Expect_parts_read_as_one_process({"LargeFaulty", 300, 250, false, false, Any_lines(faulty, 9)},
                                   4);
}

// Chunks of a few bytes cut between every two values: a part still takes
// exactly the values it wants, from the mark of the first one it said it
// wants or from the start of a share, and stops at the first that does not
// parse.
TEST_F(HeldRowsReading, ChunksOfAnySizeGiveTheWantedValues) {
  GridText grid = Random_values(6, 7, false, 10);
  grid.values[30] = "x";
  Write_file(dir_ / "grid.fil", Header(6, 7) + Any_lines(grid, 11));
  const std::vector<long long> firsts = {0, 3, 14, 29, 31, 41};
  for (const std::size_t chunk_bytes : {1, 2, 3, 5, 8, 13, 1 << 20}) {
    ThreadParts parts(3);
    parts.Run_each([&](int p) {
      HelperThreads helpers;
      for (std::size_t f = 0; f < firsts.size(); ++f) {
        // Each part says it wants a different first value.
        const long long said = firsts[(f + p) % firsts.size()];
        SharedGridFile file(chunk_bytes);
        ASSERT_TRUE(file.Open((dir_ / "grid.fil").string(), true, said, parts.Of(p), helpers, 1));
        EXPECT_EQ(file.values(), 42);
        for (const long long first : {said, firsts[f]}) {
          std::vector<std::int32_t> cells(42, 0);
          const long long wanted = std::min(12LL, 42 - first);
          const HeldValuesTaken taken =
              file.Read(first, wanted, GridCells<std::int32_t>{cells.data(), 7, 7}, helpers, 1);
          const long long good = first <= 30 && 30 < first + wanted ? 30 - first : wanted;
          EXPECT_EQ(taken.count, good) << chunk_bytes << " bytes, from " << first;
          EXPECT_EQ(taken.malformed, good < wanted ? "x" : "");
          for (long long i = 0; i < good; ++i)
            EXPECT_EQ(cells[i], std::stoi(grid.values[first + i])) << first + i;
        }
      }
    });
  }
}

// Each part reads its share of the bytes to count its values, and then the
// bytes of its held rows from a mark shortly before them: far from the
// whole file.
TEST_F(HeldRowsReading, EachPartReadsItsShareAndItsRowsNotTheWholeFile) {
  constexpr int NROWS = 600, NCOLS = 400, PARTS = 3, HALO = 2;
  constexpr std::size_t CHUNK_BYTES = 16 << 10;
  const GridText grid = Random_values(NROWS, NCOLS, true, 12);
  const std::string text = Header(NROWS, NCOLS) + Rows_per_line(grid);
  Write_file(dir_ / "grid.fil", text);
  ThreadParts parts(PARTS);
  std::vector<long long> bytes(PARTS);
  parts.Run_each([&](int p) {
    const HeldRows held = Held_of(NROWS, p, PARTS, HALO);
    HelperThreads helpers;
    SharedGridFile file(CHUNK_BYTES);
    ASSERT_TRUE(file.Open((dir_ / "grid.fil").string(), true, 1LL * held.first * NCOLS, parts.Of(p),
                          helpers, 1));
    std::vector<float> cells(static_cast<std::size_t>(held.Count()) * NCOLS);
    const HeldValuesTaken taken =
        file.Read(1LL * held.first * NCOLS, 1LL * held.Count() * NCOLS,
                  GridCells<float>{cells.data(), NCOLS, NCOLS}, helpers, 1);
    EXPECT_EQ(taken.count, 1LL * held.Count() * NCOLS);
    bytes[p] = file.bytes_read();
  });
  // A third of the file to count, a little more than a third to read, and
  // a few chunks and searches for line starts.
  const double size = static_cast<double>(text.size());
  for (int p = 0; p < PARTS; ++p) {
    EXPECT_LT(bytes[p], 0.72 * size + 4.0 * CHUNK_BYTES) << "part " << p;
    EXPECT_GT(bytes[p], 0.66 * size) << "part " << p;
  }
}

}  // namespace
}  // namespace tervano::testing
