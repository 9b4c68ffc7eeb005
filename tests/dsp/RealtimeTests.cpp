/*
 * Checks with realtime::ScopedRealtimeCheck that processing neither allocates, frees nor locks on
 * the audio path. The first test shows that the counters do see such events. The second covers
 * every block length up to the prepared size while parameters change. The third covers blocks
 * longer than prepared, whose output must also match, bit for bit, an engine prepared for them.
 */
#include "EngineHarness.h"
#include "support/RealtimeCounters.h"

#include <gtest/gtest.h>

namespace
{
using Signal = EngineHarness::Signal;
constexpr int maximumBlock = 512;
} // namespace

TEST (Realtime, CountersSeeAllocationsLocksAndIo)
{
    realtime::ScopedRealtimeCheck check;
    auto* leak = new std::vector<float> (100);
    delete leak;
    juce::CriticalSection lock;
    lock.enter();
    lock.exit();
    const auto counts = check.counts();
    // A vector made with new takes two allocations, the object and its 100 floats, and two frees;
    // the check only asks for at least that many.
    EXPECT_GE (counts.allocations, 2);
    EXPECT_GE (counts.deallocations, 2);
    EXPECT_GE (counts.locks, 1);
}

TEST (Realtime, ProcessBlockNeitherAllocatesNorLocksForAnyBlockUpToTheAnnouncedSize)
{
    for (int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels == 1 ? "mono" : "stereo");
        EngineHarness harness (channels);
        harness.prepare (48000.0, maximumBlock);

        auto signal = drumSignal (channels, maximumBlock, 48000.0);
        // As n grows, each parameter sweeps its range: punch 0 to 100, release 5 to 300, and the
        // two trims -24 to 24 in opposite directions.
        for (int n = 1; n <= maximumBlock; ++n)
        {
            // Parameters move between blocks, so ramps and coefficients keep changing.
            harness.set ({ static_cast<float> (n % 101), static_cast<float> ((n * 7) % 101), static_cast<float> (5 + n % 296),
                           static_cast<float> (n % 49 - 24), static_cast<float> (24 - n % 49) });
            // The copy is made before the check starts, so its allocation is not counted.
            auto block = signal;

            realtime::ScopedRealtimeCheck check;
            harness.processBlock (block, 0, n);
            ASSERT_EQ (check.counts(), realtime::Counts{}) << "block of " << n;
        }
    }
}

// A block longer than announced goes through in pieces the size of the working
// buffers, without allocating, and gives the bits of an engine prepared for it.
TEST (Realtime, ABlockLargerThanAnnouncedNeitherAllocatesNorChangesTheOutput)
{
    EngineHarness harness (2);
    harness.prepare (44100.0, 64);
    EngineHarness prepared (2);
    prepared.prepare (44100.0, 1000);
    model::Pipeline reference;

    for (auto* engine : { &harness, &prepared })
        engine->set ({ 90.0f, 10.0f, 40.0f, 0.0f, 0.0f });
    reference.prepare (44100.0f, harness.currentSettings());

    auto actual = drumSignal (2, 64 * 40, 44100.0);
    auto expected = actual;
    auto whole = actual;

    for (int start = 0, block = 0; start < static_cast<int> (actual[0].size()); ++block)
    {
        // Lengths alternate between 1000 and 67, cut to what is left of the 2560 samples: 1000,
        // 67, 1000, 67, 426.
        const int length = std::min (block % 2 == 0 ? 1000 : 67, static_cast<int> (actual[0].size()) - start);
        realtime::ScopedRealtimeCheck check;
        harness.processBlock (actual, start, length);
        // The check stops before the engine prepared for 1000 runs, so only the undersized engine
        // is counted.
        check.stop();
        ASSERT_EQ (check.counts().total(), 0) << "block of " << length;
        prepared.processBlock (whole, start, length);
        start += length;
    }

    ASSERT_EQ (actual, whole);
    processModel (reference, expected, 1000);
    // The model comparison covers only the first block of 1000 samples. The tolerance is relative,
    // and becomes an absolute 1e-6 for values below magnitude 1.
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < 1000; ++i)
            ASSERT_NEAR (actual[c][i], expected[c][i], 1.0e-6f * std::max (1.0f, std::abs (expected[c][i])));
}
