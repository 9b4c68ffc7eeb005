// The kernels four lanes wide, in arm64's baseline instructions.
#if defined(__aarch64__)

#include "Exp2.h"
#include "VectorKernels.h"

#include <arm_neon.h>

namespace shaping
{
namespace
{
// The same operations over NEON's four-float registers, for the templates of VectorKernels.h.
struct Neon
{
    using F = float32x4_t;
    static constexpr int width = 4;

    static F load (const float* p) noexcept { return vld1q_f32 (p); }
    static void store (float* p, F v) noexcept { vst1q_f32 (p, v); }
    static F set1 (float v) noexcept { return vdupq_n_f32 (v); }
    static F add (F a, F b) noexcept { return vaddq_f32 (a, b); }
    static F sub (F a, F b) noexcept { return vsubq_f32 (a, b); }
    static F mul (F a, F b) noexcept { return vmulq_f32 (a, b); }
    // Clears each lane's sign bit, as the x86 paths' mask does.
    static F abs (F v) noexcept { return vabsq_f32 (v); }
    // A select rather than fmax, which would turn −0 into +0 and differs on NaN.
    static F maxZero (F d) noexcept { return vbslq_f32 (vcltq_f32 (d, vdupq_n_f32 (0.0f)), vdupq_n_f32 (0.0f), d); }
    // vcleq gives all ones or zero per lane, and zero for NaN; the minimum across lanes is nonzero
    // only when every lane passed.
    static bool allAtMost (F v, float limit) noexcept { return vminvq_u32 (vcleq_f32 (v, vdupq_n_f32 (limit))) != 0; }

    static bool needsLibrary (F x) noexcept
    {
        const auto exponent = vandq_u32 (vreinterpretq_u32_f32 (x), vdupq_n_u32 (0x7ff00000u));
        // Unsigned at-least needs no adjustment; any lane at or above the limit sends the whole
        // vector to the library.
        return !exp2IsInline || vmaxvq_u32 (vcgeq_u32 (exponent, vdupq_n_u32 (detail::libraryExponentBits))) != 0;
    }

    // The scalar exp2's arithmetic on two lanes of doubles.
    static float64x2_t exp2Half (float64x2_t xd) noexcept
    {
        const auto shift = vdupq_n_f64 (detail::shift);
        auto kd = vaddq_f64 (xd, shift);
        const auto ki = vreinterpretq_u64_f64 (kd);
        kd = vsubq_f64 (kd, shift);
        const auto r = vsubq_f64 (xd, kd);

        // NEON has no gather, so each lane's index is read out and its entry fetched separately; %
        // 32 keeps the low five bits.
        const auto table = vcombine_u64 (vcreate_u64 (detail::exp2Table[vgetq_lane_u64 (ki, 0) % 32]),
                                         vcreate_u64 (detail::exp2Table[vgetq_lane_u64 (ki, 1) % 32]));
        // Shifted left by 47, ki's bits above the index land in the exponent field.
        const auto s = vreinterpretq_f64_u64 (vaddq_u64 (table, vshlq_n_u64 (ki, 47)));

        const auto z = vaddq_f64 (vmulq_f64 (vdupq_n_f64 (detail::c0), r), vdupq_n_f64 (detail::c1));
        const auto r2 = vmulq_f64 (r, r);
        auto y = vaddq_f64 (vmulq_f64 (vdupq_n_f64 (detail::c2), r), vdupq_n_f64 (1.0));
        // Multiply and add are done separately, never fused, in the scalar order.
        y = vaddq_f64 (vmulq_f64 (z, r2), y);
        return vmulq_f64 (y, s);
    }

    static F exp2 (F x) noexcept
    {
        const auto low = exp2Half (vcvt_f64_f32 (vget_low_f32 (x)));
        const auto high = exp2Half (vcvt_high_f64_f32 (x));
        // Narrows the low pair, then appends the high pair as lanes 2 and 3.
        return vcvt_high_f32_f64 (vcvt_f32_f64 (low), high);
    }
};
} // namespace

const Kernels neonKernels = kernelsWith<Neon> (VectorPath::neon, "NEON");
} // namespace shaping

#endif
