// Parameters posted from another thread while the audio thread processes: what the
// audio thread reads is whole values (ThreadSanitizer runs this too), and the last
// values posted are the ones in effect.
#include "StudioHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using namespace studiotest;
using corvane::studio::numParameters;
using corvane::studio::parameterTable;
} // namespace

TEST (StudioThreads, ValuesPostedFromAnotherThreadArriveWhole)
{
    Harness harness ({}, 48000.0, 128);
    auto loop = demoLoop();
    std::atomic<bool> stop{ false };

    std::thread automation (
        [&]
        {
            for (int n = 0; !stop.load(); ++n)
            {
                const auto index = static_cast<size_t> (n) % numParameters;
                const auto& info = parameterTable[index];
                const float position = static_cast<float> ((n * 7) % 11) / 10.0f;
                harness.set (static_cast<ParameterIndex> (index), info.minimum + (info.maximum - info.minimum) * position);
                (void)harness.path.latencySamples();
            }
        });
    for (int start = 0; start + 128 <= 48000; start += 128)
    {
        harness.processBlock (loop, start, 128);
        (void)harness.path.lastBlockGains();
    }
    stop = true;
    automation.join();

    // The defaults but for a trim: once the glides and fades are over, the output is
    // the input at the trim's gain, which only the last values posted give.
    for (size_t i = 0; i < numParameters; ++i)
        harness.set (static_cast<ParameterIndex> (i), i == trim ? -6.0f : parameterTable[i].defaultValue);
    auto input = loop;
    harness.process (loop, 128);
    const float gain = juce::Decibels::decibelsToGain (-6.0f);
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 48000; i < loop[c].size(); ++i)
            ASSERT_EQ (loop[c][i], input[c][i] * gain) << "channel " << c << " sample " << i;
}
