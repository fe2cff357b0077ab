// Allocatable_cells_by_row: the open cells of each row of the region file,
// counted before the rows are split over a run's parts so that the split
// can balance them. Quiet: the real reading of the region file reports
// what is wrong with it.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/cell_parts.h"
#include "input/grid_file.h"
#include "input/input.h"
#include "input/tokens.h"
#include "state/state.h"

namespace tervano {

namespace {

// One bit per value of a share, in order: does it name an allocatable
// cell. The bits wait for the share's first value index.
class ValueFlags {
 public:
  void Push(bool flag) {
    if (count_ % 64 == 0) words_.push_back(0);
    words_.back() |= static_cast<std::uint64_t>(flag) << (count_ % 64);
    ++count_;
  }
  long long count() const { return count_; }
  bool operator[](long long i) const { return (words_[i / 64] >> (i % 64)) & 1u; }

 private:
  std::vector<std::uint64_t> words_;
  long long count_ = 0;
};

bool Is_allocatable_value(std::string_view token) {
  int value = 0;
  return TokenReader::Parse_int(token, value) && value >= FIRST_ALLOCATABLE;
}

// The flags of the values in bytes `share` of the file, up to the grid's
// last cell; a read error ends them early.
ValueFlags Flag_values(const GridFile& file, ByteRange share, long long cells) {
  ValueFlags flags;
  ChunkReader chunks(file, share);
  std::string_view chunk, token;
  while (flags.count() < cells && chunks.Next(chunk))
    for (std::size_t pos = 0; flags.count() < cells && Next_token(chunk, pos, token);)
      flags.Push(Is_allocatable_value(token));
  return flags;
}

// The index of this part's first value: the values of the parts before it.
long long First_value_index(CellParts* parts, long long own_values) {
  if (parts == nullptr) return 0;
  std::vector<long long> every(static_cast<std::size_t>(parts->Parts()));
  parts->Gather(own_values, every.data());
  long long first = 0;
  for (int p = 0; p < parts->Part(); ++p) first += every[p];
  return first;
}

}  // namespace

std::vector<long long> Allocatable_cells_by_row(RunContext& run) {
  const ModelState& state = run.state;
  CellParts* parts = state.parts;
  const long long cells = static_cast<long long>(state.nrows) * state.ncols;
  std::vector<long long> by_row(static_cast<std::size_t>(state.nrows), 0);

  GridFile file;
  std::optional<ByteRange> body;
  if (file.Open(run.folders.Study(state.region_file_name)))
    body = Grid_body(file, state.output_switch > 0);
  // A file every part misses alike: nothing to count, and nothing to agree
  // on but the sums below.
  ValueFlags flags;
  if (body) {
    const ByteRange share =
        parts == nullptr ? *body : Share_of(file, *body, parts->Part(), parts->Parts());
    flags = Flag_values(file, share, cells);
  }
  const long long first = First_value_index(parts, flags.count());
  for (long long i = 0; i < flags.count() && first + i < cells; ++i)
    if (flags[i]) ++by_row[static_cast<std::size_t>((first + i) / state.ncols)];
  if (parts != nullptr) parts->Sum_counts(by_row.data(), state.nrows);
  return by_row;
}

}  // namespace tervano
