// The floor of an allocation pass, written for the widest vectors this
// machine has. A total other than the present type's is single(p - iter):
// the difference of two floats rounded once, so taken in float; the
// present type's, single(p - iter + bonus), is taken in double. The count
// of a type grows by the cells whose last rise of the best total was its.
#include "floor.h"

// GCC 12 takes the undefined upper lanes inside some of these intrinsics
// for uninitialised values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

namespace tervano::bench {

namespace {

// Start of the running best. A total must exceed it strictly, so a cell whose totals are all -3 or
// less, or NaN, is counted under no type.
constexpr float IMPOSSIBLE = -3.0f;

// Rows that follow each other without a gap are taken as one.
template <class Group>
void For_each_group(const FloorInput& in, int width, Group group) {
  const bool joined = in.ncols == in.stride;
  const int rows = joined ? 1 : in.nrows;
  const int cols = joined ? in.nrows * in.ncols : in.ncols;
  for (int row = 0; row < rows; ++row) {
    const int first = row * in.stride;
    int col = 0;
    for (; col + width <= cols; col += width) group(first + col, width);
    if (col < cols) group(first + col, cols - col);
  }
}

#if defined(__AVX512F__) && defined(__AVX512DQ__)

// Keeps one running count per type and lane, adding the lanes together only after the last group.
void Floor_cells(const FloorInput& in, int counts[FLOOR_TYPES]) {
  __m512 iter[FLOOR_TYPES];
  // Sixteen entries because the permutes below look up by the low four bits of the cover code. A
  // code that is no type, such as -9999, picks entry 1, but no bit of mine is set for it, so the
  // value is dropped and the cell competes without a bonus.
  float iter_table[16] = {};
  float bonus_table[16] = {};
  __m512i count[FLOOR_TYPES];
  for (int k = 0; k < FLOOR_TYPES; ++k) {
    iter[k] = _mm512_set1_ps(in.iter[k]);
    iter_table[k] = in.iter[k];
    bonus_table[k] = in.bonus[k];
    count[k] = _mm512_setzero_si512();
  }
  const __m512 iters = _mm512_loadu_ps(iter_table);
  const __m512 bonuses = _mm512_loadu_ps(bonus_table);
  For_each_group(in, 16, [&](int i, int n) {
    // A short group of 14 gives 0x3FFF. The masked loads leave memory past the group untouched and
    // put zeros there.
    const __mmask16 lanes = n == 16 ? 0xFFFF : static_cast<__mmask16>((1u << n) - 1);
    const __m512i cover = _mm512_maskz_loadu_epi32(lanes, in.cover + i);
    __m512 prob[FLOOR_TYPES];
    __mmask16 mine[FLOOR_TYPES];
    __m512 own_prob = _mm512_setzero_ps();
    for (int k = 0; k < FLOOR_TYPES; ++k) {
      prob[k] = _mm512_maskz_loadu_ps(lanes, in.prob[k] + i);
      mine[k] = _mm512_cmpeq_epi32_mask(cover, _mm512_set1_epi32(k));
      own_prob = _mm512_mask_mov_ps(own_prob, mine[k], prob[k]);
    }
    const __m512 own_iter = _mm512_permutexvar_ps(cover, iters);
    const __m512 own_bonus = _mm512_permutexvar_ps(cover, bonuses);
    // Widened to double in two halves of eight lanes, so that the subtraction and the addition are
    // not each rounded to float; the one rounding comes when the halves are joined in own.
    const __m512d low =
        _mm512_add_pd(_mm512_sub_pd(_mm512_cvtps_pd(_mm512_castps512_ps256(own_prob)),
                                    _mm512_cvtps_pd(_mm512_castps512_ps256(own_iter))),
                      _mm512_cvtps_pd(_mm512_castps512_ps256(own_bonus)));
    const __m512d high =
        _mm512_add_pd(_mm512_sub_pd(_mm512_cvtps_pd(_mm512_extractf32x8_ps(own_prob, 1)),
                                    _mm512_cvtps_pd(_mm512_extractf32x8_ps(own_iter, 1))),
                      _mm512_cvtps_pd(_mm512_extractf32x8_ps(own_bonus, 1)));
    const __m512 own =
        _mm512_insertf32x8(_mm512_castps256_ps512(_mm512_cvtpd_ps(low)), _mm512_cvtpd_ps(high), 1);
    __m512 best = _mm512_set1_ps(IMPOSSIBLE);
    __mmask16 rose[FLOOR_TYPES];
    for (int k = 0; k < FLOOR_TYPES; ++k) {
      const __m512 total = _mm512_mask_mov_ps(_mm512_sub_ps(prob[k], iter[k]), mine[k], own);
      // Strictly greater, so a later type with an equal total does not take the cell, and a NaN
      // total never rises.
      rose[k] = _mm512_cmp_ps_mask(total, best, _CMP_GT_OQ);
      best = _mm512_mask_mov_ps(best, rose[k], total);
    }
    // Lanes outside the group start as counted; their zeroed cover would otherwise pass for type
    // 0. Going down from the last type, the first rise met is the winner: totals 0.2, 0.5, 0.4,
    // 0.5, 0.1 rise at types 0 and 1, type 1 is counted and type 0 is then masked out.
    __mmask16 counted = static_cast<__mmask16>(~lanes);
    for (int k = FLOOR_TYPES - 1; k >= 0; --k) {
      count[k] =
          _mm512_mask_sub_epi32(count[k], rose[k] & ~counted, count[k], _mm512_set1_epi32(-1));
      counted |= rose[k];
    }
  });
  for (int k = 0; k < FLOOR_TYPES; ++k) counts[k] = _mm512_reduce_add_epi32(count[k]);
}

#elif defined(__AVX2__)

// The same steps on eight lanes, with masks held as vectors whose lanes are all ones or all zeros.
void Floor_cells(const FloorInput& in, int counts[FLOOR_TYPES]) {
  __m256 iter[FLOOR_TYPES];
  // Eight entries, since this permute uses the low three bits of the cover code.
  float iter_table[8] = {};
  float bonus_table[8] = {};
  __m256i count[FLOOR_TYPES];
  for (int k = 0; k < FLOOR_TYPES; ++k) {
    iter[k] = _mm256_set1_ps(in.iter[k]);
    iter_table[k] = in.iter[k];
    bonus_table[k] = in.bonus[k];
    count[k] = _mm256_setzero_si256();
  }
  const __m256 iters = _mm256_loadu_ps(iter_table);
  const __m256 bonuses = _mm256_loadu_ps(bonus_table);
  For_each_group(in, 8, [&](int i, int n) {
    // Lane j is on when n > j, so n = 3 turns on lanes 0, 1 and 2.
    const __m256i lanes =
        _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i cover = _mm256_maskload_epi32(reinterpret_cast<const int*>(in.cover + i), lanes);
    __m256 prob[FLOOR_TYPES];
    __m256 mine[FLOOR_TYPES];
    __m256 own_prob = _mm256_setzero_ps();
    for (int k = 0; k < FLOOR_TYPES; ++k) {
      prob[k] = _mm256_maskload_ps(in.prob[k] + i, lanes);
      mine[k] = _mm256_castsi256_ps(_mm256_cmpeq_epi32(cover, _mm256_set1_epi32(k)));
      own_prob = _mm256_blendv_ps(own_prob, prob[k], mine[k]);
    }
    const __m256 own_iter = _mm256_permutevar8x32_ps(iters, cover);
    const __m256 own_bonus = _mm256_permutevar8x32_ps(bonuses, cover);
    const __m256d low =
        _mm256_add_pd(_mm256_sub_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(own_prob)),
                                    _mm256_cvtps_pd(_mm256_castps256_ps128(own_iter))),
                      _mm256_cvtps_pd(_mm256_castps256_ps128(own_bonus)));
    const __m256d high =
        _mm256_add_pd(_mm256_sub_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(own_prob, 1)),
                                    _mm256_cvtps_pd(_mm256_extractf128_ps(own_iter, 1))),
                      _mm256_cvtps_pd(_mm256_extractf128_ps(own_bonus, 1)));
    const __m256 own = _mm256_set_m128(_mm256_cvtpd_ps(high), _mm256_cvtpd_ps(low));
    __m256 best = _mm256_set1_ps(IMPOSSIBLE);
    __m256 rose[FLOOR_TYPES];
    for (int k = 0; k < FLOOR_TYPES; ++k) {
      const __m256 total = _mm256_blendv_ps(_mm256_sub_ps(prob[k], iter[k]), own, mine[k]);
      rose[k] = _mm256_cmp_ps(total, best, _CMP_GT_OQ);
      best = _mm256_blendv_ps(best, total, rose[k]);
    }
    __m256i counted = _mm256_xor_si256(lanes, _mm256_set1_epi32(-1));
    for (int k = FLOOR_TYPES - 1; k >= 0; --k) {
      const __m256i r = _mm256_castps_si256(rose[k]);
      // A lane that is on reads as -1, so subtracting it adds one to the count.
      count[k] = _mm256_sub_epi32(count[k], _mm256_andnot_si256(counted, r));
      counted = _mm256_or_si256(counted, r);
    }
  });
  for (int k = 0; k < FLOOR_TYPES; ++k) {
    // The aligned store requires a 32-byte boundary.
    alignas(32) int lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), count[k]);
    counts[k] = 0;
    for (const int n : lanes) counts[k] += n;
  }
}

