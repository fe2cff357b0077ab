/*
 * Checks how text becomes numbers, first token by token and then through a reader working on small
 * files. The token tests call the static parsers of TokenReader and look at both the verdict and
 * the value, with the C library's conversions as the yardstick for reals. The file tests open a
 * reader on a file in a temporary folder, so they also cover its state: the header, the count of
 * values read and the start of the file. Reads that must fail go through one fixture helper, which
 * compares the run's exit status and log text.
 */
#include "input/tokens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "recording_events.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

struct RealCase {
  const char* token;
  bool accepted;
};

TEST(TokenParsing, RealFieldsTakeOnlyPlainDecimals) {
  // strtof would take "inf", "nan" and "0x1p3" whole, and the leading 1 of "1,5", "1e" and "1.5x".
  // The refusals here therefore need checks beyond a successful conversion. A point needs a digit
  // on one side only, and "1e400" has a plain form but lies beyond a float.
  const RealCase cases[] = {{"1.5e-3", true}, {"-2", true},     {".5", true},   {"7.", true},
                            {"+3.25", true},  {"abc", false},   {"1,5", false}, {"inf", false},
                            {"nan", false},   {"0x1p3", false}, {".", false},   {"1e", false},
                            {"1e400", false}, {"-", false},     {"1.5x", false}};
  for (const auto& c : cases) {
    float value = 0;
    EXPECT_EQ(TokenReader::Parse_real(c.token, value), c.accepted) << c.token;
  }
}

TEST(TokenParsing, RealIsRoundedStraightToFloat) {
  // Rounded via double this token gives another float than strtof does.
  float value = 0;
  // The token lies just above 1 + 2^-24, halfway between the floats 1 and 1 + 2^-23. A double
  // drops the small excess and lands on the half itself, which then rounds to the even neighbour
  // 1; the direct way gives 1 + 2^-23.
  ASSERT_TRUE(TokenReader::Parse_real("1.00000005960464477550", value));
  EXPECT_EQ(value, std::strtof("1.00000005960464477550", nullptr));
}

