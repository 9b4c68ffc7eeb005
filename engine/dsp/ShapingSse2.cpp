// The kernels four lanes wide, in x86-64's baseline instructions.
#if defined(__x86_64__)

#include "Exp2.h"
#include "VectorKernels.h"

#include <emmintrin.h>

namespace shaping
{
namespace
{
// The operations over SSE2's four-float registers, the path kernelsFor always offers on x86-64.
struct Sse2
{
    using F = __m128;
    static constexpr int width = 4;

    // Unaligned, so stretches may start at any sample.
    static F load (const float* p) noexcept { return _mm_loadu_ps (p); }
    static void store (float* p, F v) noexcept { _mm_storeu_ps (p, v); }
    static F set1 (float v) noexcept { return _mm_set1_ps (v); }
    static F add (F a, F b) noexcept { return _mm_add_ps (a, b); }
    static F sub (F a, F b) noexcept { return _mm_sub_ps (a, b); }
    static F mul (F a, F b) noexcept { return _mm_mul_ps (a, b); }
    static F abs (F v) noexcept { return _mm_and_ps (v, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff))); }
    // maxps keeps its first operand only where it is the greater, as maxss does.
    static F maxZero (F d) noexcept { return _mm_max_ps (_mm_setzero_ps(), d); }
    // cmpleps is false for NaN, and 0xf means all four lanes passed.
    static bool allAtMost (F v, float limit) noexcept { return _mm_movemask_ps (_mm_cmple_ps (v, _mm_set1_ps (limit))) == 0xf; }

    static bool needsLibrary (F x) noexcept
    {
        const auto exponent = _mm_and_si128 (_mm_castps_si128 (x), _mm_set1_epi32 (0x7ff00000));
        // SSE2 has only a greater-than integer compare, hence limit − 1; one set byte in the mask
        // means some lane needs the library.
        return !exp2IsInline ||
               _mm_movemask_epi8 (_mm_cmpgt_epi32 (exponent, _mm_set1_epi32 (static_cast<int> (detail::libraryExponentBits) - 1))) != 0;
    }

    // The scalar exp2's arithmetic on two lanes of doubles.
    static __m128 exp2Half (__m128d xd) noexcept
    {
        const auto shift = _mm_set1_pd (detail::shift);
        auto kd = _mm_add_pd (xd, shift);
        const auto ki = _mm_castpd_si128 (kd);
        kd = _mm_sub_pd (kd, shift);
        const auto r = _mm_sub_pd (xd, kd);

        // SSE2 has no gather, so each 64-bit lane moves to a general register for its lookup; % 32
        // keeps the low five bits.
        const auto low = static_cast<std::uint64_t> (_mm_cvtsi128_si64 (ki));
        const auto high = static_cast<std::uint64_t> (_mm_cvtsi128_si64 (_mm_unpackhi_epi64 (ki, ki)));
        // _mm_set_epi64x takes the high lane first.
        const auto table =
            _mm_set_epi64x (static_cast<long long> (detail::exp2Table[high % 32]), static_cast<long long> (detail::exp2Table[low % 32]));
        // Shifted left by 47, ki's bits above the index land in the exponent field.
        const auto s = _mm_castsi128_pd (_mm_add_epi64 (table, _mm_slli_epi64 (ki, 47)));

        const auto z = _mm_add_pd (_mm_mul_pd (_mm_set1_pd (detail::c0), r), _mm_set1_pd (detail::c1));
        const auto r2 = _mm_mul_pd (r, r);
        auto y = _mm_add_pd (_mm_mul_pd (_mm_set1_pd (detail::c2), r), _mm_set1_pd (1.0));
        y = _mm_add_pd (_mm_mul_pd (z, r2), y);
        // The two results fill the low two float lanes.
        return _mm_cvtpd_ps (_mm_mul_pd (y, s));
    }

    // movehl brings lanes 2 and 3 down for the second half; movelh joins the two low pairs in
    // order.
    static F exp2 (F x) noexcept { return _mm_movelh_ps (exp2Half (_mm_cvtps_pd (x)), exp2Half (_mm_cvtps_pd (_mm_movehl_ps (x, x)))); }
};
} // namespace

const Kernels sse2Kernels = kernelsWith<Sse2> (VectorPath::sse2, "SSE2");
} // namespace shaping

#endif
