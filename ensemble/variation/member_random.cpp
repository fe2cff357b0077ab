#include "member_random.h"

#include <cmath>

namespace tervano::ensemble {

double MemberRandom::Uniform() {
  const std::uint32_t high = generator_() >> 5;  // 27 bits
  const std::uint32_t low = generator_() >> 6;   // 26 bits
  return (high * 67108864.0 + low) / 9007199254740992.0;
}

double MemberRandom::Normal() {
  if (has_spare_) {
    has_spare_ = false;
    return spare_;
  }
  double u = 0, v = 0, s = 0;
  do {
    u = 2 * Uniform() - 1;
    v = 2 * Uniform() - 1;
    s = u * u + v * v;
  } while (s >= 1 || s == 0);
  const double factor = std::sqrt(-2 * Portable_log(s) / s);
  spare_ = v * factor;
  has_spare_ = true;
  return u * factor;
}

double Portable_log(double x) {
  // x = m 2^e with m in [sqrt(1/2), sqrt(2)); ln m = 2 atanh(t) with
  // t = (m - 1) / (m + 1), |t| < 0.172, whose series falls by t^2 < 0.03
  // a term: 12 terms reach below 1e-18.
  int e = 0;
  double m = std::frexp(x, &e);  // exact: m in [1/2, 1)
  if (m < 0.70710678118654752) {
    m *= 2;
    --e;
  }
  const double t = (m - 1) / (m + 1);
  const double t2 = t * t;
  double series = 0;
  for (int k = 23; k >= 1; k -= 2) series = series * t2 + 1.0 / k;
  // ln 2 split in a part exact in e * high and the rest.
  constexpr double LN2_HIGH = 0.693147180369123816490;
  constexpr double LN2_LOW = 1.90821492927058770002e-10;
  return e * LN2_HIGH + (2 * t * series + e * LN2_LOW);
}

}  // namespace tervano::ensemble
