// The per-pass work on the open cells: for every cell the best of its
// candidates' totals single(prob - iter + bonus), computed in double and
// rounded once to single precision, compared in single precision with a
// strict ">" from the impossible mark -3, so that the lowest position wins a
// tie. The vector forms do exactly these operations on several cells at
// once (no fused multiply-add, no reassociation), so every form gives the
// same choices to the bit; the fastest form the processor runs is chosen
// once at the first pass.
// GCC 12 takes the undefined upper lanes inside some of these intrinsics
// for uninitialised values (clang knows no -Wmaybe-uninitialized).
#pragma GCC diagnostic push
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include <cstdint>
#include <cstring>

#include "engine/allocation_plan.h"
#include "engine/conversion_rules.h"

namespace tervano {

namespace {

// K is the number of candidates, or 0 for a count known at run time only
// (more types than the vector forms take).
template <int K>
int Portable(const OpenCells& in) {
  const int candidates = K > 0 ? K : in.n_cover;
  int n_changed = 0;
  for (int j = 0; j < in.n; ++j) {
    const int present = in.present[j];
    // Padding cells (present -1) admit nothing.
    const float own = present < 0 ? IMPOSSIBLE
                                  : static_cast<float>(static_cast<double>(in.present_prob[j]) -
                                                       static_cast<double>(in.iter[present]) +
                                                       static_cast<double>(in.bonus[present]));
    float best = IMPOSSIBLE;
    std::uint8_t chosen = NO_CHOICE;
    for (int k = 0; k < candidates; ++k) {
      const float total = k == present ? own : in.prob[k][j] - in.iter[k];
      if (total > best) {
        best = total;
        chosen = static_cast<std::uint8_t>(k);
      }
    }
    in.choice[j] = chosen;
    if (chosen != in.previous[j]) in.changed[n_changed++] = static_cast<std::uint16_t>(j);
  }
  return n_changed;
}

// Eight cells per step.
template <int K>
__attribute__((target("avx2"))) int Avx2(const OpenCells& in) {
  int n_changed = 0;
  float iter_table[8] = {};
  float bonus_table[8] = {};
  __m256 iter[K];
  for (int k = 0; k < K; ++k) {
    iter_table[k] = in.iter[k];
    bonus_table[k] = in.bonus[k];
    iter[k] = _mm256_set1_ps(in.iter[k]);
  }
  const __m256 iters = _mm256_loadu_ps(iter_table);
  const __m256 bonuses = _mm256_loadu_ps(bonus_table);
  const __m256i none = _mm256_set1_epi32(NO_CHOICE);
  // Gathers the low byte of each 32-bit lane into the low four bytes of
  // each 128-bit half.
  const __m256i low_bytes =
      _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8, 12, -1,
                       -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  for (int j = 0; j < in.n; j += 8) {
    const __m256i present =
        _mm256_cvtepi8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in.present + j)));
    // The present type's total in double (padding lanes take table entry 7:
    // their probability is NaN anyway).
    const __m256 own_prob = _mm256_load_ps(in.present_prob + j);
    const __m256 own_iter = _mm256_permutevar8x32_ps(iters, present);
    const __m256 own_bonus = _mm256_permutevar8x32_ps(bonuses, present);
    const __m256d own_low =
        _mm256_add_pd(_mm256_sub_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(own_prob)),
                                    _mm256_cvtps_pd(_mm256_castps256_ps128(own_iter))),
                      _mm256_cvtps_pd(_mm256_castps256_ps128(own_bonus)));
    const __m256d own_high =
        _mm256_add_pd(_mm256_sub_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(own_prob, 1)),
                                    _mm256_cvtps_pd(_mm256_extractf128_ps(own_iter, 1))),
                      _mm256_cvtps_pd(_mm256_extractf128_ps(own_bonus, 1)));
    const __m256 own = _mm256_set_m128(_mm256_cvtpd_ps(own_high), _mm256_cvtpd_ps(own_low));

    __m256 best = _mm256_set1_ps(IMPOSSIBLE);
    __m256i choice = none;
    for (int k = 0; k < K; ++k) {
      __m256 total = _mm256_sub_ps(_mm256_load_ps(in.prob[k] + j), iter[k]);
      const __m256i mine = _mm256_cmpeq_epi32(present, _mm256_set1_epi32(k));
      total = _mm256_blendv_ps(total, own, _mm256_castsi256_ps(mine));
      const __m256 above = _mm256_cmp_ps(total, best, _CMP_GT_OQ);
      best = _mm256_blendv_ps(best, total, above);
      choice = _mm256_blendv_epi8(choice, _mm256_set1_epi32(k), _mm256_castps_si256(above));
    }

    const __m256i bytes = _mm256_shuffle_epi8(choice, low_bytes);
    const std::uint64_t packed = static_cast<std::uint32_t>(_mm256_cvtsi256_si32(bytes)) |
                                 static_cast<std::uint64_t>(static_cast<std::uint32_t>(
                                     _mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1))))
                                     << 32;
    std::uint64_t previous;
    std::memcpy(&previous, in.previous + j, sizeof previous);
    std::memcpy(in.choice + j, &packed, sizeof packed);
    std::uint64_t differ = packed ^ previous;
    while (differ != 0) {
      const int lane = __builtin_ctzll(differ) / 8;
      in.changed[n_changed++] = static_cast<std::uint16_t>(j + lane);
      differ &= ~(std::uint64_t{0xFF} << (lane * 8));
    }
  }
  return n_changed;
}

