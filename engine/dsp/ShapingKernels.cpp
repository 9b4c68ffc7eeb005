#include "ShapingKernels.h"

#include "Exp2.h"

#include <atomic>
#include <cfloat>
#include <cmath>

namespace shaping
{
namespace
{
// Where the plain arithmetic overflows for a finite input, the result saturates at
// the largest float of the input's sign; a zero input stays zero. Finite results,
// and results from non-finite input, are left exactly as computed.
inline float saturated (float result, float input) noexcept
{
    const bool overflowed = !(std::abs (result) <= FLT_MAX) && std::abs (input) <= FLT_MAX;
    const float limit = input == 0.0f ? 0.0f : std::copysign (FLT_MAX, input);
    return overflowed ? limit : result;
}

// The difference clamped at zero from below, exactly as `d < 0 ? 0 : d` (NaN and
// −0 pass). On x86 that is one instruction (maxss keeps its first operand only
// when it is the greater); compilers tend to branch instead, and that branch goes
// the wrong way at every onset.
inline float positivePart (float difference) noexcept
{
#if defined(__SSE2__) && defined(__GNUC__)
    float result = 0.0f;
    asm("maxss %1, %0" : "+x"(result) : "x"(difference));
    return result;
#else
    return difference < 0.0f ? 0.0f : difference;
#endif
}

// x + 2(g·x − x), written (g·x − x)·2 + x, then the output trim. Where the plain
// arithmetic overflows (or the input is not finite) each step saturates instead.
inline float shapeAndTrimSample (float x, float g, float outputGain) noexcept
{
    const float y = ((g * x - x) * 2.0f + x) * outputGain;

    if (std::abs (y) <= FLT_MAX)
        return y;

    const float shaped = saturated ((g * x - x) * 2.0f + x, x);
    return saturated (shaped * outputGain, shaped);
}
} // namespace

namespace scalar
{
void trimStereo (float* left, float* right, float* detector, int count, float gain) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const float l = saturated (left[i] * gain, left[i]);
        const float r = saturated (right[i] * gain, right[i]);
        left[i] = l;
        right[i] = r;
        const float mono = (r + l) * 0.5f;
        const bool overflowed = !(std::abs (mono) <= FLT_MAX) && std::abs (l) <= FLT_MAX && std::abs (r) <= FLT_MAX;

        // A subnormal here reads as zero in the followers, which run with
        // denormals-are-zero: the same as flushing it now.
        detector[i] = overflowed ? FLT_MAX : std::abs (mono);
    }
}

void trimMono (float* samples, float* detector, int count, float gain) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        samples[i] = saturated (samples[i] * gain, samples[i]);
        detector[i] = std::abs (samples[i]);
    }
}

void exponentiate (float* values, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        values[i] = shaping::exp2 (values[i]);
}

void shapeAndTrim (float* samples, const float* factors, int count, float outputGain) noexcept
{
    for (int i = 0; i < count; ++i)
        samples[i] = shapeAndTrimSample (samples[i], factors[i], outputGain);
}

void shape (const Stretch& stretch, int from, int count) noexcept
{
    for (int i = from; i < from + count; ++i)
        stretch.factors[i] = shaping::exp2 (positivePart (stretch.fast[i] - stretch.slow[i] * stretch.slowGain) * stretch.punchGain);

    for (int channel = 0; channel < stretch.numChannels; ++channel)
        shapeAndTrim (stretch.channels[channel] + stretch.channelOffset + from, stretch.factors + from, count, stretch.outputGain);
}

void applyGain (float* samples, int count, float gain) noexcept
{
    for (int i = 0; i < count; ++i)
        samples[i] = saturated (samples[i] * gain, samples[i]);
}
} // namespace scalar

namespace
{
constexpr Kernels scalarKernels{ VectorPath::scalar, "scalar", scalar::trimStereo, scalar::trimMono, scalar::shape, scalar::exponentiate };

constexpr VectorPath widestFirst[] = { VectorPath::avx512, VectorPath::avx2, VectorPath::sse2, VectorPath::neon };

// Set on first use (a few cpuid reads, no lock and no allocation), or by forcePath.
std::atomic<const Kernels*> active{ nullptr };

const Kernels& widestAvailable() noexcept
{
    for (const auto path : widestFirst)
        if (const auto* kernels = kernelsFor (path))
            return *kernels;

    return scalarKernels;
}
} // namespace

const Kernels* kernelsFor (VectorPath path) noexcept
{
    // Each architecture's baseline path is always there; the wider ones are asked
    // of the processor (and of the system, which must save their registers).
    switch (path)
    {
    case VectorPath::scalar:
        return &scalarKernels;
#if defined(__x86_64__)
    case VectorPath::sse2:
        return &sse2Kernels;
    case VectorPath::avx2:
        return __builtin_cpu_supports ("avx2") ? &avx2Kernels : nullptr;
    case VectorPath::avx512:
        return __builtin_cpu_supports ("avx512f") ? &avx512Kernels : nullptr;
    case VectorPath::neon:
        return nullptr;
#elif defined(__aarch64__)
    case VectorPath::neon:
        return &neonKernels;
    case VectorPath::sse2:
    case VectorPath::avx2:
    case VectorPath::avx512:
        return nullptr;
#else
    case VectorPath::sse2:
    case VectorPath::avx2:
    case VectorPath::avx512:
    case VectorPath::neon:
        return nullptr;
#endif
    }
    return nullptr;
}

const Kernels& activeKernels() noexcept
{
    if (const auto* kernels = active.load (std::memory_order_acquire))
        return *kernels;

    const auto& chosen = widestAvailable();
    active.store (&chosen, std::memory_order_release);
    return chosen;
}

void useWidestPath() noexcept { active.store (&widestAvailable(), std::memory_order_release); }

bool forcePath (VectorPath path) noexcept
{
    const auto* kernels = kernelsFor (path);

    if (kernels != nullptr)
        active.store (kernels, std::memory_order_release);

    return kernels != nullptr;
}
} // namespace shaping
