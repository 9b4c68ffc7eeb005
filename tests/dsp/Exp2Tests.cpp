#include "Exp2.h"
#include "ShapingKernels.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// The shaping factor must be std::exp2 to the bit. The pipeline gives it
// max(difference, 0) times a gain, so any non-negative float, +inf, or (were an
// envelope ever to go wrong) NaN: every one of them is compared here, under the
// flush-to-zero mode the pipeline runs it in, one at a time and through every
// vector path the processor has.
TEST (Exp2, EqualsTheLibraryForEveryNonNegativeFloatAndNaN)
{
    if (!shaping::exp2IsInline)
        GTEST_SKIP() << "std::exp2 is used as is on this platform";

    const juce::ScopedNoDenormals noDenormals;
    std::vector<float> arguments (1 << 20);
    std::uint64_t mismatches = 0;
    std::uint32_t first = 0;
    const char* firstPath = "";
    std::vector<float> expected (arguments.size()), results (arguments.size());
    std::vector<const shaping::Kernels*> paths;
    for (const auto path : shaping::allVectorPaths)
        if (const auto* kernels = shaping::kernelsFor (path))
            paths.push_back (kernels);

    // Bit patterns 0 to 0x7fffffff: +0, subnormals, normals, +inf, the NaNs.
    for (std::uint64_t start = 0; start < 0x80000000u; start += arguments.size())
    {
        for (size_t i = 0; i < arguments.size(); ++i)
        {
            const auto bits = static_cast<std::uint32_t> (start + i);
            std::memcpy (&arguments[i], &bits, sizeof (float));
            expected[i] = std::exp2 (arguments[i]);
        }
        for (const auto* kernels : paths)
        {
            std::copy (arguments.begin(), arguments.end(), results.begin());
            kernels->exponentiate (results.data(), static_cast<int> (results.size()));

            for (size_t i = 0; i < arguments.size(); ++i)
            {
                if (std::memcmp (&expected[i], &results[i], sizeof (float)) != 0 && mismatches++ == 0)
                {
                    std::memcpy (&first, &arguments[i], sizeof (float));
                    firstPath = kernels->name;
                }
            }
        }
    }
    EXPECT_EQ (mismatches, 0u) << "first at bits 0x" << std::hex << first << " (" << firstPath << ")";

    for (const float x : { -0.0f, -1.0e-40f }) // a clamped -0, and what DAZ makes of a subnormal
        EXPECT_EQ (shaping::exp2 (x), std::exp2 (x));
}
