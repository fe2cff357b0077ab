/*
 * Opens one grid file on all parts of a run together, then lets each part read the values it
 * holds. Open has to come first: Read_header finds where the values begin, Count_own_values counts
 * one share of them, and two sums over the parts turn the counts into share_first_ and a starting
 * mark for each part. Read then works from that stored state with no further exchange, through
 * Read_parsed, which starts at a mark, passes the values in front and parses the rest.
 */
#include "input/shared_grid_file.h"

#include <algorithm>
#include <string_view>

#include "input/tokens.h"

namespace tervano {

namespace {

constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";
// The first bytes read for the header; more while its keyword lines run on.
constexpr std::size_t HEADER_BYTES = 4096;

bool Is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

bool SharedGridFile::Read_header(bool header_lines) {
  // The keyword lines are known once a whole line follows them (or the
  // file ends): only then can the line after them be judged.
  std::string prefix;
  // A prefix can end inside a line, so a cut "ncols 1234" may look like a whole "ncols 12". The
  // prefix is therefore doubled, from 4096 to 8192 bytes and on, and parsed afresh until a newline
  // lies beyond the keyword lines or the prefix is the whole file.
  for (std::size_t bytes = HEADER_BYTES;; bytes *= 2) {
    prefix.resize(static_cast<std::size_t>(std::min<long long>(bytes, file_.size())));
    if (file_.Read_at(0, prefix.data(), prefix.size()) != static_cast<long long>(prefix.size()))
      return false;
    header_ = Parse_grid_header(prefix);
    if (prefix.size() == static_cast<std::size_t>(file_.size()) ||
        prefix.find('\n', header_.body_offset) != std::string::npos)
      break;
  }
  bytes_after_header_ = static_cast<long long>(header_.body_offset) < file_.size();
  // Counted from the first byte, a byte order mark before white space (or
  // alone) is a value of its own.
  mark_counted_ = !header_lines && prefix.starts_with(UTF8_BYTE_ORDER_MARK) &&
                  (prefix.size() == UTF8_BYTE_ORDER_MARK.size() ||
                   Is_space(prefix[UTF8_BYTE_ORDER_MARK.size()]));
  body_ = Grid_body(file_, header_lines);
  return true;
}

long long SharedGridFile::Count_own_values(HelperThreads& helpers, int threads,
                                           std::vector<Mark>& marks) const {
  if (!body_) return 0;
  ChunkReader chunks(file_, Share_of(file_, *body_, part_, parts_), chunk_bytes_);
  long long values = 0;
  for (std::string_view chunk; chunks.Next(chunk);) {
    // The mark is set before the chunk is counted, so its index is the number of values in front
    // of the chunk: chunks of 1000 and 800 values give marks 0 and 1000 and a total of 1800.
    marks.push_back({chunks.chunk_offset(), values});
    values += Count_values(helpers, chunk, 0, threads);
  }
  return chunks.failed() ? -1 : values;
}

void SharedGridFile::Agree_on_marks(CellParts& parts,
                                    const std::vector<long long>& every_first_wanted,
                                    const std::vector<Mark>& own_marks) {
  // By part: the offset of its mark + 1 (0: none here) and the mark's index.
  std::vector<long long> found(2 * static_cast<std::size_t>(parts_), 0);
  const long long own_first = share_first_[part_], own_end = share_first_[part_ + 1];
  for (int q = 0; q < parts_; ++q) {
    const long long wanted = every_first_wanted[q];
    // Shares do not overlap, so at most one part fills the two slots of q, and the sum below then
    // works as a copy to all parts.
    if (wanted < own_first || wanted >= own_end) continue;
    const Mark* best = nullptr;
    // Marks run in rising order, so the last one not beyond the wanted value is the nearest. With
    // own_first 500, marks at 0, 150 and 300 and value 700 wanted, the mark at 150 wins and is
    // sent as index 650.
    for (const Mark& mark : own_marks)
      if (own_first + mark.index <= wanted) best = &mark;
    found[2 * q] = best->offset + 1;
    found[2 * q + 1] = own_first + best->index;
  }
  parts.Sum_counts(found.data(), 2 * parts_);
  if (found[2 * part_] > 0) first_wanted_mark_ = {found[2 * part_] - 1, found[2 * part_ + 1]};
}

bool SharedGridFile::Open(const std::string& path, bool header_lines, long long first_wanted,
                          CellParts& parts, HelperThreads& helpers, int threads) {
  part_ = parts.Part();
  parts_ = parts.Parts();
  first_wanted_ = first_wanted;
  first_wanted_mark_ = {};
  if (!file_.Open(path)) return false;
  std::vector<Mark> marks;
  const long long own = Read_header(header_lines) ? Count_own_values(helpers, threads, marks) : -1;
  // By part: its share's values (-1: unreadable) and its first wanted value.
  std::vector<long long> every(2 * static_cast<std::size_t>(parts_), 0);
  every[2 * part_] = own;
  every[2 * part_ + 1] = first_wanted;
  // A failed count travels through this sum as -1, so all parts see it and leave before the second
  // exchange.
  parts.Sum_counts(every.data(), 2 * parts_);
  share_first_.assign(1, 0);
  std::vector<long long> every_first_wanted;
  for (int q = 0; q < parts_; ++q) {
    if (every[2 * q] < 0) return false;
    // Running totals: shares of 500, 400 and 300 values give 0, 500, 900 and 1200.
    share_first_.push_back(share_first_.back() + every[2 * q]);
    every_first_wanted.push_back(every[2 * q + 1]);
  }
  Agree_on_marks(parts, every_first_wanted, marks);
  return true;
}

std::optional<long long> SharedGridFile::Values_to_check() const {
  if (!body_) return std::nullopt;
  return values() + (mark_counted_ ? 1 : 0);
}

SharedGridFile::Mark SharedGridFile::Start_of(long long first) const {
  if (first == first_wanted_) return first_wanted_mark_;
  // Empty shares are passed over too, since their end equals their start. With bounds 0, 500, 900
  // and 1200, value 900 is found in share 2.
  int share = 0;
  while (share < parts_ && share_first_[share + 1] <= first) ++share;
  if (share == parts_) return {};
  return {Share_of(file_, *body_, share, parts_).begin, share_first_[share]};
}

template <class Value, class Parse>
HeldValuesTaken SharedGridFile::Read_parsed(long long first, long long wanted,
                                            GridCells<Value> cells, const Parse& parse,
                                            HelperThreads& helpers, int threads) const {
  HeldValuesTaken taken;
  if (wanted <= 0 || !body_) return taken;
  const Mark start = Start_of(first);
  // Beyond the file's values: the first wanted one is missing.
  if (start.offset < 0) return taken;
  // The range runs to the end of the body, not of the share, as the wanted values may reach into
  // later shares.
  ChunkReader chunks(file_, {start.offset, body_->end}, chunk_bytes_);
  long long index = start.index;
  for (std::string_view chunk; taken.count < wanted && chunks.Next(chunk);) {
    std::size_t pos = 0;
    if (index < first) {
      // The values before the first wanted one are passed unparsed: they
      // are other parts' to check.
      const long long in_chunk = Count_values(helpers, chunk, 0, threads);
      if (index + in_chunk <= first) {
        index += in_chunk;
        continue;
      }
      for (std::string_view token; index < first; ++index) Next_token(chunk, pos, token);
    }
    // Each chunk starts again from the caller's cells and moves on by the total taken so far, so
    // its values land behind those of the earlier chunks.
    GridCells<Value> rest = cells;
    rest.skipped += static_cast<long>(taken.count);
    const ValuesTaken got = Parse_values(
        helpers, chunk, pos, static_cast<long>(wanted - taken.count), threads, rest, parse);
    taken.count += got.count;
    if (!got.malformed.empty()) {
      taken.malformed = std::string(got.malformed);
      return taken;
    }
  }
  taken.read_failed = chunks.failed();
  return taken;
}

HeldValuesTaken SharedGridFile::Read(long long first, long long wanted,
                                     GridCells<std::int32_t> cells, HelperThreads& helpers,
                                     int threads) const {
  const auto parse = [](std::string_view token, std::int32_t& value) {
    return TokenReader::Parse_int(token, value);
  };
  return Read_parsed(first, wanted, cells, parse, helpers, threads);
}

HeldValuesTaken SharedGridFile::Read(long long first, long long wanted, GridCells<float> cells,
                                     HelperThreads& helpers, int threads) const {
  const auto parse = [](std::string_view token, float& value) {
    return TokenReader::Parse_real(token, value);
  };
  return Read_parsed(first, wanted, cells, parse, helpers, threads);
}

}  // namespace tervano
