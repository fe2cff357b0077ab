// A grid file that the parts of a run read together, each part only the
// values of its held rows, never the whole file. A first scan shared by the
// parts gives every part the index of the first value of every share of
// the file's bytes (grid_file.h) and, for the first value each part wants,
// a place a little before it that the part of the share holding it marked
// while counting. A part then reads from there, skips the values before the
// first wanted one and parses the wanted ones on the run's threads, with
// the same values and the same first fault that one reader of the whole
// file meets among them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/cell_parts.h"
#include "engine/thread_pool.h"
#include "input/grid_file.h"
#include "input/grid_values.h"
#include "input/text_grid.h"

namespace tervano {

// What a part took of its wanted values: `count` of them, then the token at
// that index that does not parse (empty: the file ran out of values there).
struct HeldValuesTaken {
  long long count = 0;
  std::string malformed;
  bool read_failed = false;  // the file could not be read to its end
};

class SharedGridFile {
 public:
  // A file read in chunks of about chunk_bytes (the tests' small chunks
  // cut between every two values).
  explicit SharedGridFile(std::size_t chunk_bytes = 4 << 20) : chunk_bytes_(chunk_bytes) {}

  // Opens the file, passes the byte order mark and, with header_lines, six
  // lines, and counts the values of this part's share, on up to `threads`
  // threads; first_wanted: the index of the first value this part will
  // read. Collective: two exchanges, once the file is open. False when the
  // file cannot be opened or read (on any part).
  bool Open(const std::string& path, bool header_lines, long long first_wanted, CellParts& parts,
            HelperThreads& helpers, int threads);

  // The file has fewer than the six header lines asked for.
  bool header_ended_early() const { return !body_; }
  // The keyword lines at its top, and whether any byte follows them.
  const GridHeader& header() const { return header_; }
  bool bytes_after_header() const { return bytes_after_header_; }
  // Its values as the shape check counts them: every value from the first
  // byte, or after six header lines (nothing when it has fewer).
  std::optional<long long> Values_to_check() const;
  // Its values after the header, as a run reads them.
  long long values() const { return share_first_.back(); }

  // Values [first, first + wanted) of the file into the cells, parsed on up
  // to `threads` threads; stops at the first that does not parse or where
  // the file ends. Read from the mark when first is the first wanted value
  // Open was told of, else from the start of the share that holds it.
  HeldValuesTaken Read(long long first, long long wanted, GridCells<std::int32_t> cells,
                       HelperThreads& helpers, int threads) const;
  HeldValuesTaken Read(long long first, long long wanted, GridCells<float> cells,
                       HelperThreads& helpers, int threads) const;

  // Bytes read from the file so far, for the measurements.
  long long bytes_read() const { return file_.bytes_read(); }

 private:
  // A place in the file: a byte offset after white space, and the index of
  // the first value from there.
  struct Mark {
    long long offset = -1;  // -1: none
    long long index = 0;
  };
  bool Read_header(bool header_lines);
  // The values of this part's share, with a mark at the start of each chunk
  // (index from the share's first value); -1 when it cannot be read.
  long long Count_own_values(HelperThreads& helpers, int threads, std::vector<Mark>& marks) const;
  // Every part's first wanted value is marked by the part whose share holds
  // it. Collective.
  void Agree_on_marks(CellParts& parts, const std::vector<long long>& every_first_wanted,
                      const std::vector<Mark>& own_marks);
  Mark Start_of(long long first) const;
  template <class Value, class Parse>
  HeldValuesTaken Read_parsed(long long first, long long wanted, GridCells<Value> cells,
                              const Parse& parse, HelperThreads& helpers, int threads) const;

  std::size_t chunk_bytes_;
  GridFile file_;
  int part_ = 0;
  int parts_ = 1;
  GridHeader header_;
  bool bytes_after_header_ = false;
  // A byte order mark that the shape check counts as a value of its own.
  bool mark_counted_ = false;
  std::optional<ByteRange> body_;
  // The index of each share's first value, by part, and the total after.
  std::vector<long long> share_first_ = {0};
  long long first_wanted_ = -1;
  Mark first_wanted_mark_;
};

}  // namespace tervano
