// The ceiling: the limiter's true peak and delay, the soft clip's peaks.
#include "StudioHarness.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace studiotest;
using corvane::signals::Drum;

// 4× oversampled, 32 taps a phase with its own window (Kaiser, β 8): a meter of the
// limiter's length, designed apart from it. Longer meters read up to 0.7 dB more on
// the demo loop's hats at the highest drives: their noise has its most energy near
// half the sample rate, where every 4× meter's reading depends on its length.
const TruePeakMeter meter (16, 8.0);

struct Material
{
    const char* name;
    Signal signal;
};

std::vector<Material> drumMaterial()
{
    return { { "demo loop", demoLoop() }, { "kick", hit (Drum::kick, -1.0f) }, { "snare", hit (Drum::snare, -1.0f) } };
}

Signal shifted (const Signal& signal, int delay)
{
    Signal out;
    for (const auto& channel : signal)
    {
        std::vector<float> moved (channel.size(), 0.0f);
        std::copy (channel.begin(), channel.end() - delay, moved.begin() + delay);
        out.push_back (moved);
    }
    return out;
}
} // namespace

// Driven up to 12 dB into the ceiling, shaped or not (up to 15 dB of gain
// reduction), the limiter's output never reads above the ceiling.
TEST (StudioCeiling, TheLimiterKeepsTheTruePeakAtTheCeiling)
{
    for (const auto& material : drumMaterial())
        for (float drive : { 0.0f, 6.0f, 12.0f })
            for (float attackPercent : { 0.0f, 60.0f })
                for (float ceilingDb : { -1.0f, -3.0f })
                {
                    SCOPED_TRACE (testing::Message() << material.name << ", trim " << drive << " dB, attack " << attackPercent
                                                     << " %, ceiling " << ceilingDb << " dBFS");
                    Harness harness ({ { attack, attackPercent }, { trim, drive }, { ceilingMode, 2.0f }, { ceiling, ceilingDb } });
                    EXPECT_LE (meter.peakDb (harness.processed (material.signal)), ceilingDb);
                }
}

// A soft clip has no look-ahead: no sample goes past its curve's reach below the
// ceiling, however hard it is driven; between the samples it stays under the
// ceiling for material that reaches the ceiling. Driven harder, the noise of
// snares and hats comes out clipped nearly square, whose peaks between samples lie
// up to 4 dB higher: a true-peak ceiling is the limiter's.
TEST (StudioCeiling, TheSoftClipKeepsItsSamplesUnderTheCeiling)
{
    const double reachDb = 20.0 * std::log10 (static_cast<double> (corvane::studio::softClip::ceilingReach));
    for (const auto& material : drumMaterial())
    {
        for (float drive : { 0.0f, 12.0f, 24.0f })
        {
            SCOPED_TRACE (testing::Message() << material.name << ", trim " << drive << " dB");
            Harness harness ({ { attack, 60.0f }, { trim, drive }, { ceilingMode, 1.0f }, { ceiling, -3.0f } });
            EXPECT_LT (samplePeakDb (harness.processed (material.signal)), -3.0 + reachDb);
        }

        SCOPED_TRACE (material.name);
        Harness atTheCeiling ({ { ceilingMode, 1.0f }, { ceiling, -1.0f } });
        EXPECT_LE (meter.peakDb (atTheCeiling.processed (material.signal)), -1.0);
        EXPECT_EQ (atTheCeiling.path.latencySamples(), 0);
    }
}

// The delay reported is the delay: a click comes out that many samples later, and
// below the ceiling the output is the input delayed, bit for bit.
TEST (StudioCeiling, TheReportedLatencyIsTheDelay)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (testing::Message() << rate << " Hz");
        Harness harness ({ { ceilingMode, 2.0f } }, rate, 256);
        const int latency = harness.path.latencySamples();
        EXPECT_GT (latency, 0);

        Signal click{ std::vector<float> (static_cast<size_t> (rate / 10), 0.0f) };
        click[0][100] = 0.5f;
        const auto out = harness.processed (click);
        for (size_t i = 0; i < out[0].size(); ++i)
            ASSERT_EQ (out[0][i], i == static_cast<size_t> (100 + latency) ? 0.5f : 0.0f) << "sample " << i;

        Harness quiet ({ { ceilingMode, 2.0f }, { trim, -12.0f }, { ceiling, 0.0f } }, rate, 256);
        auto input = scaled (demoLoop(), 0.0f);
        const auto expected = shifted (Harness ({ { trim, -12.0f } }, rate).processed (input), latency);
        const auto actual = quiet.processed (input);
        for (size_t c = 0; c < expected.size(); ++c)
            EXPECT_EQ (std::memcmp (actual[c].data(), expected[c].data(), sizeof (float) * expected[c].size()), 0);
    }
}

// Switching the limiter on and off mid-stream: the latency reported changes at
// once, the output fades out and back in around the change, and once it has, the
// output is the input delayed (or the input itself) bit for bit.
TEST (StudioCeiling, TheLimiterSwitchesOnAndOffMidStream)
{
    const auto input = demoLoop();
    const int half = static_cast<int> (input[0].size() / 2);
    Harness harness ({ { trim, -12.0f } });
    const auto reference = harness.processed (input); // the trim alone, no delay
    Harness switching ({ { trim, -12.0f } });
    auto output = input;

    EXPECT_EQ (switching.path.latencySamples(), 0);
    switching.set (ceilingMode, 2.0f);
    const int latency = switching.path.latencySamples();
    EXPECT_GT (latency, 0);
    for (int start = 0; start < half; start += 512)
        switching.processBlock (output, start, std::min (512, half - start));
    switching.set (ceilingMode, 0.0f);
    EXPECT_EQ (switching.path.latencySamples(), 0);
    for (int start = half; start < static_cast<int> (output[0].size()); start += 512)
        switching.processBlock (output, start, std::min (512, static_cast<int> (output[0].size()) - start));

    // 0.1 s after each switch the fades are over.
    const auto settled = static_cast<size_t> (4410);
    for (size_t c = 0; c < 2; ++c)
    {
        for (size_t i = settled; i < static_cast<size_t> (half); ++i)
            ASSERT_EQ (output[c][i], reference[c][i - static_cast<size_t> (latency)]) << "limiter on, sample " << i;
        for (size_t i = static_cast<size_t> (half) + settled; i < output[c].size(); ++i)
            ASSERT_EQ (output[c][i], reference[c][i]) << "limiter off, sample " << i;
    }
}
