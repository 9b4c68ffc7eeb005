#include "Exp2.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// The shaping factor must be std::exp2 to the bit. The pipeline gives it
// max(difference, 0) times a gain, so any non-negative float, +inf, or (were an
// envelope ever to go wrong) NaN: every one of them is compared here, under the
// flush-to-zero mode the pipeline runs it in.
TEST (Exp2, EqualsTheLibraryForEveryNonNegativeFloatAndNaN)
{
    if (!shaping::exp2IsInline)
        GTEST_SKIP() << "std::exp2 is used as is on this platform";

    const juce::ScopedNoDenormals noDenormals;
    std::vector<float> arguments (1 << 20);
    std::uint64_t mismatches = 0;
    std::uint32_t first = 0;

    // Bit patterns 0 to 0x7fffffff: +0, subnormals, normals, +inf, the NaNs.
    for (std::uint64_t start = 0; start < 0x80000000u; start += arguments.size())
    {
        for (size_t i = 0; i < arguments.size(); ++i)
        {
            const auto bits = static_cast<std::uint32_t> (start + i);
            std::memcpy (&arguments[i], &bits, sizeof (float));
        }
        for (size_t i = 0; i < arguments.size(); i += 4)
        {
            [[maybe_unused]] alignas (16) float fourAtOnce[4]; // filled only where the four-wide form exists
#ifdef CORVANE_EXP2_SSE2
            _mm_store_ps (fourAtOnce, shaping::exp2 (_mm_loadu_ps (&arguments[i])));
#endif
            for (size_t k = 0; k < 4; ++k)
            {
                const float x = arguments[i + k], expected = std::exp2 (x), actual = shaping::exp2 (x);
                const bool same = std::memcmp (&expected, &actual, sizeof (float)) == 0;
#ifdef CORVANE_EXP2_SSE2
                const bool sameInFour = std::memcmp (&expected, &fourAtOnce[k], sizeof (float)) == 0;
#else
                const bool sameInFour = true;
#endif
                if (!(same && sameInFour) && mismatches++ == 0)
                    std::memcpy (&first, &x, sizeof (float));
            }
        }
    }
    EXPECT_EQ (mismatches, 0u) << "first at bits 0x" << std::hex << first;

    for (const float x : { -0.0f, -1.0e-40f }) // a clamped -0, and what DAZ makes of a subnormal
        EXPECT_EQ (shaping::exp2 (x), std::exp2 (x));
}
