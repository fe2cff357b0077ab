// Writes the synthetic large study area of the benchmarks into the current
// directory: write_synthetic_area NROWS NCOLS (for scripts/mpi-scaling).
#include <cstdio>
#include <cstdlib>

#include "synthetic_files.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[1]) < 1 || std::atoi(argv[2]) < 1) {
    std::fprintf(stderr, "usage: write_synthetic_area NROWS NCOLS\n");
    return 64;
  }
  tervano::bench::Write_synthetic_files(std::atoi(argv[1]), std::atoi(argv[2]));
  return 0;
}
