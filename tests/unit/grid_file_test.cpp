// A grid file read by byte ranges: where its values begin, the shares of
// the parts cut at line starts, and chunks that never cut a value.
#include "input/grid_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "test_dir.h"

namespace tervano::testing {
namespace {

// Checks how a text grid is cut up for reading. Each test writes its text to grid.fil in the
// test's folder and opens it as a GridFile; Grid_body finds the range of the values, Share_of
// divides a range among parts, and ChunkReader walks a range piece by piece. Expected offsets
// count bytes from the start of the file, so they index the test's text directly.
class GridFileTest : public TempDirTest {
 protected:
  // Can be called repeatedly in one test: it rewrites the file and opens the same file_ again. A
  // failed assertion here returns from Open only, not from the test.
  void Open(const std::string& text) {
    Write_file(dir_ / "grid.fil", text);
    ASSERT_TRUE(file_.Open((dir_ / "grid.fil").string()));
  }
  GridFile file_;
};

TEST_F(GridFileTest, BodyBeginsAfterTheByteOrderMarkAndSixLines) {
  // Thirteen bytes, as the second line ends in two; a byte order mark adds three, hence 16 below.
  const std::string header = "a\nb\r\nc\nd\ne\nf\n";
  const struct {
    std::string text;
    bool header_lines;
    std::optional<long long> begin;  // nothing: no body
  } cases[] = {
      {header + "1 2", true, 13},
      {"\xEF\xBB\xBF" + header + "1", true, 16},
      {"\xEF\xBB\xBF"
       "1 2",
       false, 3},
      {"1 2", false, 0},
      {header, true, 13},
      {"a\nb\nc\nd\ne\nf", true, std::nullopt},
      {"\xEF\xBB", false, 0},
  };
  for (const auto& c : cases) {
    Open(c.text);
    const std::optional<ByteRange> body = Grid_body(file_, c.header_lines);
    // Stops the test on a mismatch, so that *c.begin below is read only where a value is expected.
    ASSERT_EQ(body.has_value(), c.begin.has_value()) << c.text;
    if (!body) continue;
    EXPECT_EQ(body->begin, *c.begin) << c.text;
    EXPECT_EQ(body->end, static_cast<long long>(c.text.size()));
  }
}

TEST_F(GridFileTest, SharesCoverTheBodyInOrderFromLineStarts) {
  const std::string text = "h\n1 2 3\n\n4 5 6 7 8 9\r\n10\n11 12\n13";
  Open(text);
  const ByteRange body{2, static_cast<long long>(text.size())};
  for (int parts = 1; parts <= 12; ++parts) {
    // Each share must begin where the one before ended, which rules out gaps and overlaps; shares
    // may be empty. With 12 parts the cuts at 4 and 7 both move on to 8, so share 1 is [8, 8).
    long long expected_begin = body.begin;
    for (int p = 0; p < parts; ++p) {
      const ByteRange share = Share_of(file_, body, p, parts);
      EXPECT_EQ(share.begin, expected_begin) << p << " of " << parts;
      EXPECT_LE(share.begin, share.end);
      if (share.begin > body.begin) {
        EXPECT_EQ(text[share.begin - 1], '\n');
      }
      // The share begins at the first line start at or after its cut.
      const long long cut = body.begin + body.Size() * p / parts;
      EXPECT_GE(share.begin, cut);
      // No line start may be skipped: the first newline from the cut on is the byte just before
      // the share. For 2 parts the cut is 2 + 31 / 2 = 17, the newline is at 21 and share 1 begins
      // at 22.
      EXPECT_EQ(text.substr(cut, share.begin - cut).find('\n'),
                share.begin == cut || share.begin == body.end ? std::string::npos
                                                              : share.begin - cut - 1);
      expected_begin = share.end;
    }
    EXPECT_EQ(expected_begin, body.end);
  }
}

TEST_F(GridFileTest, ChunksJoinToTheRangeAndEndAfterWhiteSpace) {
  // The value of twelve digits is longer than the largest chunk size tried, so a chunk has to
  // outgrow chunk_bytes to keep it whole.
  const std::string text = "12 345\n6789012 3\t\t45\r\n678901234567 8 90";
  Open(text);
  for (const ByteRange range :
       {ByteRange{0, static_cast<long long>(text.size())}, ByteRange{7, 23}, ByteRange{5, 5}})
    for (std::size_t chunk_bytes = 1; chunk_bytes <= 9; ++chunk_bytes) {
      ChunkReader chunks(file_, range, chunk_bytes);
      std::string joined;
      std::string_view chunk;
      while (chunks.Next(chunk)) {
        EXPECT_EQ(chunks.chunk_offset(), range.begin + static_cast<long long>(joined.size()));
        joined += chunk;
        // The last chunk is exempt, as a range may end inside a value: 23 lies one digit into the
        // long one.
        if (chunks.chunk_offset() + static_cast<long long>(chunk.size()) < range.end) {
          EXPECT_TRUE(std::isspace(static_cast<unsigned char>(chunk.back()))) << chunk;
        }
      }
      EXPECT_FALSE(chunks.failed());
      EXPECT_EQ(joined, text.substr(range.begin, range.Size())) << chunk_bytes;
    }
}

TEST_F(GridFileTest, MissingFileDoesNotOpen) {
  GridFile file;
  EXPECT_FALSE(file.Open((dir_ / "none.fil").string()));
  EXPECT_FALSE(file.Open(dir_.string()));  // a folder is no grid file
}

}  // namespace
}  // namespace tervano::testing
