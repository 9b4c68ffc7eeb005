// The kernels sixteen lanes wide. Built with AVX-512F only (and without FMA: no
// fused multiply-adds); used only where the processor has it.
#if defined(__x86_64__)

#include "Exp2.h"
#include "VectorKernels.h"

#include <immintrin.h>

namespace shaping
{
namespace
{
struct Avx512
{
    using F = __m512;
    static constexpr int width = 16;
    static constexpr __mmask16 everyLane = 0xffff;

    static F load (const float* p) noexcept { return _mm512_loadu_ps (p); }
    static void store (float* p, F v) noexcept { _mm512_storeu_ps (p, v); }
    static F set1 (float v) noexcept { return _mm512_set1_ps (v); }
    static F add (F a, F b) noexcept { return _mm512_add_ps (a, b); }
    static F sub (F a, F b) noexcept { return _mm512_sub_ps (a, b); }
    static F mul (F a, F b) noexcept { return _mm512_mul_ps (a, b); }
    static F abs (F v) noexcept { return _mm512_castsi512_ps (_mm512_and_si512 (_mm512_castps_si512 (v), _mm512_set1_epi32 (0x7fffffff))); }
    // vmaxps keeps its first operand only where it is the greater, as maxss does.
    static F maxZero (F d) noexcept { return _mm512_max_ps (_mm512_setzero_ps(), d); }
    static bool allAtMost (F v, float limit) noexcept { return _mm512_cmp_ps_mask (v, _mm512_set1_ps (limit), _CMP_LE_OQ) == everyLane; }

    static bool needsLibrary (F x) noexcept
    {
        const auto exponent = _mm512_and_si512 (_mm512_castps_si512 (x), _mm512_set1_epi32 (0x7ff00000));
        const auto limit = _mm512_set1_epi32 (static_cast<int> (detail::libraryExponentBits) - 1);
        return !exp2IsInline || _mm512_cmpgt_epi32_mask (exponent, limit) != 0;
    }

    // The scalar exp2's arithmetic on eight lanes of doubles. The table's 32
    // entries are looked up by two two-register permutes and bit 4 of the index.
    static __m256 exp2Half (__m512d xd) noexcept
    {
        const auto shift = _mm512_set1_pd (detail::shift);
        auto kd = _mm512_add_pd (xd, shift);
        const auto ki = _mm512_castpd_si512 (kd);
        kd = _mm512_sub_pd (kd, shift);
        const auto r = _mm512_sub_pd (xd, kd);

        const auto* table = detail::exp2Table;
        const auto lower = _mm512_permutex2var_epi64 (_mm512_loadu_si512 (table), ki, _mm512_loadu_si512 (table + 8));
        const auto upper = _mm512_permutex2var_epi64 (_mm512_loadu_si512 (table + 16), ki, _mm512_loadu_si512 (table + 24));
        const auto entry = _mm512_mask_blend_epi64 (_mm512_test_epi64_mask (ki, _mm512_set1_epi64 (16)), lower, upper);
        const auto s = _mm512_castsi512_pd (_mm512_add_epi64 (entry, _mm512_slli_epi64 (ki, 47)));

        const auto z = _mm512_add_pd (_mm512_mul_pd (_mm512_set1_pd (detail::c0), r), _mm512_set1_pd (detail::c1));
        const auto r2 = _mm512_mul_pd (r, r);
        auto y = _mm512_add_pd (_mm512_mul_pd (_mm512_set1_pd (detail::c2), r), _mm512_set1_pd (1.0));
        y = _mm512_add_pd (_mm512_mul_pd (z, r2), y);
        return _mm512_cvtpd_ps (_mm512_mul_pd (y, s));
    }

    static F exp2 (F x) noexcept
    {
        const auto low = exp2Half (_mm512_cvtps_pd (_mm512_castps512_ps256 (x)));
        const auto high = exp2Half (_mm512_cvtps_pd (_mm256_castpd_ps (_mm512_extractf64x4_pd (_mm512_castps_pd (x), 1))));
        return _mm512_castpd_ps (_mm512_insertf64x4 (_mm512_castps_pd (_mm512_castps256_ps512 (low)), _mm256_castps_pd (high), 1));
    }
};
} // namespace

const Kernels avx512Kernels = kernelsWith<Avx512> (VectorPath::avx512, "AVX-512");
} // namespace shaping

#endif
