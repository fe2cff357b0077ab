/*
 * Decides whether a part's rows fit in memory before their grids are made. Check_held_rows_fit
 * asks what this process can have, the least of three system limits, and Held_rows_fault sets it
 * against the cost of the held rows. Only when they do not fit does Parts_needed search for a
 * split that would, pricing each trial with the same Bytes_of_rows, so that the message can name a
 * number of ranks. A source that is missing or sets no limit reads as LLONG_MAX and so drops out
 * of the minimum.
 */
#include "state/held_rows_memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <string>

#include "engine/row_split.h"
#include "run/log.h"

namespace tervano {

namespace {

constexpr long long CELL_BYTES = sizeof(float);
// CELL_BYTES is taken from float but prices the integer grids too, so the two sizes must agree.
static_assert(sizeof(float) == sizeof(std::int32_t));

// before[row]: the allocatable cells of the rows above row.
std::vector<long long> Cells_before_rows(const std::vector<long long>& by_row) {
  // Running sums with one extra entry, so a block's count is before[end] - before[first]: rows of
  // 3, 0 and 5 cells give 0, 3, 3, 8.
  std::vector<long long> before(by_row.size() + 1, 0);
  for (std::size_t row = 0; row < by_row.size(); ++row) before[row + 1] = before[row] + by_row[row];
  return before;
}

HeldRows With_halo(RowBlock own, int halo, int nrows) {
  // The halo is cut at the edges of the grid: own rows 10 to 20 (end excluded) of 21, with a halo
  // of 2, hold rows 8 to 21.
  return {std::max(0, own.first - halo), std::min(nrows, own.end + halo), own.first, own.end, true};
}

// The bytes of the largest part of `parts`.
long long Largest_part_bytes(const std::vector<long long>& by_row,
                             const std::vector<long long>& before, int parts, int halo,
                             const RowCosts& costs) {
  const int nrows = static_cast<int>(by_row.size());
  long long largest = 0;
  for (const RowBlock own : Split_rows(by_row, parts)) {
    const long long open = before[own.end] - before[own.first];
    largest = std::max(largest, Bytes_of_rows(costs, With_halo(own, halo, nrows), open));
  }
  return largest;
}

// A number from the first line of a file; -1 when it holds none ("max").
long long Number_in(const std::string& path) {
  std::ifstream in(path);
  long long value = -1;
  if (!(in >> value)) return -1;
  return value;
}

// What the address-space limit leaves: the limit less what is mapped now.
long long Address_space_left() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return LLONG_MAX;
  std::ifstream statm("/proc/self/statm");
  long long pages = 0;
  statm >> pages;
  // The first number in statm is the whole mapped size in pages. If it can't be read, pages stays
  // 0 and the full limit counts as left.
  const long long mapped = pages * sysconf(_SC_PAGESIZE);
  return std::max(0LL, static_cast<long long>(limit.rlim_cur) - mapped);
}

// What the limits of this process's memory group (cgroup v2) and of the
// groups above it leave: the least of memory.max less memory.current.
long long Memory_group_left() {
  std::ifstream groups("/proc/self/cgroup");
  std::string line, path;
  while (std::getline(groups, line))
    if (line.starts_with("0::")) path = line.substr(3);
  if (path.empty()) return LLONG_MAX;
  long long left = LLONG_MAX;
  // Climbs from the process's own group to the root, as a limit on any level binds: "/a/b", then
  // "/a", then the empty path. A level whose memory.max is "max" or missing gives -1 and is passed
  // over.
  for (std::string group = path;; group = group.substr(0, group.rfind('/'))) {
    const std::string folder = "/sys/fs/cgroup" + group;
    const long long most = Number_in(folder + "/memory.max");
    const long long used = Number_in(folder + "/memory.current");
    if (most >= 0 && used >= 0) left = std::min(left, std::max(0LL, most - used));
    if (group.empty() || group == "/") break;
  }
  return left;
}

// The machine's available memory (MemAvailable).
long long Memory_available() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  long long kilobytes = 0;
  while (meminfo >> key >> kilobytes) {
    if (key == "MemAvailable:") return kilobytes * 1024;
    // Drops the unit after the number; otherwise "kB" would be read as the next key and the search
    // would stop there.
    meminfo.ignore(LLONG_MAX, '\n');
  }
  return LLONG_MAX;
}

long long Shared_by(long long bytes, int parts) {
  // LLONG_MAX means no limit and must stay whole, as a share of it would look like a real one.
  return bytes == LLONG_MAX ? bytes : bytes / std::max(1, parts);
}

}  // namespace

long long Grids_of_run(const ModelState& state) {
  // Must count the same grids as For_each_grid in state.cpp; a grid added only there would make
  // every estimate too low.
  return Slots_in_use(state) + 2LL * state.n_cover + 3;
}

