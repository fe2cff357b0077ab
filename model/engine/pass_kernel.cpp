// The per-pass work on the open cells: for every cell the best of its
// candidates' totals single(prob - iter + bonus), computed in double and
// rounded once to single precision, compared in single precision with a
// strict ">" from the impossible mark -3, so that the lowest position wins a
// tie. The vector forms do exactly these operations on several cells at
// once (no fused multiply-add, no reassociation), so every form gives the
// same choices to the bit; the fastest form the processor runs is chosen
// once at the first pass.
// GCC 12 takes the undefined upper lanes inside some of these intrinsics
// for uninitialised values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include <cstdint>
#include <cstring>

#include "engine/allocation_plan.h"

namespace tervano {

namespace {

constexpr float IMPOSSIBLE = -3.0f;

// Lanes of the last group at or beyond n are padding: they never count as
// a cell without a choice.
unsigned Real_lanes(int first, int n, int width) {
  const int real = n - first;
  return real >= width ? (1u << width) - 1 : (1u << real) - 1;
}

template <int K>
OpenResult Portable(const OpenCells& in) {
  OpenResult out;
  for (int j = 0; j < in.n; ++j) {
    const int present = in.present[j];
    float best = IMPOSSIBLE;
    std::uint8_t chosen = NO_CHOICE;
    for (int k = 0; k < K; ++k) {
      double total = static_cast<double>(in.prob[k][j]) - in.iter[k];
      if (in.has_bonus[k] && present == k) total += in.bonus[k];
      const float t = static_cast<float>(total);
      if (t > best) {
        best = t;
        chosen = static_cast<std::uint8_t>(k);
      }
    }
    in.choice[j] = chosen;
    if (chosen == NO_CHOICE) {
      out.unplaced = true;
    } else {
      ++out.chosen[chosen];
    }
    if (chosen != in.previous[j]) in.changed[out.n_changed++] = j;
  }
  return out;
}

// Eight cells per step: the totals in two vectors of four doubles.
template <int K>
__attribute__((target("avx2"))) OpenResult Avx2(const OpenCells& in) {
  OpenResult out;
  __m256d iter[K];
  __m256d bonus[K];
  __m256i chosen[K];
  for (int k = 0; k < K; ++k) {
    iter[k] = _mm256_set1_pd(in.iter[k]);
    bonus[k] = _mm256_set1_pd(in.bonus[k]);
    chosen[k] = _mm256_setzero_si256();
  }
  const __m256i none = _mm256_set1_epi32(NO_CHOICE);
  // Gathers the low byte of each 32-bit lane into the low four bytes of
  // each 128-bit half.
  const __m256i low_bytes =
      _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8, 12,
                       -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  for (int j = 0; j < in.n; j += 8) {
    const __m256i present =
        _mm256_cvtepi8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in.present + j)));
    __m256 best = _mm256_set1_ps(IMPOSSIBLE);
    __m256i choice = none;
    for (int k = 0; k < K; ++k) {
      const __m256 prob = _mm256_load_ps(in.prob[k] + j);
      __m256d low = _mm256_sub_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(prob)), iter[k]);
      __m256d high = _mm256_sub_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(prob, 1)), iter[k]);
      if (in.has_bonus[k]) {
        // The bonus on the present type's lanes, 0 on the others (adding 0
        // changes no total).
        const __m256i own = _mm256_cmpeq_epi32(present, _mm256_set1_epi32(k));
        const __m256d own_low = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm256_castsi256_si128(own)));
        const __m256d own_high =
            _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm256_extracti128_si256(own, 1)));
        low = _mm256_add_pd(low, _mm256_and_pd(own_low, bonus[k]));
        high = _mm256_add_pd(high, _mm256_and_pd(own_high, bonus[k]));
      }
      const __m256 total = _mm256_set_m128(_mm256_cvtpd_ps(high), _mm256_cvtpd_ps(low));
      const __m256 above = _mm256_cmp_ps(total, best, _CMP_GT_OQ);
      best = _mm256_blendv_ps(best, total, above);
      choice = _mm256_blendv_epi8(choice, _mm256_set1_epi32(k), _mm256_castps_si256(above));
    }
    for (int k = 0; k < K; ++k) {
      chosen[k] = _mm256_sub_epi32(chosen[k], _mm256_cmpeq_epi32(choice, _mm256_set1_epi32(k)));
    }
    const unsigned missing =
        _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(choice, none)));
    if (missing & Real_lanes(j, in.n, 8)) out.unplaced = true;

    const __m256i bytes = _mm256_shuffle_epi8(choice, low_bytes);
    const std::uint64_t packed =
        static_cast<std::uint32_t>(_mm256_cvtsi256_si32(bytes)) |
        static_cast<std::uint64_t>(
            static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1))))
            << 32;
    std::uint64_t previous;
    std::memcpy(&previous, in.previous + j, sizeof previous);
    std::memcpy(in.choice + j, &packed, sizeof packed);
    std::uint64_t differ = packed ^ previous;
    while (differ != 0) {
      const int lane = __builtin_ctzll(differ) / 8;
      in.changed[out.n_changed++] = j + lane;
      differ &= ~(std::uint64_t{0xFF} << (lane * 8));
    }
  }
  for (int k = 0; k < K; ++k) {
    alignas(32) std::int32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), chosen[k]);
    for (const std::int32_t n : lanes) out.chosen[k] += n;
  }
  return out;
}