// The value of an accepted token is bit for bit what strtof / strtod give;
// a value beyond the type's range is not a number.
TEST(TokenParsing, NumbersRoundLikeStrtofAndStrtod) {
  // Many of these sit beside a rounding limit. 16777217 is 2^24 + 1, a tie between two floats, and
  // 9007199254740993 is 2^53 + 1, the same for doubles. 3.40282356e38 still rounds down to the
  // largest float, while 3.4028236e38 overflows. 7e-46 rounds to 0 and 7.1e-46 to the smallest
  // float above it.
  const char* edges[] = {"0",
                         "-0",
                         "+0.0",
                         ".5",
                         "-.5",
                         "7.",
                         "+7.",
                         "1e5",
                         "1E+05",
                         "-2.5e-3",
                         "0.1",
                         "16777217",
                         "1e-50",
                         "-1e-50",
                         "1e-45",
                         "1.4e-45",
                         "7e-46",
                         "7.1e-46",
                         "1e-38",
                         "1.1754942e-38",
                         "3.4028235e38",
                         "3.40282356e38",
                         "3.4028236e38",
                         "-3.4028236e38",
                         "1e39",
                         "1.00000005960464477550",
                         "1.00000005960464477551",
                         "1.0000000596046447755",
                         "0.300000000000000000000000000000000000001",
                         "123456789012345678901234567890",
                         "4.9e-324",
                         "2.4703282292062327e-324",
                         "2.4703282292062328e-324",
                         "2.2250738585072011e-308",
                         "1.7976931348623157e308",
                         "1.7976931348623159e308",
                         "1e400",
                         "-1e-400",
                         "9007199254740993",
                         "0.000000000000000000000000000000000000000000001e+20"};
  // Comparing bytes tells -0 from 0, which == would call equal; "-0" and "-1e-50" depend on it.
  auto same_bits = [](auto a, auto b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  auto check = [&](const std::string& token) {
    float real = -1;
    const float strtof_value = std::strtof(token.c_str(), nullptr);
    // Only overflow is refused: "1e-50" is accepted as a float 0. The two types are judged apart,
    // so "1e39" fails as a float and passes as a double.
    EXPECT_EQ(TokenReader::Parse_real(token, real), !std::isinf(strtof_value)) << token;
    if (!std::isinf(strtof_value)) {
      EXPECT_TRUE(same_bits(real, strtof_value)) << token;
    }
    double number = -1;
    const double strtod_value = std::strtod(token.c_str(), nullptr);
    EXPECT_EQ(TokenReader::Parse_double(token, number), !std::isinf(strtod_value)) << token;
    if (!std::isinf(strtod_value)) {
      EXPECT_TRUE(same_bits(number, strtod_value)) << token;
    }
  };
  for (const char* token : edges) check(token);
  // Random plain decimals of every length and exponent.
  std::mt19937 random(7);
  for (int i = 0; i < 20000; ++i) {
    std::string token = random() % 3 == 0 ? "-" : "";
    const int digits = 1 + random() % 25;
    // A point equal to digits is not reached by the loop below, so that token gets no point; 0
    // puts it before the first digit.
    const int point = random() % (digits + 1);
    for (int d = 0; d < digits; ++d) {
      if (d == point) token += '.';
      token += static_cast<char>('0' + random() % 10);
    }
    if (random() % 2 == 0) {
      token += 'e';
      // The cast comes before the subtraction because the generator's numbers are unsigned and
      // would wrap below zero. Exponents run from -350 to 349, past both ends of a double.
      token += std::to_string(static_cast<int>(random() % 700) - 350);
    }
    check(token);
  }
  // Short decimals without exponent, the most common in grids: every one of
  // up to three digits with every sign and point, and random ones around
  // the digits a float (7) and a double (15) hold exactly.
  for (int digits = 1; digits <= 3; ++digits)
    for (int number = 0; number < static_cast<int>(std::pow(10, digits)); ++number)
      for (int point = 0; point <= digits + 1; ++point)
        for (const char* sign : {"", "-", "+"}) {
          char body[12];  // any int, sign and all
          // Zeros pad the number to the full width, so leading zeros are covered too: 5 with three
          // digits is "005".
          std::snprintf(body, sizeof body, "%0*d", digits, number);
          std::string token = std::string(sign) + body;
          // The place is counted from the end to pass over the sign: "-005" with point 1 gets it
          // at 4 - 3 + 1 = 2, giving "-0.05". A point equal to digits trails the number, and
          // digits + 1 means none.
          if (point <= digits) token.insert(token.size() - digits + point, 1, '.');
          check(token);
        }
  for (int i = 0; i < 20000; ++i) {
    std::string token = random() % 2 == 0 ? "-" : "";
    // Gives 6 to 9 or 14 to 17 digits, on both sides of the two limits.
    const int digits = (random() % 2 == 0 ? 6 : 14) + static_cast<int>(random() % 4);
    const int point = random() % (digits + 2);
    for (int d = 0; d < digits; ++d) {
      if (d == point) token += '.';
      token += static_cast<char>('0' + random() % 10);
    }
    check(token);
  }
}

TEST(TokenParsing, IntegersNeedWholeTokensInRange) {
  int value = 0;
  EXPECT_TRUE(TokenReader::Parse_int("-2147483648", value));
  EXPECT_EQ(value, -2147483648);
  // One above the largest int: it must be refused, not wrapped or clamped.
  EXPECT_FALSE(TokenReader::Parse_int("2147483648", value));
  EXPECT_FALSE(TokenReader::Parse_int("3.5", value));
  EXPECT_FALSE(TokenReader::Parse_int("+", value));
  EXPECT_FALSE(TokenReader::Parse_int("12a", value));
}

// Fixture for reads from real files; its helper expects the given read to end the run with status
// 1, so a read that succeeds fails the test.
class TokenReaderTest : public TempDirTest {
 protected:
  // Runs a read of the file "f.txt" under an open log and returns the log.
  template <class Read>
  std::string Fail_log(const std::string& content, Read read) {
    Write_file("f.txt", content);
    run_.log.Open("log.fil", ".");
    TokenReader reader(run_.log, "");
    EXPECT_TRUE(reader.Open("f.txt"));
    EXPECT_EQ(Exit_status_of([&] { read(reader); }), 1);
    // The log is read without being closed first, so the message must already be in the file when
    // the run ends. Tests call this helper repeatedly and expect a single message, so opening the
    // log must start it afresh.
    return Read_file("log.fil");
  }
};

TEST_F(TokenReaderTest, MessagesNameFileAndPosition) {
  EXPECT_EQ(Fail_log("1 2 3",
                     [](TokenReader& r) {
                       // The fourth read finds no token; the message counts positions from 1 and
                       // includes the missing one.
                       for (int i = 0; i < 4; ++i) r.Read_int();
                     }),
            "\n ERROR in f.txt: value 4 is missing -- Exit\n");
  EXPECT_EQ(Fail_log("1 x2",
                     [](TokenReader& r) {
                       r.Read_real();
                       r.Read_real();
                     }),
            "\n ERROR in f.txt: value 2 \"x2\" is not a number -- Exit\n");
  EXPECT_EQ(Fail_log("3.5", [](TokenReader& r) { r.Read_int(); }),
            "\n ERROR in f.txt: value 1 \"3.5\" is not an integer -- Exit\n");
  EXPECT_EQ(Fail_log("a\nb\nc\n", [](TokenReader& r) { r.Skip_header(); }),
            "\n ERROR in f.txt: header has fewer than six lines -- Exit\n");
}

TEST_F(TokenReaderTest, HeaderLinesAreNotCountedAndMayHoldAnything) {
  // The header is the first six lines, empty ones included: "x", "y y", two empty lines, "1,5" and
  // "z". The first value is then 7.
  Write_file("g.txt", "x\ny y\n\n\n1,5\nz\n7 8");
  TokenReader reader(run_.log, "");
  ASSERT_TRUE(reader.Open("g.txt"));
  reader.Skip_header();
  EXPECT_EQ(reader.Read_int(), 7);
  EXPECT_EQ(reader.values_read(), 1);
}

// A file saved by a Windows editor may begin with a UTF-8 byte order mark:
// it is passed over before the first value or header line, and only there.
TEST_F(TokenReaderTest, ByteOrderMarkAtTheStartIsSkipped) {
  const std::string mark = "\xEF\xBB\xBF";
  Write_file("plain.txt", mark + "5 -2.5\r\n");
  TokenReader reader(run_.log, "");
  ASSERT_TRUE(reader.Open("plain.txt"));
  EXPECT_EQ(reader.Read_int(), 5);
  // The carriage return must end the token like other white space; kept in it, "-2.5" would no
  // longer be a plain decimal.
  EXPECT_EQ(reader.Read_real(), -2.5f);

  Write_file("header.txt", mark + "ncols 1\nnrows 1\nx\ny\nz\nw\n7\n");
  // The same reader is opened again, so the mark must be looked for at every opening, not once per
  // reader.
  ASSERT_TRUE(reader.Open("header.txt"));
  reader.Skip_header();
  EXPECT_EQ(reader.Read_int(), 7);

  EXPECT_EQ(Fail_log("1 " + mark + "2",
                     [](TokenReader& r) {
                       r.Read_int();
                       r.Read_int();
                     }),
            "\n ERROR in f.txt: value 2 \"" + mark + "2\" is not an integer -- Exit\n");
  // A file with nothing but the mark counts as empty: the value is missing rather than malformed.
  EXPECT_EQ(Fail_log(mark, [](TokenReader& r) { r.Read_int(); }),
            "\n ERROR in f.txt: value 1 is missing -- Exit\n");
}

}  // namespace
}  // namespace tervano::testing