RowCosts Row_costs_of_run(const ModelState& state) {
  return {Grids_of_run(state), state.ncols, state.n_cover};
}

long long Bytes_of_rows(const RowCosts& costs, const HeldRows& rows, long long open_cells) {
  const long long grids = costs.grids * rows.Count() * costs.ncols * CELL_BYTES;
  const long long own_cells = static_cast<long long>(rows.own_end - rows.own_first) * costs.ncols;
  // The grids are paid for on all held rows, halo included, the pass on own rows only. With 2
  // cover types, 10 grids, 100 columns, 10 held and 8 own rows, 600 cells open: 40000 + 21 x 600 +
  // 5 x 200 = 53600 bytes.
  const long long pass = (4LL * costs.n_cover + 13) * open_cells + 5 * (own_cells - open_cells);
  return grids + pass;
}

PartsNeeded Parts_needed(const std::vector<long long>& allocatable_by_row, int halo,
                         const RowCosts& costs, long long can_have) {
  const int nrows = static_cast<int>(allocatable_by_row.size());
  if (nrows == 0) return {};
  const std::vector<long long> before = Cells_before_rows(allocatable_by_row);
  // Every part holds at least its share of the whole: fewer parts than
  // the whole over what a part can have cannot fit.
  const HeldRows every_row{0, nrows, 0, nrows, false};
  const long long whole = Bytes_of_rows(costs, every_row, before[nrows]);
  // Rounded up: a whole of 1000 bytes at 300 a part starts the search at 4. With nothing to have,
  // only a part per row is tried.
  const long long fewest = can_have > 0 ? std::max(1LL, (whole + can_have - 1) / can_have) : nrows;
  const long long last = std::min<long long>(nrows, fewest + PARTS_TRIED - 1);
  for (long long parts = fewest; parts <= last; ++parts)
    if (Largest_part_bytes(allocatable_by_row, before, static_cast<int>(parts), halo, costs) <=
        can_have)
      return {static_cast<int>(parts), true};
  // When fewest already exceeds nrows the loop is skipped and last is nrows, which gives 0 as
  // well.
  return {last == nrows ? 0 : static_cast<int>(last), false};
}

long long Memory_this_process_can_have(int parts_on_machine) {
  // The address-space limit belongs to this process alone and is not shared out.
  return std::min({Address_space_left(), Shared_by(Memory_group_left(), parts_on_machine),
                   Shared_by(Memory_available(), parts_on_machine)});
}

std::string Rows_do_not_fit(int part, long long needs, long long can_have, PartsNeeded needed) {
  std::string text = "rank " + std::to_string(part) + "'s rows need " + std::to_string(needs) +
                     " bytes for their grids and allocation pass, more than the " +
                     std::to_string(can_have) + " bytes this rank can have: ";
  if (!needed.found && needed.parts == 0)
    return text + "this study area's rows do not fit on any number of ranks";
  if (!needed.found)
    return text + "this study area needs more than " + std::to_string(needed.parts) + " ranks";
  return text + "this study area needs " + std::to_string(needed.parts) + " ranks";
}

PartFault Held_rows_fault(const ModelState& state, long long can_have) {
  // Rows split without their counts (set by hand) count every cell open.
  const bool counted = static_cast<int>(state.allocatable_by_row.size()) == state.nrows;
  const std::vector<long long> by_row =
      counted ? state.allocatable_by_row : std::vector<long long>(state.nrows, state.ncols);
  const HeldRows& held = state.held;
  const RowCosts costs = Row_costs_of_run(state);
  long long open = 0;
  for (int row = held.own_first; row < held.own_end; ++row) open += by_row[row];
  const long long needs = Bytes_of_rows(costs, held, open);
  if (needs <= can_have) return {};
  const PartsNeeded needed = Parts_needed(by_row, Halo_rows(state), costs, can_have);
  // The fault's place is a cell number counted along the rows: first own row 10 of 200 columns
  // gives 2000.
  return {static_cast<long long>(held.own_first) * state.ncols,
          Rows_do_not_fit(state.parts->Part(), needs, can_have, needed)};
}

void Check_held_rows_fit(ModelState& state, RunLog& log) {
  CellParts* parts = Row_parts(state);
  if (parts == nullptr) return;
  const long long can_have = Memory_this_process_can_have(parts->Parts_on_this_machine());
  // A part whose rows fit still joins in with an empty fault, so that all parts learn of a failing
  // one and end together.
  const PartFault fault = First_fault(parts, Held_rows_fault(state, can_have));
  if (fault.found()) Fatal(log, "%s\n", fault.message.c_str());
}

}  // namespace tervano
