// The random numbers of a member's draws: std::mt19937 seeded with the
// member's seed (its sequence is the same in every standard library), and
// uniform and normal numbers made from it by our own arithmetic, since
// the standard distributions differ between libraries. Only IEEE
// additions, multiplications, divisions and square roots, so that a seed
// draws the same numbers on every machine.
#pragma once

#include <cstdint>
#include <random>

namespace tervano::ensemble {

class MemberRandom {
 public:
  explicit MemberRandom(std::uint32_t seed) : generator_(seed) {}

  // In [0, 1), on the grid of 2^-53: two outputs of the generator.
  double Uniform();
  // Standard normal, by Marsaglia's polar method; the second number of a
  // pair is kept for the next call.
  double Normal();

 private:
  std::mt19937 generator_;
  double spare_ = 0;
  bool has_spare_ = false;
};

// The natural logarithm of x > 0 by its series, in plain arithmetic: within
// a few units in the last place, the same bits on every machine.
double Portable_log(double x);

}  // namespace tervano::ensemble
