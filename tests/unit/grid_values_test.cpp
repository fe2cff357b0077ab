// Grids parsed on several threads: the same values, the same first fault
// and the same place where reading stops as one reader from the start,
// whatever the thread count and wherever the pieces are cut.
#include "input/grid_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "input/text_grid.h"
#include "input/tokens.h"
#include "reader_fixture.h"
#include "run/log.h"

namespace tervano::testing {
namespace {

// The helper threads of this test program, kept from test to test as a
// run keeps its own.
HelperThreads& Helpers() {
  static HelperThreads helpers;
  return helpers;
}

struct Outcome {
  long count = 0;
  std::string malformed;
  std::size_t end = 0;
  std::vector<int> values;  // the first `count`
  bool operator==(const Outcome&) const = default;
};

// One reader from the start, written here apart from the parallel code.
Outcome Read_one_by_one(std::string_view text, long wanted) {
  Outcome outcome;
  std::size_t pos = 0;
  std::string_view token;
  while (outcome.count < wanted && Next_token(text, pos, token)) {
    int value = 0;
    if (!TokenReader::Parse_int(token, value)) {
      outcome.malformed = std::string(token);
      return outcome;
    }
    outcome.values.push_back(value);
    ++outcome.count;
    outcome.end = pos;
  }
  return outcome;
}

// Values go into a grid wider than the shape asks (stride 9, 5 columns).
Outcome Read_in_pieces(std::string_view text, long wanted, int threads) {
  constexpr long columns = 5, stride = 9;
  std::vector<int> cells(static_cast<std::size_t>((wanted / columns + 1) * stride), -1);
  const auto parse = [](std::string_view token, int& value) {
    return TokenReader::Parse_int(token, value);
  };
  const ValuesTaken taken = Parse_values(Helpers(), text, 0, wanted, threads,
                                         GridCells<int>{cells.data(), columns, stride}, parse);
  Outcome outcome{taken.count, std::string(taken.malformed), taken.end, {}};
  for (long i = 0; i < taken.count; ++i)
    outcome.values.push_back(cells[i / columns * stride + i % columns]);
  return outcome;
}

// A text of uneven lines: none to five values a line, blank lines, tabs,
// carriage returns, trailing blanks.
std::string Uneven_text(std::mt19937& random, int lines) {
  std::string text;
  int next = 0;
  for (int line = 0; line < lines; ++line) {
    const int values = static_cast<int>(random() % 6);
    for (int v = 0; v < values; ++v) {
      text += random() % 4 == 0 ? "\t" : " ";
      text += std::to_string(next++);
    }
    text += random() % 5 == 0 ? " \r\n" : "\n";
  }
  return text;
}

// Replaces the value `index` (counted from 0) by a token that is no integer.
std::string With_bad_value(std::string text, long index, const std::string& bad) {
  std::size_t pos = 0;
  std::string_view token;
  for (long i = 0; Next_token(text, pos, token); ++i)
    if (i == index) return text.replace(pos - token.size(), token.size(), bad);
  return text;
}

TEST(ParallelGridValues, EveryThreadCountMeetsTheFirstFaultOfOneReader) {
  std::mt19937 random(11);
  for (int round = 0; round < 2; ++round) {
    const std::string clean = Uneven_text(random, 40);
    const long total = Read_one_by_one(clean, 1 << 20).count;
    std::vector<std::string> texts = {clean, clean + "7",
                                      "\n\n" + clean.substr(0, clean.size() / 2)};
    // One bad value at every place, and two: the earlier one counts.
    for (long i = 0; i < total; ++i)
      texts.push_back(With_bad_value(clean, i, std::string("x") + std::to_string(i)));
    for (long i = 0; i + 7 < total; i += 5)
      texts.push_back(With_bad_value(With_bad_value(clean, i + 7, "1.5"), i, "--"));
    for (const std::string& text : texts)
      for (const long wanted : {total / 2, total - 1, total, total + 3}) {
        const Outcome expected = Read_one_by_one(text, wanted);
        for (const int threads : {1, 2, 3, 5, 8})
          ASSERT_EQ(Read_in_pieces(text, wanted, threads), expected)
              << threads << " threads, " << wanted << " values of:\n"
              << text;
      }
  }
}

TEST(ParallelGridValues, PiecesBeginAtLineStartsAndCoverTheText) {
  const std::string text = "1 2\n3 4 5\n\n6\n7 8 9 10\n";
  for (int pieces = 1; pieces <= 12; ++pieces) {
    const std::vector<TextPiece> cut = Cut_at_line_starts(text, 2, pieces);
    ASSERT_FALSE(cut.empty());
    EXPECT_LE(cut.size(), static_cast<std::size_t>(pieces));
    EXPECT_EQ(cut.front().begin, 2u);
    EXPECT_EQ(cut.back().end, text.size());
    for (std::size_t p = 1; p < cut.size(); ++p) {
      EXPECT_EQ(cut[p].begin, cut[p - 1].end);
      EXPECT_EQ(text[cut[p].begin - 1], '\n');
    }
    EXPECT_EQ(Count_values(Helpers(), text, 2, pieces), 9);
  }
  EXPECT_EQ(Cut_at_line_starts("1 2 3 4 5 6 7 8", 0, 4).size(), 1u);  // one line: one piece
}

// ------------------------------------------------ through the run's readers

constexpr int SIDE = 256;

unsigned Draw(std::mt19937& random) {
  return static_cast<unsigned>(random());
}  // 65536 cells: four threads' worth

class ParallelGridReadTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    state.nrows = SIDE;
    state.ncols = SIDE;
    state.n_cover = 2;
    state.n_total_factors = 1;
    Make_mat(state, run_.log);
    ASSERT_TRUE(run_.log.Open("log.fil", "."));
  }

