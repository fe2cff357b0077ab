// Read_neighmat: the neighbourhood settings, read and echoed to the log
// every year the neighbourhood functions are on.
#include "input/neighmat.h"

#include "input/tokens.h"
#include "run/log.h"
#include "state/state.h"

namespace tervano {

void Read_neighmat(RunContext& run, Kernels& kernels) {
  ModelState& state = run.state;
  RunLog& log = run.log;
  TokenReader reader(log, run.folders.study);
  if (!reader.Open("neighmat.txt")) Fatal(log, "no file: neighmat.txt");
  Log(log, "\n NEIGHBORHOOD CONFIGURATION\n");
  Log(log, "\n weights for neighborhood function: ");
  for (int t = 0; t < state.n_cover; ++t) {
    state.neigh_weight[t] = reader.Read_real();
    Log(log, " %3.2f ", state.neigh_weight[t]);
  }
  for (int t = 0; t < state.n_cover; ++t) {
    const int s = reader.Read_int();
    if (s > MAX_HALF_WIDTH)
      Fatal(log, "\n ERROR in neighmat.txt: kernel size %d of land use %d is above 24 -- Exit\n", s,
            t);
    kernels.half_width[t] = s;
    Log(log, "\n land use: %d\n kernel size: %d\n", t, s);
    // A negative half-width has no window and reads no weights.
    if (s < 0) continue;
    for (int i = 0; i <= 2 * s; ++i) {
      for (int j = 0; j <= 2 * s; ++j) {
        kernels.weight[t][i][j] = reader.Read_real();
        Log(log, "%3.2f ", kernels.weight[t][i][j]);
      }
      Log(log, "\n");
    }
  }
}

}  // namespace tervano