#else

// One cell at a time, for builds with neither instruction set; it keeps the winner's index
// directly instead of recording rises.
void Floor_cells(const FloorInput& in, int counts[FLOOR_TYPES]) {
  for (int k = 0; k < FLOOR_TYPES; ++k) counts[k] = 0;
  For_each_group(in, 1, [&](int i, int) {
    const int f = in.cover[i];
    float best = IMPOSSIBLE;
    // Stays -1 when no total exceeds IMPOSSIBLE, and the cell is then left out.
    int chosen = -1;
    for (int k = 0; k < FLOOR_TYPES; ++k) {
      const float total = k == f ? static_cast<float>(static_cast<double>(in.prob[k][i]) -
                                                      static_cast<double>(in.iter[k]) +
                                                      static_cast<double>(in.bonus[k]))
                                 : in.prob[k][i] - in.iter[k];
      if (total > best) {
        best = total;
        chosen = k;
      }
    }
    if (chosen >= 0) ++counts[chosen];
  });
}

#endif

}  // namespace

// The variant is fixed at compile time. Each one overwrites counts, so the caller need not clear
// it and gets no sum over several calls.
void Floor_pass(const FloorInput& in, int counts[FLOOR_TYPES]) { Floor_cells(in, counts); }

}  // namespace tervano::bench