  // The grid file "grid.txt": a six-line header, then the body.
  void Write_grid(const std::string& body) {
    Write_file(
        "grid.txt",
        "ncols 256\nnrows 256\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9\n" + body);
  }

  // The cover map read from grid.txt on `threads` threads, or the message
  // that ended the run.
  std::string Read_cover_grid(int threads) {
    state.threads = threads;
    state.output_switch = 1;
    TokenReader reader(run_.log, "");
    const int status = Exit_status_of([&] {
      if (!Open_grid_file(run_, reader, "grid.txt")) return;
      Read_grid(state, reader, state.cover_map);
    });
    run_.log.Flush();
    const std::string log = Read_file("log.fil");
    run_.log.Open("log.fil", ".");
    return status == NOT_ENDED ? "read" : log;
  }

  std::vector<float> Factor_read(int threads) {
    state.threads = threads;
    state.output_switch = 1;
    TokenReader reader(run_.log, "");
    EXPECT_TRUE(Open_grid_file(run_, reader, "grid.txt"));
    Read_grid(state, reader, state.grids[0]);
    return {state.grids[0].data(), state.grids[0].data() + SIDE * SIDE};
  }
};

// Rows of `per_line` values each, value i being i % 7.
std::string Body(int per_line, long values = long{SIDE} * SIDE) {
  std::string body;
  for (long i = 0; i < values; ++i) {
    body += std::to_string(i % 7);
    body += (i + 1) % per_line == 0 ? '\n' : ' ';
  }
  return body;
}

