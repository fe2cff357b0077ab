/*
 * Builds a repeatable set of input files for one run: the grids come cell by cell from small value
 * functions, the parameter and matrix texts from loops over types and regions.
 * Write_synthetic_files drives it and hands Write_grid the function for each grid. One generator
 * with a fixed seed runs through the grids in order, so moving a grid or adding a draw changes the
 * random values after it. The demand is counted last by repeating the region and cover formulas,
 * so a change to either formula must be made there too.
 */
#include "synthetic_files.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "state/state.h"

namespace tervano::bench {

namespace {

constexpr int TYPES = 8;
constexpr int REGIONS = 3;
constexpr int FACTORS = 6;
constexpr int MASK = 5;  // the factor that serves as a mask

// A grid file with the six header lines that the run's output switch asks
// of every grid it reads.
void Write_grid(const char* name, int nrows, int ncols, bool reals, std::mt19937& gen,
                int (*value)(int row, int col, std::mt19937& gen)) {
  std::FILE* file = std::fopen(name, "w");
  std::fprintf(file,
               "ncols %d\nnrows %d\nxllcorner 0\nyllcorner 0\ncellsize 100\n"
               "NODATA_value -9999\n",
               ncols, nrows);
  std::string line;
  for (int row = 0; row < nrows; ++row) {
    line.clear();
    for (int col = 0; col < ncols; ++col) {
      const int v = value(row, col, gen);
      // v counts hundredths and is cut, not rounded, to one decimal: 1098 becomes "10.9" and 57
      // becomes "0.5". The digits are split by / and %, so v must not be negative.
      if (reals)
        line += std::to_string(v / 100) + "." + std::to_string(v % 100 / 10) + " ";
      else
        line += std::to_string(v) + " ";
    }
    line += "\n";
    std::fputs(line.c_str(), file);
  }
  std::fclose(file);
}

// The value functions receive no grid size, so Region_value reads the row count here; it divides
// by it, so it must be set before the first call.
int g_rows = 0;

int Region_value(int row, int col, std::mt19937&) {
  const int region = row * REGIONS / g_rows;
  // A fixed scatter without the generator: of the remainders 0 to 99, 0 to 2 give NODATA, 3 to 5 a
  // protected cell, the rest the plain region. The cover grid uses the same hash, so its NODATA
  // cells fall on the same places.
  const unsigned hash = static_cast<unsigned>(row * 7919 + col * 104729) % 100;
  return hash < 3 ? NODATA : hash < 6 ? PROTECTED_BASE + region : region;
}

int Age_value(int, int, std::mt19937& gen) { return static_cast<int>(gen() % 20); }
int Factor_value(int row, int col, std::mt19937& gen) {
  return static_cast<int>((row + col) % 1000 + gen() % 100);
}
int Mask_value(int row, int col, std::mt19937&) { return (row / 50 + col / 50) % 4 == 0 ? 0 : 100; }

}  // namespace

// The files of the synthetic area, a run of one year: demand per region
// moves 2 % of each region's cells between the types.
void Write_synthetic_files(int nrows, int ncols) {
  g_rows = nrows;
  std::mt19937 gen(1000);
  std::FILE* main1 = std::fopen("main.1", "w");
  std::fprintf(main1, "%d %d %d %d\n%d %d\n1\n0 0\n", TYPES, REGIONS, FACTORS, FACTORS, nrows,
               ncols);
  for (int k = 0; k < TYPES; ++k) std::fprintf(main1, "%d ", k);
  std::fprintf(main1, "\n");
  for (int k = 0; k < TYPES; ++k) std::fprintf(main1, "%g ", k % 3 == 0 ? 1.0 : 0.5);
  std::fprintf(main1, "\n0 1 2\n2000 2001\n0\n2\n1\n0\n1\n0\n");
  std::fclose(main1);
  Write_grid("region.fil", nrows, ncols, false, gen, Region_value);
  // Cover in patches of 20 x 20 cells, so that the neighbourhood matters.
  Write_grid("cov_all.0", nrows, ncols, false, gen, [](int row, int col, std::mt19937&) {
    const unsigned hash = static_cast<unsigned>(row * 7919 + col * 104729) % 100;
    return hash < 3 ? NODATA : static_cast<int>((row / 20 * 31 + col / 20 * 17) % TYPES);
  });
  Write_grid("age.0", nrows, ncols, false, gen, Age_value);
  for (int f = 0; f < FACTORS; ++f) {
    const std::string name = "sc1gr" + std::to_string(f) + ".fil";
    Write_grid(name.c_str(), nrows, ncols, true, gen, f == MASK ? Mask_value : Factor_value);
  }
  std::string loc, nbh;
  for (int r = 0; r < REGIONS; ++r) {
    for (int k = 0; k < TYPES; ++k) {
      loc += std::to_string(k) + " " + std::to_string(-0.5 + 0.1 * k) + " 3 0.001 0 -0.002 1 " +
             std::to_string(0.001 * (k + r)) + " 2\n";
      nbh += std::to_string(k) + " -1 1 1.5 " + std::to_string(k) + "\n";
    }
  }
  std::ofstream("alloc1.reg") << loc;
  std::ofstream("alloc2.reg") << nbh;
  std::string neigh;
  for (int k = 0; k < TYPES; ++k) neigh += "0.3 ";
  neigh += "\n";
  for (int k = 0; k < TYPES; ++k)
    neigh += "2\n1 1 1 1 1\n1 1 1 1 1\n1 1 0 1 1\n1 1 1 1 1\n1 1 1 1 1\n";
  std::ofstream("neighmat.txt") << neigh;
  std::string allow;
  for (int f = 0; f < TYPES; ++f) {
    // The diagonal stays 1 even where the sum divides by 5: types 1 and 4 give 5, type 5 with
    // itself gives 1.
    for (int k = 0; k < TYPES; ++k) allow += k != f && (k + f) % 5 == 0 ? "5 " : "1 ";
    allow += "\n";
  }
  std::ofstream("allow.txt") << allow;
  // Present counts per region and type, from the files' own rule.
  std::vector<long> counts(REGIONS * TYPES, 0);
  for (int row = 0; row < nrows; ++row) {
    for (int col = 0; col < ncols; ++col) {
      const int region = Region_value(row, col, gen);
      if (region == NODATA) continue;
      const unsigned hash = static_cast<unsigned>(row * 7919 + col * 104729) % 100;
      if (hash < 3) continue;
      // The region is worked out from the row again because protected cells hold PROTECTED_BASE +
      // region, which would index past the table. With 300 rows, row 150 and column 25 fall in
      // region 1 and type (7 * 31 + 17) % 8 = 2, so entry 10 grows.
      counts[(row * REGIONS / nrows) * TYPES + (row / 20 * 31 + col / 20 * 17) % TYPES]++;
    }
  }
  std::string demand = "1\n";
  for (int r = 0; r < REGIONS; ++r) {
    for (int y = 0; y <= 1; ++y) {
      for (int k = 0; k < TYPES; ++k) {
        // A count of 1000 gives 1000 in the first line, then 1020 for an even type or 980 for an
        // odd one.
        const double shift = y == 0 ? 1.0 : (k % 2 == 0 ? 1.02 : 0.98);
        demand += std::to_string(counts[r * TYPES + k] * shift) + " ";
      }
      demand += "\n";
    }
  }
  std::ofstream("demand.in1") << demand;
}

}  // namespace tervano::bench
