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
bool Slot_holds_map(int slot) {
  const int f = state.n_total_factors;
  const int c = state.n_cover;
  if (slot < f) return true;
  const bool neighbourhood = state.neigh_switch > 0;
  if (neighbourhood && slot < f + c) return true;
  const int first_locspec = neighbourhood ? f + c : f;
  return state.locspec_switch > 0 && slot >= first_locspec && slot < first_locspec + c;
}

int Read_entry(TokenReader& reader, int row, int column) {
  const int entry = reader.Read_int();
  if (entry >= 2 && entry <= 99 && !Slot_holds_map(entry))
    Fatal("\n ERROR in allow.txt: entry %d (row %d, column %d) names no map -- Exit\n", entry, row,
          column);
  return entry;
}

}  // namespace

void Read_allow() {
  TokenReader reader;
  if (!reader.Open("allow.txt")) Fatal("no file: allow.txt");
  Log("\n allowed changes matrix\n");
  for (int i = 0; i < state.n_cover; ++i) {
    for (int j = 0; j < state.n_cover; ++j) {
      state.allow[i][j] = Read_entry(reader, i, j);
      Log("%d ", state.allow[i][j]);
    }
    Log("\n");
  }
}

}  // namespace tervano