TEST_F(ParallelGridReadTest, MalformedGridsEndTheRunWithTheSameMessageOnEveryThreadCount) {
  const long cells = long{SIDE} * SIDE;
  const std::string body = Body(SIDE);
  const struct {
    const char* name;
    std::string body;
    std::string message;  // "read" when the grid reads
  } cases[] = {
      {"first value", With_bad_value(body, 0, "a"), "value 1 \"a\" is not an integer"},
      {"start of a later line", With_bad_value(body, 3 * SIDE * 64, "1e3"),
       "value 49153 \"1e3\" is not an integer"},
      {"two bad lines: the first counts",
       With_bad_value(With_bad_value(body, cells - 5, "?"), 20000, "2.0"),
       "value 20001 \"2.0\" is not an integer"},
      {"last value", With_bad_value(body, cells - 1, "-"), "value 65536 \"-\" is not an integer"},
      {"one value short", Body(SIDE, cells - 1), "value 65536 is missing"},
      {"half the values", Body(100, cells / 2), "value 32769 is missing"},
      {"bad values after the last cell", body + "junk\nx y\n", "read"},
      {"one long line", Body(1 << 30), "read"},
      {"one long line with a bad value", With_bad_value(Body(1 << 30), 40000, "4,5"),
       "value 40001 \"4,5\" is not an integer"},
  };
  for (const auto& c : cases) {
    Write_grid(c.body);
    const std::string one = Read_cover_grid(1);
    EXPECT_NE(one.find(c.message), std::string::npos) << c.name << ": " << one;
    for (const int threads : {2, 4}) EXPECT_EQ(Read_cover_grid(threads), one) << c.name;
  }
}

TEST_F(ParallelGridReadTest, LargeGridsReadToTheSameBitsOnEveryThreadCount) {
  // Reals of every form the reader takes, lines of uneven length.
  std::mt19937 random(5);
  std::string body;
  for (long i = 0; i < long{SIDE} * SIDE; ++i) {
    char token[64];
    switch (random() % 4) {
      case 0:
        std::snprintf(token, sizeof token, "%.9g", std::ldexp(double(random()), -20));
        break;
      case 1:
        std::snprintf(token, sizeof token, "-%u.%u", Draw(random) % 1000, Draw(random));
        break;
      case 2:
        std::snprintf(token, sizeof token, "%ue-%u", Draw(random) % 100000, Draw(random) % 45);
        break;
      default:
        std::snprintf(token, sizeof token, "+%u", Draw(random) % 100);
        break;
    }
    body += token;
    body += random() % 97 == 0 ? "\n" : " ";
  }
  Write_grid(body);
  // One value at a time, as a run read them before.
  TokenReader reader(run_.log, "");
  ASSERT_TRUE(reader.Open("grid.txt"));
  reader.Skip_header();
  std::vector<float> expected;
  for (long i = 0; i < long{SIDE} * SIDE; ++i) expected.push_back(reader.Read_real());
  for (const int threads : {1, 2, 4}) {
    const std::vector<float> read = Factor_read(threads);
    ASSERT_EQ(std::memcmp(read.data(), expected.data(), read.size() * sizeof(float)), 0)
        << threads << " threads";
  }
}

TEST(ParallelTextGrid, ToolsReadTheSameGridAndFaultOnEveryThreadCount) {
  const long cells = long{SIDE} * SIDE;
  const std::string header = "ncols 256\nnrows 256\nxllcorner 0\nyllcorner 0\ncellsize 1\n";
  const std::string body = Body(SIDE);
  for (const std::string& text :
       {header + body, header + With_bad_value(body, 50000, "x"), header + Body(SIDE, cells - 3),
        header + body + "9\n", header + With_bad_value(body, 100, "1e9x") + "9\n"}) {
    GridRequest request;
    TextGrid<int> one;
    const auto problem = Parse_text_grid(text, "g", request, one);
    for (const int threads : {2, 4}) {
      request.threads = threads;
      TextGrid<int> many;
      const auto found = Parse_text_grid(text, "g", request, many);
      EXPECT_EQ(found ? Describe(*found) : "read", problem ? Describe(*problem) : "read")
          << threads << " threads";
      if (!problem) {
        EXPECT_EQ(many.values, one.values);
      }
      EXPECT_EQ(Grid_shape_disagreement(text, 256, 255, false, Helpers(), threads),
                Grid_shape_disagreement(text, 256, 255, false));
    }
  }
}

}  // namespace
}  // namespace tervano::testing
