// The two regression files: per cover type the constant and the terms of
// the location equation ("alloc1.reg") and of the neighbourhood equation
// ("alloc2.reg").
#include "input/input.h"
#include "input/tokens.h"
#include "run/log.h"
#include "state/state.h"

namespace tervano {

namespace {

// What tells the two files apart: their names, their tables and
// what a term's grid number names.
struct RegressionFile {
  bool neighbourhood;  // "alloc2.reg": terms name cover types
  std::string name;
  const char* grid_kind;  // what a term's grid number must name
  int grid_count;         // grid numbers 0 to grid_count - 1 are valid
  int slot_offset;        // added to a grid number to make it a slot number
  RegionTable<double>& constant;
  RegionTable<int>& nterms;
  TermTable<int>& factor;
  TermTable<float>& coef;
};

int Read_term_count(ModelState& state, RunLog& log, TokenReader& reader, int type) {
  const int n = reader.Read_int();
  const int most = Run_capacities(state).terms;
  if (n < 0 || n > most)
    Fatal(log, "\n ERROR in %s: cover type %d has %d terms (0 to %d allowed) -- Exit\n",
          reader.file_name().c_str(), type, n, most);
  return n;
}

int Read_grid_number(RunLog& log, TokenReader& reader, const RegressionFile& file, int type) {
  const int grid = reader.Read_int();
  if (grid < 0 || grid >= file.grid_count)
    Fatal(log, "\n ERROR in %s: cover type %d names grid %d, which is not a %s -- Exit\n",
          reader.file_name().c_str(), type, grid, file.grid_kind);
  return grid;
}

// One block. The constant is taken in the first year only; later years
// read it as a real and drop it, so the first year's constant holds. The
// block's type number alone decides where the block goes.
void Read_block(ModelState& state, RunLog& log, TokenReader& reader, const RegressionFile& file,
                int region) {
  const int t = Read_listed_cover_type(state, reader);
  if (state.year == 1)
    file.constant[region][t] = reader.Read_double();
  else
    reader.Read_real();
  const int n = Read_term_count(state, log, reader, t);
  file.nterms[region][t] = n;
  file.coef[region][t].resize(n);
  file.factor[region][t].resize(n);
  for (int k = 0; k < n; ++k) {
    file.coef[region][t][k] = reader.Read_real();
    // The offset goes onto the number just read, so it never accumulates.
    file.factor[region][t][k] = Read_grid_number(log, reader, file, t) + file.slot_offset;
  }
  if (file.neighbourhood)
    Log(log, "nbh:  %d  %lf  %d  \n", t, file.constant[region][t], n);
  else
    Log(log, "loc:  %d  %lf  %d \n", t, file.constant[region][t], n);
}

void Read_regression_file(RunContext& run, const RegressionFile& file) {
  ModelState& state = run.state;
  RunLog& log = run.log;
  Log(log, file.neighbourhood ? "\n regression parameters neighborhood functions: \n"
                              : "\n regression parameters: \n");
  TokenReader reader(log, run.folders.study);
  if (!reader.Open(file.name)) Fatal(log, "no file: %s", file.name.c_str());
  const int region_sets = state.region_switch < 1 ? 1 : state.n_regions;
  for (int r = 0; r < region_sets; ++r)
    for (int i = 0; i < state.n_cover; ++i) Read_block(state, log, reader, file, r);
}

}  // namespace

void Read_regression(RunContext& run) {
  ModelState& state = run.state;
  Read_regression_file(
      run, {false, state.regression_file_name, "location factor", state.n_total_factors, 0,
            state.loc_const, state.loc_nterms, state.loc_factor, state.loc_coef});
}

void Read_neigh_regression(RunContext& run) {
  ModelState& state = run.state;
  Read_regression_file(
      run, {true, "alloc2.reg", "cover type", state.n_cover, Neighbourhood_slot(state, 0),
            state.nbh_const, state.nbh_nterms, state.nbh_factor, state.nbh_coef});
}

}  // namespace tervano