// Sixteen cells per step, the choices as bytes.
template <int K>
__attribute__((target("avx512f,avx512bw,avx512vl,avx512dq"))) int Avx512(const OpenCells& in) {
  int n_changed = 0;
  double iter_table[8] = {};
  double bonus_table[8] = {};
  __m512 iter[K];
  for (int k = 0; k < K; ++k) {
    iter_table[k] = in.iter[k];
    bonus_table[k] = in.bonus[k];
    iter[k] = _mm512_set1_ps(in.iter[k]);
  }
  const __m512d iters = _mm512_loadu_pd(iter_table);
  const __m512d bonuses = _mm512_loadu_pd(bonus_table);
  const __m128i none = _mm_set1_epi8(static_cast<char>(NO_CHOICE));
  for (int j = 0; j < in.n; j += 16) {
    const __m128i present = _mm_load_si128(reinterpret_cast<const __m128i*>(in.present + j));
    // The present type's total in double (padding lanes take table entry 7:
    // their probability is NaN anyway).
    const __m512 own_prob = _mm512_load_ps(in.present_prob + j);
    const __m512i index_low = _mm512_cvtepi8_epi64(present);
    const __m512i index_high = _mm512_cvtepi8_epi64(_mm_unpackhi_epi64(present, present));
    const __m512d own_low =
        _mm512_add_pd(_mm512_sub_pd(_mm512_cvtps_pd(_mm512_castps512_ps256(own_prob)),
                                    _mm512_permutexvar_pd(index_low, iters)),
                      _mm512_permutexvar_pd(index_low, bonuses));
    const __m512d own_high =
        _mm512_add_pd(_mm512_sub_pd(_mm512_cvtps_pd(_mm512_extractf32x8_ps(own_prob, 1)),
                                    _mm512_permutexvar_pd(index_high, iters)),
                      _mm512_permutexvar_pd(index_high, bonuses));
    const __m512 own = _mm512_insertf32x8(_mm512_castps256_ps512(_mm512_cvtpd_ps(own_low)),
                                          _mm512_cvtpd_ps(own_high), 1);

    __m512 best = _mm512_set1_ps(IMPOSSIBLE);
    __m128i choice = none;
    for (int k = 0; k < K; ++k) {
      __m512 total = _mm512_sub_ps(_mm512_load_ps(in.prob[k] + j), iter[k]);
      const __mmask16 mine = _mm_cmpeq_epi8_mask(present, _mm_set1_epi8(static_cast<char>(k)));
      total = _mm512_mask_mov_ps(total, mine, own);
      const __mmask16 above = _mm512_cmp_ps_mask(total, best, _CMP_GT_OQ);
      best = _mm512_mask_mov_ps(best, above, total);
      choice = _mm_mask_mov_epi8(choice, above, _mm_set1_epi8(static_cast<char>(k)));
    }

    unsigned differ = _mm_cmpneq_epi8_mask(
        choice, _mm_load_si128(reinterpret_cast<const __m128i*>(in.previous + j)));
    _mm_store_si128(reinterpret_cast<__m128i*>(in.choice + j), choice);
    while (differ != 0) {
      in.changed[n_changed++] = static_cast<std::uint16_t>(j + __builtin_ctz(differ));
      differ &= differ - 1;
    }
  }
  return n_changed;
}

// The vector forms take up to eight candidates; more go to the portable
// form with the count taken at run time.
template <template <int> class Form>
int For_cover_count(const OpenCells& in) {
  switch (in.n_cover) {
    case 1:
      return Form<1>::Run(in);
    case 2:
      return Form<2>::Run(in);
    case 3:
      return Form<3>::Run(in);
    case 4:
      return Form<4>::Run(in);
    case 5:
      return Form<5>::Run(in);
    case 6:
      return Form<6>::Run(in);
    case 7:
      return Form<7>::Run(in);
    case 8:
      return Form<8>::Run(in);
    default:
      return Portable<0>(in);
  }
}

template <int K>
struct PortableForm {
  static int Run(const OpenCells& in) { return Portable<K>(in); }
};
template <int K>
struct Avx2Form {
  static int Run(const OpenCells& in) { return Avx2<K>(in); }
};
template <int K>
struct Avx512Form {
  static int Run(const OpenCells& in) { return Avx512<K>(in); }
};

bool Runs_here(PassKernel kernel) {
  __builtin_cpu_init();
  switch (kernel) {
    case PassKernel::fastest:
      return true;
    case PassKernel::avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
    case PassKernel::avx2:
      return __builtin_cpu_supports("avx2");
    case PassKernel::portable:
      return true;
  }
  return false;
}

BestOfTotals Form_of(PassKernel kernel) {
  switch (kernel) {
    case PassKernel::avx512:
      return Best_of_totals_avx512;
    case PassKernel::avx2:
      return Best_of_totals_avx2;
    case PassKernel::fastest:
    case PassKernel::portable:
      break;
  }
  return Best_of_totals_portable;
}

BestOfTotals Fastest_here() {
  for (const PassKernel kernel : {PassKernel::avx512, PassKernel::avx2}) {
    if (Runs_here(kernel)) return Form_of(kernel);
  }
  return Best_of_totals_portable;
}

}  // namespace

int Best_of_totals_portable(const OpenCells& cells) { return For_cover_count<PortableForm>(cells); }
int Best_of_totals_avx2(const OpenCells& cells) { return For_cover_count<Avx2Form>(cells); }
int Best_of_totals_avx512(const OpenCells& cells) { return For_cover_count<Avx512Form>(cells); }

BestOfTotals Best_of_totals(PassKernel kernel) {
  if (kernel == PassKernel::fastest || !Runs_here(kernel)) return Fastest_here();
  return Form_of(kernel);
}

bool Pass_kernel_runs_here(PassKernel kernel) { return Runs_here(kernel); }

}  // namespace tervano
