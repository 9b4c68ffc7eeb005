/*
 * Checks the measures behind the sound figures on signals whose answers are known. compareSine is
 * expected to report gain, THD+N and whether the output is unchanged. boostDb gives a per-sample
 * ratio with a level floor. The drum hits are checked for the peak level they were asked for, and
 * processing with default settings must lift their onset. Case tables are looped over, with each
 * case's name in its failure message.
 */
#include "Measure.h"
#include "Tones.h"

#include <gtest/gtest.h>

#include <cmath>

// The measures behind the README's sound figures, on signals whose answers are known.
using namespace corvane::figures;

namespace
{
// 441 samples hold ten whole periods of 1 kHz at 44.1 kHz.
constexpr int tenPeriods = 441;

std::vector<float> wave (double amplitude, double phase = 0.0)
{
    return corvane::signals::sine (tenPeriods, 1000.0, sampleRate, amplitude, phase);
}

std::vector<float> withThirdHarmonic (std::vector<float> wave, double amplitude)
{
    // 3 kHz also fits whole periods in 441 samples (30 of them), so the harmonic adds no edge
    // effects to the window.
    const auto harmonic = corvane::signals::sine (tenPeriods, 3000.0, sampleRate, amplitude);
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] += harmonic[i];
    return wave;
}
} // namespace

TEST (SoundMeasures, SineComparisonReadsLevelAndDistortion)
{
    struct Case
    {
        const char* what;
        std::vector<float> output;
        double gainDb, thdPlusNoiseDb; // THD+N below -120 dB counts as none
        bool unchanged;
    };
    const auto input = wave (0.5);
    // The expected gains are worked out by hand. Doubling the amplitude gives 20·log10(2) = 6.0206
    // dB. Adding a harmonic of 0.005 on 0.5 (a ratio of 0.01, or −40 dB) raises the power by
    // 10·log10(1 + 0.01²) = 0.000434 dB. The quarter-period shift keeps the level and adds no
    // distortion, yet it is not "unchanged".
    const Case cases[] = {
        { "the input itself", input, 0.0, -200.0, true },
        { "twice as loud", wave (1.0), 6.0206, -200.0, false },
        { "shifted by a quarter period", wave (0.5, juce::MathConstants<double>::halfPi), 0.0, -200.0, false },
        { "a third harmonic 40 dB down", withThirdHarmonic (input, 0.005), 0.000434, -40.0, false },
    };

    for (const auto& c : cases)
    {
        const auto result = compareSine (input, c.output, 1000.0, 0);
        EXPECT_NEAR (result.gainDb, c.gainDb, 0.001) << c.what;
        if (c.thdPlusNoiseDb < -120.0)
            EXPECT_LT (result.thdPlusNoiseDb, -120.0) << c.what;
        else
            EXPECT_NEAR (result.thdPlusNoiseDb, c.thdPlusNoiseDb, 0.01) << c.what;
        EXPECT_EQ (result.unchanged, c.unchanged) << c.what;
    }
}

TEST (SoundMeasures, BoostIsOutputOverInputWhereTheInputIsAudible)
{
    // The expected values follow from the levels: 1/0.5 gives +6.02 dB and 0.25/0.5 gives −6.02
    // dB. An input of 1e-5 is −100 dBFS, under the floor, and a zero input has no ratio at all, so
    // both give NaN.
    const auto boost = boostDb ({ 0.5f, -0.5f, 1.0e-5f, 0.0f }, { 1.0f, -0.25f, 1.0e-3f, 0.0f });
    ASSERT_EQ (boost.size(), 4u);
    EXPECT_NEAR (boost[0], 6.0206f, 1.0e-4f);
    EXPECT_NEAR (boost[1], -6.0206f, 1.0e-4f);
    EXPECT_TRUE (std::isnan (boost[2])) << "below -80 dBFS";
    EXPECT_TRUE (std::isnan (boost[3]));
}

TEST (SoundMeasures, HitsPeakWhereAskedAndTheProcessorLiftsTheirOnset)
{
    for (auto drum : { Drum::kick, Drum::snare })
    {
        const auto hit = drumHit (drum, -12.0f);
        EXPECT_NEAR (peakDb (hit), -12.0f, 0.001f) << drumName (drum);

        // Punch 0 still boosts: the envelopes' difference alone lifts the onset.
        const auto output = process (defaults(), hit);
        ASSERT_EQ (output.size(), hit.size());
        // The processed peak must rise by more than 1 dB over the hit's own peak.
        EXPECT_GT (peakDb (output), peakDb (hit) + 1.0f) << drumName (drum);
    }
}
