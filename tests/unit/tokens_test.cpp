#include <gtest/gtest.h>

#include "input/tokens.h"
#include "recording_host.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

struct RealCase {
  const char* token;
  bool accepted;
};

TEST(TokenParsing, RealFieldsTakeOnlyPlainDecimals) {
  const RealCase cases[] = {{"1.5e-3", true}, {"-2", true},    {".5", true},  {"7.", true},
                            {"+3.25", true},  {"abc", false},  {"1,5", false}, {"inf", false},
                            {"nan", false},   {"0x1p3", false}, {".", false},  {"1e", false},
                            {"1e400", false}, {"-", false},    {"1.5x", false}};
  for (const auto& c : cases) {
    float value = 0;
    EXPECT_EQ(TokenReader::Parse_real(c.token, value), c.accepted) << c.token;
  }
}

TEST(TokenParsing, RealIsRoundedStraightToFloat) {
  // Rounded via double this token gives another float than strtof does.
  float value = 0;
  ASSERT_TRUE(TokenReader::Parse_real("1.00000005960464477550", value));
  EXPECT_EQ(value, std::strtof("1.00000005960464477550", nullptr));
}

TEST(TokenParsing, IntegersNeedWholeTokensInRange) {
  int value = 0;
  EXPECT_TRUE(TokenReader::Parse_int("-2147483648", value));
  EXPECT_EQ(value, -2147483648);
  EXPECT_FALSE(TokenReader::Parse_int("2147483648", value));
  EXPECT_FALSE(TokenReader::Parse_int("3.5", value));
  EXPECT_FALSE(TokenReader::Parse_int("+", value));
  EXPECT_FALSE(TokenReader::Parse_int("12a", value));
}

class TokenReaderTest : public TempDirTest {
 protected:
  // Runs a read of the file "f.txt" under an open log and returns the log.
  template <class Read>
  std::string Fail_log(const std::string& content, Read read) {
    Write_file("f.txt", content);
    RecordingHost recorder;
    state.log_file = std::fopen("log.fil", "w");
    TokenReader reader;
    EXPECT_TRUE(reader.Open("f.txt"));
    try {
      read(reader);
      ADD_FAILURE() << "no fatal error";
    } catch (const ProcessEnded& ended) {
      EXPECT_EQ(ended.status, 1);
    }
    EXPECT_EQ(recorder.calls.back(), "end_process 1");
    return Read_file("log.fil");
  }
};

TEST_F(TokenReaderTest, MessagesNameFileAndPosition) {
  EXPECT_EQ(Fail_log("1 2 3", [](TokenReader& r) { for (int i = 0; i < 4; ++i) r.Read_int(); }),
            "\n ERROR in f.txt: value 4 is missing -- Exit\n");
  EXPECT_EQ(Fail_log("1 x2", [](TokenReader& r) { r.Read_real(); r.Read_real(); }),
            "\n ERROR in f.txt: value 2 \"x2\" is not a number -- Exit\n");
  EXPECT_EQ(Fail_log("3.5", [](TokenReader& r) { r.Read_int(); }),
            "\n ERROR in f.txt: value 1 \"3.5\" is not an integer -- Exit\n");
  EXPECT_EQ(Fail_log("a\nb\nc\n", [](TokenReader& r) { r.Skip_header(); }),
            "\n ERROR in f.txt: header has fewer than six lines -- Exit\n");
}

TEST_F(TokenReaderTest, HeaderLinesAreNotCountedAndMayHoldAnything) {
  Write_file("g.txt", "x\ny y\n\n\n1,5\nz\n7 8");
  TokenReader reader;
  ASSERT_TRUE(reader.Open("g.txt"));
  reader.Skip_header();
  EXPECT_EQ(reader.Read_int(), 7);
  EXPECT_EQ(reader.values_read(), 1);
}

}  // namespace
}  // namespace tervano::testing