// Sixteen cells per step: the totals in two vectors of eight doubles, the
// choices as bytes.
template <int K>
__attribute__((target("avx512f,avx512bw,avx512vl,avx512dq"))) OpenResult Avx512(
    const OpenCells& in) {
  OpenResult out;
  __m512d iter[K];
  __m512d bonus[K];
  for (int k = 0; k < K; ++k) {
    iter[k] = _mm512_set1_pd(in.iter[k]);
    bonus[k] = _mm512_set1_pd(in.bonus[k]);
  }
  const __m128i none = _mm_set1_epi8(static_cast<char>(NO_CHOICE));
  for (int j = 0; j < in.n; j += 16) {
    const __m128i present = _mm_load_si128(reinterpret_cast<const __m128i*>(in.present + j));
    __m512 best = _mm512_set1_ps(IMPOSSIBLE);
    __m128i choice = none;
    for (int k = 0; k < K; ++k) {
      const __m512 prob = _mm512_load_ps(in.prob[k] + j);
      __m512d low = _mm512_sub_pd(_mm512_cvtps_pd(_mm512_castps512_ps256(prob)), iter[k]);
      __m512d high = _mm512_sub_pd(_mm512_cvtps_pd(_mm512_extractf32x8_ps(prob, 1)), iter[k]);
      if (in.has_bonus[k]) {
        const __mmask16 own = _mm_cmpeq_epi8_mask(present, _mm_set1_epi8(static_cast<char>(k)));
        low = _mm512_mask_add_pd(low, static_cast<__mmask8>(own), low, bonus[k]);
        high = _mm512_mask_add_pd(high, static_cast<__mmask8>(own >> 8), high, bonus[k]);
      }
      const __m512 total =
          _mm512_insertf32x8(_mm512_castps256_ps512(_mm512_cvtpd_ps(low)), _mm512_cvtpd_ps(high), 1);
      const __mmask16 above = _mm512_cmp_ps_mask(total, best, _CMP_GT_OQ);
      best = _mm512_mask_mov_ps(best, above, total);
      choice = _mm_mask_mov_epi8(choice, above, _mm_set1_epi8(static_cast<char>(k)));
    }
    for (int k = 0; k < K; ++k) {
      out.chosen[k] +=
          __builtin_popcount(_mm_cmpeq_epi8_mask(choice, _mm_set1_epi8(static_cast<char>(k))));
    }
    const unsigned missing = _mm_cmpeq_epi8_mask(choice, none);
    if (missing & Real_lanes(j, in.n, 16)) out.unplaced = true;

    unsigned differ = _mm_cmpneq_epi8_mask(
        choice, _mm_load_si128(reinterpret_cast<const __m128i*>(in.previous + j)));
    _mm_store_si128(reinterpret_cast<__m128i*>(in.choice + j), choice);
    while (differ != 0) {
      in.changed[out.n_changed++] = j + __builtin_ctz(differ);
      differ &= differ - 1;
    }
  }
  return out;
}

template <template <int> class Form>
OpenResult For_cover_count(const OpenCells& in) {
  switch (in.n_cover) {
    case 1:
      return Form<1>::Run(in);
    case 2:
      return Form<2>::Run(in);
    case 3:
      return Form<3>::Run(in);
    case 4:
      return Form<4>::Run(in);
    default:
      return Form<5>::Run(in);
  }
}

template <int K>
struct PortableForm {
  static OpenResult Run(const OpenCells& in) { return Portable<K>(in); }
};
template <int K>
struct Avx2Form {
  static OpenResult Run(const OpenCells& in) { return Avx2<K>(in); }
};
template <int K>
struct Avx512Form {
  static OpenResult Run(const OpenCells& in) { return Avx512<K>(in); }
};

bool Runs_here(PassKernel kernel) {
  __builtin_cpu_init();
  switch (kernel) {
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

BestOfTotals& Kernel_in_use() {
  static BestOfTotals kernel = Fastest_here();
  return kernel;
}

}  // namespace

OpenResult Best_of_totals_portable(const OpenCells& cells) {
  return For_cover_count<PortableForm>(cells);
}
OpenResult Best_of_totals_avx2(const OpenCells& cells) { return For_cover_count<Avx2Form>(cells); }
OpenResult Best_of_totals_avx512(const OpenCells& cells) {
  return For_cover_count<Avx512Form>(cells);
}

BestOfTotals Best_of_totals() { return Kernel_in_use(); }

bool Use_pass_kernel(PassKernel kernel) {
  if (!Runs_here(kernel)) return false;
  Kernel_in_use() = Form_of(kernel);
  return true;
}

void Use_fastest_pass_kernel() { Kernel_in_use() = Fastest_here(); }

}  // namespace tervano
