// The kernels eight lanes wide. Built with AVX2 (and without FMA: no fused
// multiply-adds); used only where the processor has it.
#if defined(__x86_64__)

#include "Exp2.h"
#include "VectorKernels.h"

#include <immintrin.h>

namespace shaping
{
namespace
{
// The operations the templates of VectorKernels.h are built over, eight floats to a 256-bit
// register.
struct Avx2
{
    using F = __m256;
    static constexpr int width = 8;

    // Unaligned, so a stretch may start at any sample.
    static F load (const float* p) noexcept { return _mm256_loadu_ps (p); }
    static void store (float* p, F v) noexcept { _mm256_storeu_ps (p, v); }
    static F set1 (float v) noexcept { return _mm256_set1_ps (v); }
    static F add (F a, F b) noexcept { return _mm256_add_ps (a, b); }
    static F sub (F a, F b) noexcept { return _mm256_sub_ps (a, b); }
    static F mul (F a, F b) noexcept { return _mm256_mul_ps (a, b); }
    // Clears each lane's sign bit.
    static F abs (F v) noexcept { return _mm256_and_ps (v, _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff))); }
    // vmaxps keeps its first operand only where it is the greater, as maxss does.
    static F maxZero (F d) noexcept { return _mm256_max_ps (_mm256_setzero_ps(), d); }
    static bool allAtMost (F v, float limit) noexcept
    {
        // Ordered compare: a NaN lane fails, and 0xff means all eight lanes passed.
        return _mm256_movemask_ps (_mm256_cmp_ps (v, _mm256_set1_ps (limit), _CMP_LE_OQ)) == 0xff;
    }

    static bool needsLibrary (F x) noexcept
    {
        const auto exponent = _mm256_and_si256 (_mm256_castps_si256 (x), _mm256_set1_epi32 (0x7ff00000));
        // Greater than limit − 1 means at least the limit; the mask clears the sign bit, so the
        // signed compare suffices.
        const auto limit = _mm256_set1_epi32 (static_cast<int> (detail::libraryExponentBits) - 1);
        return !exp2IsInline || _mm256_movemask_epi8 (_mm256_cmpgt_epi32 (exponent, limit)) != 0;
    }

    // The scalar exp2's arithmetic on four lanes of doubles.
    static __m128 exp2Quarter (__m256d xd) noexcept
    {
        const auto shift = _mm256_set1_pd (detail::shift);
        auto kd = _mm256_add_pd (xd, shift);
        const auto ki = _mm256_castpd_si256 (kd);
        kd = _mm256_sub_pd (kd, shift);
        const auto r = _mm256_sub_pd (xd, kd);

        // The low five bits of the sum pick one of the table's 32 entries.
        const auto index = _mm256_and_si256 (ki, _mm256_set1_epi64x (31));
        const auto table = _mm256_i64gather_epi64 (reinterpret_cast<const long long*> (detail::exp2Table), index, 8);
        // Shifted left by 47, the bits of ki above those five land in the exponent field, scaling
        // the entry by a power of two.
        const auto s = _mm256_castsi256_pd (_mm256_add_epi64 (table, _mm256_slli_epi64 (ki, 47)));

        const auto z = _mm256_add_pd (_mm256_mul_pd (_mm256_set1_pd (detail::c0), r), _mm256_set1_pd (detail::c1));
        const auto r2 = _mm256_mul_pd (r, r);
        auto y = _mm256_add_pd (_mm256_mul_pd (_mm256_set1_pd (detail::c2), r), _mm256_set1_pd (1.0));
        // Multiplies and adds are kept apart and in the scalar order, so each lane rounds as the
        // scalar code does.
        y = _mm256_add_pd (_mm256_mul_pd (z, r2), y);
        return _mm256_cvtpd_ps (_mm256_mul_pd (y, s));
    }

    static F exp2 (F x) noexcept
    {
        // Each four-lane half is computed in doubles, then narrowed and rejoined.
        const auto low = exp2Quarter (_mm256_cvtps_pd (_mm256_castps256_ps128 (x)));
        const auto high = exp2Quarter (_mm256_cvtps_pd (_mm256_extractf128_ps (x, 1)));
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (low), high, 1);
    }
};
} // namespace

// kernelsFor hands this out only where the processor reports AVX2.
const Kernels avx2Kernels = kernelsWith<Avx2> (VectorPath::avx2, "AVX2");
} // namespace shaping

#endif
