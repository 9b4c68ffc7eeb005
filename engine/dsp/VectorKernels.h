#pragma once

#include "ShapingKernels.h"

// The kernels written once over a set of vector operations (Ops), for the files
// that build them for one instruction set each. Everything here has internal
// linkage: compiled with wider instructions, none of it may stand in for code
// the rest of the program calls on a processor without them.
//
// Ops provides F (a vector of `width` floats) and load, store, set1, add, sub,
// mul, abs, maxZero (0 > d ? 0 : d, lane by lane, NaN and −0 passing), allAtMost
// (every lane <= a finite limit; false for NaN), needsLibrary (a lane of
// 128 or more, or not finite) and exp2 (2^d lane by lane for the other lanes).
namespace shaping
{
namespace
{
constexpr float largestFloat = 3.40282347e+38f;

template <typename Ops>
void trimStereoWith (float* left, float* right, float* detector, int count, float gain) noexcept
{
    int i = 0;
    const auto g = Ops::set1 (gain);
    const auto half = Ops::set1 (0.5f);

    for (; i + Ops::width <= count; i += Ops::width)
    {
        const auto l = Ops::mul (Ops::load (left + i), g);
        const auto r = Ops::mul (Ops::load (right + i), g);
        const auto mono = Ops::abs (Ops::mul (Ops::add (r, l), half));

        // Nothing overflowed: the usual case. Otherwise the scalar code saturates.
        if (Ops::allAtMost (Ops::abs (l), largestFloat) && Ops::allAtMost (Ops::abs (r), largestFloat) &&
            Ops::allAtMost (mono, largestFloat))
        {
            Ops::store (left + i, l);
            Ops::store (right + i, r);
            Ops::store (detector + i, mono);
        }
        else
        {
            scalar::trimStereo (left + i, right + i, detector + i, Ops::width, gain);
        }
    }
    if (i < count)
        scalar::trimStereo (left + i, right + i, detector + i, count - i, gain);
}

template <typename Ops>
void trimMonoWith (float* samples, float* detector, int count, float gain) noexcept
{
    int i = 0;
    const auto g = Ops::set1 (gain);

    for (; i + Ops::width <= count; i += Ops::width)
    {
        const auto product = Ops::mul (Ops::load (samples + i), g);
        const auto magnitude = Ops::abs (product);

        if (Ops::allAtMost (magnitude, largestFloat))
        {
            Ops::store (samples + i, product);
            Ops::store (detector + i, magnitude);
        }
        else
        {
            scalar::trimMono (samples + i, detector + i, Ops::width, gain);
        }
    }
    if (i < count)
        scalar::trimMono (samples + i, detector + i, count - i, gain);
}

// 2^d where it can be done in vectors. Zeros (no onset, or silence) and values
// within 2^-26 of zero give exactly 1: 2^d then lies well within half a step of
// 1, and the exhaustive test holds every path to the library there too.
template <typename Ops>
typename Ops::F exponentiated (typename Ops::F d, float* memory) noexcept
{
    if (Ops::allAtMost (Ops::abs (d), 0x1p-26f))
        return Ops::set1 (1.0f);

    if (!Ops::needsLibrary (d))
        return Ops::exp2 (d);

    Ops::store (memory, d);
    scalar::exponentiate (memory, Ops::width);
    return Ops::load (memory);
}

template <typename Ops>
void exponentiateWith (float* values, int count) noexcept
{
    int i = 0;

    for (; i + Ops::width <= count; i += Ops::width)
        Ops::store (values + i, exponentiated<Ops> (Ops::load (values + i), values + i));

    if (i < count)
        scalar::exponentiate (values + i, count - i);
}

template <typename Ops>
void shapeWith (const Stretch& stretch, int from, int count) noexcept
{
    // Locals, not the stretch's fields: the stores into the channels might alias
    // those, and each would be read again on every step.
    const auto* const fast = stretch.fast;
    const auto* const slow = stretch.slow;
    auto* const factors = stretch.factors;
    const int numChannels = stretch.numChannels;
    float* const* const channels = stretch.channels;
    const int offset = stretch.channelOffset;

    const int end = from + count;
    int i = from;
    const auto slowGain = Ops::set1 (stretch.slowGain);
    const auto punchGain = Ops::set1 (stretch.punchGain);
    const float outputGainValue = stretch.outputGain;
    const auto outputGain = Ops::set1 (outputGainValue);
    const auto two = Ops::set1 (2.0f);

    for (; i + Ops::width <= end; i += Ops::width)
    {
        const auto difference = Ops::sub (Ops::load (fast + i), Ops::mul (Ops::load (slow + i), slowGain));
        const auto factor = exponentiated<Ops> (Ops::mul (Ops::maxZero (difference), punchGain), factors + i);
        Ops::store (factors + i, factor); // kept for whoever asks what the block did

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* samples = channels[channel] + offset + i;
            const auto x = Ops::load (samples);
            // x + 2(g·x − x), written (g·x − x)·2 + x, then the output trim.
            const auto y = Ops::mul (Ops::add (Ops::mul (Ops::sub (Ops::mul (factor, x), x), two), x), outputGain);

            if (Ops::allAtMost (Ops::abs (y), largestFloat))
            {
                Ops::store (samples, y);
            }
            else
            {
                scalar::shapeAndTrim (samples, factors + i, Ops::width, outputGainValue);
            }
        }
    }

    if (i < end)
        scalar::shape (stretch, i, end - i);
}

template <typename Ops>
constexpr Kernels kernelsWith (VectorPath path, const char* name) noexcept
{
    return { path, name, trimStereoWith<Ops>, trimMonoWith<Ops>, shapeWith<Ops>, exponentiateWith<Ops> };
}
} // namespace
} // namespace shaping
