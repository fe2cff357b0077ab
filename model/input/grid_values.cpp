#include "input/grid_values.h"

#include <algorithm>

namespace tervano {

namespace {

// White space as Next_token knows it (the C locale's isspace), without a
// branch, so that the compiler can count many bytes at a time.
// 1 for white space, else 0.
inline unsigned Is_separator(unsigned char c) {
  return static_cast<unsigned>(c == ' ') |
         static_cast<unsigned>(static_cast<unsigned>(c - '\t') < 5u);
}

// The values of text[begin, end), begin at the start of the text or of a
// line: every byte that is no white space and follows white space (or
// begin) starts one. Each byte is compared with the one before it, so the
// loop carries nothing but the count, and the count of a block of at most
// 255 bytes fits a byte: the compiler spreads the loop over byte lanes.
long Values_in(std::string_view text, std::size_t begin, std::size_t end) {
  if (begin >= end) return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  long values = Is_separator(bytes[begin]) ^ 1u;
  for (std::size_t i = begin + 1; i < end;) {
    const std::size_t block_end = std::min(end, i + 255);
    unsigned char in_block = 0;
    for (; i < block_end; ++i)
      in_block += Is_separator(bytes[i - 1]) & (Is_separator(bytes[i]) ^ 1u);
    values += in_block;
  }
  return values;
}

}  // namespace

std::vector<TextPiece> Cut_at_line_starts(std::string_view text, std::size_t from, int pieces) {
  from = std::min(from, text.size());
  const std::size_t size = text.size() - from;
  std::vector<TextPiece> cut;
  cut.reserve(static_cast<std::size_t>(std::max(pieces, 1)));
  std::size_t begin = from;
  for (int p = 1; p < pieces; ++p) {
    const std::size_t target = std::max(begin, from + size / pieces * p);
    const std::size_t newline = text.find('\n', target);
    if (newline == std::string_view::npos) break;
    const std::size_t next = newline + 1;
    if (next >= text.size()) break;
    cut.push_back({begin, next, 0, {}});
    begin = next;
  }
  cut.push_back({begin, text.size(), 0, {}});
  return cut;
}

long Count_values(HelperThreads& helpers, std::string_view text, std::size_t from, int threads) {
  const std::vector<TextPiece> pieces = Cut_at_line_starts(text, from, Pieces_for(threads));
  std::vector<long> values(pieces.size(), 0);
  const long used = static_cast<long>(pieces.size());
  For_each_piece(helpers, used, static_cast<int>(std::min<long>(used, threads)),
                 [&](long p) { values[p] = Values_in(text, pieces[p].begin, pieces[p].end); });
  long total = 0;
  for (const long v : values) total += v;
  return total;
}

void Number_pieces(HelperThreads& helpers, std::string_view text, std::vector<TextPiece>& pieces,
                   int threads) {
  const long used = static_cast<long>(pieces.size());
  std::vector<long> values(pieces.size(), 0);
  // The last piece's own count is never needed.
  For_each_piece(helpers, used - 1, static_cast<int>(std::min<long>(used - 1, threads)),
                 [&](long p) { values[p] = Values_in(text, pieces[p].begin, pieces[p].end); });
  long first = 0;
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    pieces[p].first_value = first;
    first += values[p];
  }
}

ValuesTaken Join_pieces(const std::vector<TextPiece>& pieces, long wanted) {
  ValuesTaken joined;
  joined.end = pieces.empty() ? 0 : pieces.front().begin;
  for (const TextPiece& piece : pieces) {
    if (piece.first_value >= wanted) break;
    joined.count = piece.first_value + piece.taken.count;
    if (piece.taken.count > 0) joined.end = piece.taken.end;
    if (!piece.taken.malformed.empty()) {
      joined.malformed = piece.taken.malformed;
      break;
    }
  }
  return joined;
}

}  // namespace tervano
