// A grid's values parsed on several threads. The text is cut at line starts
// into pieces of about equal size (no value spans a line break); a first
// scan counts the values of each piece, so that each piece knows the index
// of its first value, and then every piece parses its own values into
// place. The values, the first fault and the place where the reading stops
// are those of one reader going through the text from the start: a value
// after the wanted ones is never looked at.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <string_view>
#include <vector>

#include "engine/parallel.h"
#include "engine/thread_pool.h"
#include "input/tokens.h"

namespace tervano {

// The values a reader took from a text, in order, until the first fault.
struct ValuesTaken {
  long count = 0;  // values parsed; fewer than wanted on a fault
  // The token at index `count` that did not parse; empty when the text ran
  // out of values there.
  std::string_view malformed;
  std::size_t end = 0;  // right after the last value parsed
};

// body(p) for every piece p from 0 to n - 1, on up to `threads` threads:
// the calling one and the helpers.
template <class Body>
void For_each_piece(HelperThreads& helpers, long n, int threads, Body body) {
  if (threads <= 1) {
    for (long p = 0; p < n; ++p) body(p);
    return;
  }
  helpers.Run(
      n, threads, [](void* b, long p) { (*static_cast<Body*>(b))(p); }, &body);
}

// One piece of a text: [begin, end), begin at a line start.
struct TextPiece {
  std::size_t begin = 0;
  std::size_t end = 0;
  long first_value = 0;  // index of its first value in the whole text
  ValuesTaken taken;     // what the piece's parsing took, counted from first_value
};

// Cuts text[from, size) into at most `pieces` pieces at line starts; a text
// without line breaks is one piece.
std::vector<TextPiece> Cut_at_line_starts(std::string_view text, std::size_t from, int pieces);

// The number of white-space separated values in text[from, size), counted
// on up to `threads` threads.
long Count_values(HelperThreads& helpers, std::string_view text, std::size_t from, int threads);

// Gives every piece the index of its first value: the values of the pieces
// before it, counted on one thread per piece.
void Number_pieces(HelperThreads& helpers, std::string_view text, std::vector<TextPiece>& pieces,
                   int threads);

// The pieces a text is cut into for `threads` threads: a few a thread, so
// that a thread that gets its core late holds up only a small piece (the
// others take the pieces it has not begun).
inline int Pieces_for(int threads) { return threads > 1 ? 4 * threads : 1; }

// The pieces' outcomes joined in text order: the first fault of the first
// piece that has one, else the wanted values (or all there are).
ValuesTaken Join_pieces(const std::vector<TextPiece>& pieces, long wanted);

// The number of threads a text of `wanted` values is parsed on, for the
// run's thread setting (0: one per core): never more than the values
// warrant.
inline int Threads_for_values(int requested, long wanted) {
  return Threads_for(requested, wanted / MIN_CELLS_PER_THREAD);
}

// Where a grid's values go: rows of `columns` values, each row `stride`
// values after the start of the one before. The first value parsed goes to
// the cell `skipped` cells (in row-major order) after `first`: a text that
// continues a grid read in chunks.
template <class Value>
struct GridCells {
  Value* first = nullptr;
  long columns = 0;
  long stride = 0;
  long skipped = 0;
};

// Parses the piece's values up to the wanted ones into their cells,
// stopping at the first that does not parse.
template <class Value, class Parse>
void Parse_piece(std::string_view text, TextPiece& piece, long wanted, GridCells<Value> cells,
                 const Parse& parse) {
  const std::string_view own = text.substr(0, piece.end);
  std::size_t pos = piece.begin;
  piece.taken.end = pos;
  long row = (cells.skipped + piece.first_value) / cells.columns;
  long column = (cells.skipped + piece.first_value) % cells.columns;
  Value* cell = cells.first + row * cells.stride + column;
  std::string_view token;
  for (long index = piece.first_value; index < wanted && Next_token(own, pos, token); ++index) {
    if (!parse(token, *cell)) {
      piece.taken.malformed = token;
      return;
    }
    ++piece.taken.count;
    piece.taken.end = pos;
    if (++column < cells.columns) {
      ++cell;
    } else {
      column = 0;
      cell = cells.first + ++row * cells.stride;
    }
  }
}

// Parses the first `wanted` values of text[from, size) into the cells, row
// after row, with parse(token, value) (false: not a value), on up to
// `threads` threads (the calling one and the helpers). An exception that
// parse throws is thrown here, once every piece has ended.
template <class Value, class Parse>
ValuesTaken Parse_values(HelperThreads& helpers, std::string_view text, std::size_t from,
                         long wanted, int threads, GridCells<Value> cells, const Parse& parse) {
  std::vector<TextPiece> pieces = Cut_at_line_starts(text, from, Pieces_for(threads));
  const int used = static_cast<int>(pieces.size());
  if (used > 1) Number_pieces(helpers, text, pieces, threads);
  std::vector<std::exception_ptr> thrown(pieces.size());
  For_each_piece(helpers, used, std::min(used, threads), [&](long p) {
    try {
      Parse_piece(text, pieces[p], wanted, cells, parse);
    } catch (...) {
      thrown[p] = std::current_exception();
    }
  });
  // A piece's exception is thrown when no piece before it found a fault.
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    if (thrown[p]) std::rethrow_exception(thrown[p]);
    if (!pieces[p].taken.malformed.empty()) break;
  }
  return Join_pieces(pieces, wanted);
}

}  // namespace tervano
