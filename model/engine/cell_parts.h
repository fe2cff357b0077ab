// One part of a study area that is run over several processes: the rows
// whose cells this process holds and allocates, and the few exchanges that
// make every part take the same decisions. A run without parts (the usual
// one) has no such object and holds every row.
//
// Every exchange is collective: every part calls it at the same point of
// the run, in the same order, with the same n.
#pragma once

#include <cstdint>
#include <string>

namespace tervano {

struct ModelState;

// Rows [first, end) of a grid.
struct RowBlock {
  int first = 0;
  int end = 0;
};

class CellParts {
 public:
  virtual ~CellParts() = default;

  // This process's part, from 0, and the number of parts.
  virtual int Part() const = 0;
  virtual int Parts() const = 0;
  // The parts that run on this process's machine, this one among them:
  // they share its memory.
  virtual int Parts_on_this_machine() const { return 1; }

  // values[0..n) summed over every part, in place: integer counts only,
  // so the sum cannot depend on the number of parts.
  virtual void Sum_counts(int* values, int n) = 0;
  virtual void Sum_counts(long long* values, int n) = 0;

  // Every part's value, by part, into every[0..Parts()).
  virtual void Gather(long long value, long long* every) = 0;

  // Part `from`'s text into every part's text.
  virtual void Share_text(std::string& text, int from) = 0;

  // One file written by part 0 in part order: every other part sends the
  // text of its rows in pieces, in order, ends with an empty piece, then
  // finishes sending; part 0 takes the next piece of part `from` (empty:
  // the part's end). Not collective: part 0 takes the parts' pieces one
  // part after another.
  // Send_text keeps the piece and returns before part 0 takes it (it waits
  // only when the part holds much text in flight), so every part formats
  // its rows while part 0 writes; Finish_sending waits until every piece
  // has left this part (a large one leaves as part 0 takes it) and frees
  // them.
  virtual void Send_text(std::string piece) = 0;
  virtual void Finish_sending() = 0;
  virtual void Receive_text(int from, std::string& piece) = 0;
};

// A fault that one part found at a place in the order in which one process
// would have met it (a value's index in its file, a cell's index in the
// grid); NO_FAULT when the part found none.
inline constexpr long long NO_FAULT = INT64_MAX;
struct PartFault {
  long long place = NO_FAULT;
  std::string message;
  bool found() const { return place != NO_FAULT; }
};

// The fault that one process would have met first: of every part's, the
// one at the lowest place (at one place, the lowest part's), the same on
// every part; none when no part found one. Without parts, mine.
// Collective.
PartFault First_fault(CellParts* parts, PartFault mine);

}  // namespace tervano
