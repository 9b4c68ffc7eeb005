// Corvane Studio's signal path on the audio thread: no allocation, lock or I/O,
// whatever the block size and however the parameters move.
#include "StudioHarness.h"
#include "support/RealtimeCounters.h"

#include <gtest/gtest.h>

namespace
{
using namespace studiotest;
using corvane::studio::numParameters;
using corvane::studio::parameterTable;

constexpr int maximumBlock = 512;

// Block n's values: every parameter somewhere in its range, switches included, so
// that glides, fades, filters and the limiter all keep moving.
void moveEverything (Harness& harness, int n)
{
    for (size_t i = 0; i < numParameters; ++i)
    {
        const auto& info = parameterTable[i];
        const float position = static_cast<float> ((n * static_cast<int> (2 * i + 3)) % 17) / 16.0f;
        harness.set (static_cast<ParameterIndex> (i), info.minimum + (info.maximum - info.minimum) * position);
    }
}
} // namespace

TEST (StudioRealtime, ProcessNeitherAllocatesNorLocksForAnyBlockUpToTheAnnouncedSize)
{
    for (int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels == 1 ? "mono" : "stereo");
        Harness harness ({}, 48000.0, maximumBlock);
        auto loop = demoLoop();
        loop.resize (static_cast<size_t> (channels));

        for (int n = 1; n <= maximumBlock; ++n)
        {
            moveEverything (harness, n);
            realtime::ScopedRealtimeCheck check;
            harness.processBlock (loop, n * 97, n);
            ASSERT_EQ (check.counts(), realtime::Counts{}) << "block of " << n;
        }
    }
}

// A block longer than announced goes through in pieces of the prepared size.
TEST (StudioRealtime, ABlockLargerThanAnnouncedNeitherAllocatesNorLocks)
{
    Harness harness ({ { attack, 80.0f }, { sustain, -40.0f }, { highPass, 90.0f }, { ceilingMode, 2.0f } }, 44100.0, 64);
    auto loop = demoLoop();
    for (int n = 0; n < 20; ++n)
    {
        moveEverything (harness, n);
        realtime::ScopedRealtimeCheck check;
        harness.processBlock (loop, n * 3000, 2900);
        ASSERT_EQ (check.counts().total(), 0) << "block " << n;
    }
}
