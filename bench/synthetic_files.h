// The files of the synthetic large study area: 8 types, 3 regions taken
// apart, 6 factors (one a mask), neighbourhood on, cover in patches of
// 20 x 20 cells; one year whose demand moves 2 % of each region's cells
// between the types.
#pragma once

namespace tervano::bench {

// Writes main.1 and every input of the area into the current directory;
// the run takes demand.in1 and region.fil with the large capacities.
void Write_synthetic_files(int nrows, int ncols);

}  // namespace tervano::bench
