/*
 * Checks that Instance::process neither allocates nor locks, for mono and stereo, with bypass off
 * and on, and for block lengths from 1 sample up to past the announced maximum.
 */
#include "AaxHost.h"
#include "support/RealtimeCounters.h"

#include <gtest/gtest.h>

using namespace corvane::aax;

TEST (AaxRealtime, ProcessingNeitherAllocatesNorLocksWithOrWithoutBypass)
{
    constexpr int maximumBlock = 256;

    for (const auto format : { stems::mono, stems::stereo })
    {
        SCOPED_TRACE (stems::nameOf (format));
        Instance instance (format, format);
        ASSERT_EQ (instance.initialise (48000.0, maximumBlock), errors::none);

        // Four maximum blocks long, so the longest call of 3 * 256 + 5 = 773 samples fits.
        const auto input = aaxtest::drums (instance.getNumInputChannels(), 4 * maximumBlock);
        auto output = input;
        std::vector<const float*> ins;
        std::vector<float*> outs;
        for (size_t c = 0; c < input.size(); ++c)
        {
            ins.push_back (input[c].data());
            outs.push_back (output[c].data());
        }

        // Blocks up to and beyond the announced size, parameters and bypass moving between them.
        for (const int length : { 1, 37, maximumBlock, 3 * maximumBlock + 5 })
        {
            for (const bool bypass : { false, true })
            {
                // Punch is length / 1000, for example 0.037 for a 37-sample block, so every
                // checked call follows a parameter change.
                ASSERT_EQ (instance.setParameterNormalised ("punch", length / 1000.0), errors::none);
                ASSERT_EQ (instance.setParameterNormalised (masterBypassId, bypass ? 1.0 : 0.0), errors::none);

                // Only the process call runs inside the check's scope; the parameter sets above it
                // are not counted.
                realtime::ScopedRealtimeCheck check;
                instance.process (ins.data(), outs.data(), length);
                const auto counts = check.counts();
                EXPECT_EQ (counts.total(), 0) << "block of " << length << (bypass ? ", bypassed" : "") << ": allocations "
                                              << counts.allocations << ", locks " << counts.locks;
            }
        }
    }
}
