// The conversion matrix "allow.txt": row = present cover type, column =
// candidate type.
#include "input/input.h"
#include "input/tokens.h"
#include "run/log.h"
#include "state/state.h"

namespace tervano {

namespace {

// Whether the grid slot that a mask entry (2 to 99) names holds a map in
// this run: a location factor, a neighbourhood grid or a location-specific
// addition.
bool Slot_holds_map(ModelState& state, int slot) {
  const int c = state.n_cover;
  if (slot < state.n_total_factors) return true;
  if (state.neigh_switch > 0 && slot >= Neighbourhood_slot(state, 0) &&
      slot < Neighbourhood_slot(state, c))
    return true;
  return state.locspec_switch > 0 && slot >= Locspec_slot(state, 0) &&
         slot < Locspec_slot(state, c);
}

int Read_entry(ModelState& state, RunLog& log, TokenReader& reader, int row, int column) {
  const int entry = reader.Read_int();
  if (entry >= 2 && entry <= 99 && !Slot_holds_map(state, entry))
    Fatal(log, "\n ERROR in allow.txt: entry %d (row %d, column %d) names no map -- Exit\n", entry,
          row, column);
  return entry;
}

}  // namespace

void Read_allow(RunContext& run) {
  ModelState& state = run.state;
  RunLog& log = run.log;
  TokenReader reader(log, run.folders.study);
  if (!reader.Open("allow.txt")) Fatal(log, "no file: allow.txt");
  Log(log, "\n allowed changes matrix\n");
  for (int i = 0; i < state.n_cover; ++i) {
    for (int j = 0; j < state.n_cover; ++j) {
      state.allow[i][j] = Read_entry(state, log, reader, i, j);
      Log(log, "%d ", state.allow[i][j]);
    }
    Log(log, "\n");
  }
}

}  // namespace tervano
