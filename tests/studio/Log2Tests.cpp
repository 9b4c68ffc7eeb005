// The per-sample transcendental functions of Corvane Studio's detector, against the
// C library: the log2 of the envelope ratios (Log2.h) and 2^x of the gains (the
// engine's exp2, here for the negative arguments of a cut).
#include "Exp2.h"
#include "Log2.h"
#include "ShapingKernels.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
float fromBits (std::uint32_t bits)
{
    float x;
    std::memcpy (&x, &bits, sizeof (x));
    return x;
}
} // namespace

// Every mantissa, with the exponents of the ratios the gain law can still tell
// apart (2^-8 to 2^8; beyond, the gains are at their limit): within 2.5e-7 of the
// library's log2 in double, plus half a step of the float result. Powers of two are
// exact.
TEST (StudioLog2, WithinItsStatedErrorOfTheLibrary)
{
    double worst = 0.0;
    float worstAt = 0.0f;
    for (int exponent = -8; exponent < 8; ++exponent)
        for (std::uint32_t mantissa = 0; mantissa < (1u << 23); ++mantissa)
        {
            const float x = fromBits ((static_cast<std::uint32_t> (exponent + 127) << 23) | mantissa);
            const float result = corvane::studio::log2Of (x);
            const double exact = std::log2 (static_cast<double> (x));
            const double halfStep = 0.5 * (std::nextafter (std::abs (result), 1.0e30f) - std::abs (result));
            const double excess = std::abs (result - exact) - halfStep;
            if (excess > worst)
            {
                worst = excess;
                worstAt = x;
            }
        }
    EXPECT_LE (worst, 2.5e-7) << "at " << worstAt;

    for (int k = -126; k < 128; ++k)
        EXPECT_EQ (corvane::studio::log2Of (std::ldexp (1.0f, k)), static_cast<float> (k));
}

// The detector takes its logarithms four at a time: the same bits as one at a time.
TEST (StudioLog2, FourAtATimeGivesTheBitsOfOneAtATime)
{
    for (int exponent : { -64, -1, 0, 1, 63 })
        for (std::uint32_t mantissa = 0; mantissa < (1u << 23); mantissa += 4)
        {
            float x[4], one[4];
            for (std::uint32_t k = 0; k < 4; ++k)
            {
                x[k] = fromBits ((static_cast<std::uint32_t> (exponent + 127) << 23) | (mantissa + k));
                one[k] = corvane::studio::log2Of (x[k]);
            }
            float four[4];
            corvane::studio::lanes::store (four, corvane::studio::log2Of (corvane::studio::lanes::load (x)));
            ASSERT_EQ (std::memcmp (four, one, sizeof (four)), 0) << "at " << x[0];
        }
}

// A cut is 2^x of a negative x: every vector path gives the scalar exp2's bits,
// which are the C library's where the engine's exp2 is its own.
TEST (StudioLog2, CutsExponentiateAlikeOnEveryPath)
{
    const juce::ScopedNoDenormals noDenormals;
    std::vector<float> arguments;
    // -8 to -0, every 61st float: where the gain law's cuts lie.
    for (std::uint32_t bits = 0x80000000u; bits <= 0xc1000000u; bits += 61)
        arguments.push_back (fromBits (bits));

    std::vector<float> expected (arguments.size());
    for (size_t i = 0; i < arguments.size(); ++i)
        expected[i] = shaping::exp2 (arguments[i]);

    for (const auto path : shaping::allVectorPaths)
    {
        const auto* kernels = shaping::kernelsFor (path);
        if (kernels == nullptr)
            continue;
        SCOPED_TRACE (kernels->name);
        auto results = arguments;
        kernels->exponentiate (results.data(), static_cast<int> (results.size()));
        EXPECT_EQ (std::memcmp (results.data(), expected.data(), sizeof (float) * expected.size()), 0);
    }

    if (!shaping::exp2IsInline)
        return;
    for (size_t i = 0; i < arguments.size(); ++i)
        ASSERT_EQ (expected[i], std::exp2 (arguments[i])) << "at " << arguments[i];
}
