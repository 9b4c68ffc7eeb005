/*
 * Checks the engine, driven through EngineHarness, against the reference model and a set of
 * signal-level rules. The rules include sample-for-sample agreement within a few ulps on every
 * vector path, agreement under automation, the shape and timing of the response to a unit step,
 * exact pass-through when the detector is zero, and independence from block size. They also cover
 * the handling of silence, empty blocks, subnormals, non-finite input and overflow, plus the
 * largest-boost figure. Most tests first let the parameter ramps settle with warm-up audio, since
 * the ramps move once per block.
 */
#include "EngineHarness.h"
#include "Extremes.h"
#include "VectorPaths.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace
{
using Signal = EngineHarness::Signal;

// Distance in units in the last place between two finite floats.
int64_t ulpDistance (float a, float b)
{
    // The equality test also makes +0 and -0 a distance of 0.
    if (a == b)
        return 0;
    int32_t ia, ib;
    std::memcpy (&ia, &a, 4);
    std::memcpy (&ib, &b, 4);
    // Maps a negative float's bit pattern below zero in mirror order, so integer distance matches
    // float order. For example, the bits 0x80000001 become -1, one step below +0.
    if (ia < 0)
        ia = std::numeric_limits<int32_t>::min() - ia;
    if (ib < 0)
        ib = std::numeric_limits<int32_t>::min() - ib;
    return std::llabs (static_cast<int64_t> (ia) - static_cast<int64_t> (ib));
}

// Fails at once on any non-finite output. Otherwise it reports the largest ulp distance over all
// channels, giving only the sample index where it occurred.
void expectWithinUlps (const Signal& actual, const Signal& expected, int64_t maxUlps)
{
    ASSERT_EQ (actual.size(), expected.size());
    int64_t worst = 0;
    size_t worstIndex = 0;
    for (size_t c = 0; c < actual.size(); ++c)
        for (size_t i = 0; i < actual[c].size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (actual[c][i])) << "channel " << c << " sample " << i;
            const auto distance = ulpDistance (actual[c][i], expected[c][i]);
            if (distance > worst)
            {
                worst = distance;
                worstIndex = i;
            }
        }
    EXPECT_LE (worst, maxUlps) << "worst at sample " << worstIndex;
}

struct ModelCase
{
    const char* name;
    int channels;
    double rate;
    int block;
    model::Settings settings;
};
} // namespace

TEST (Pipeline, MatchesTheReferenceModelSampleForSample)
{
    const ModelCase cases[] = {
        { "mono 44.1k defaults", 1, 44100.0, 512, {} },
        { "stereo 44.1k punchy", 2, 44100.0, 512, { 80.0f, 20.0f, 120.0f, 3.0f, -2.5f } },
        { "stereo 48k small blocks", 2, 48000.0, 37, { 100.0f, 100.0f, 300.0f, -12.0f, 6.0f } },
        { "mono 96k odd settings", 1, 96000.0, 1000, { 33.33f, 66.67f, 17.0f, 24.0f, -24.0f } },
        { "stereo 8k", 2, 8000.0, 64, { 50.0f, 0.0f, 5.0f, 0.0f, 0.0f } },
    };

    // Every case runs once for each vector path that forEachVectorPath selects.
    forEachVectorPath (
        [&]
        {
            for (const auto& c : cases)
            {
                SCOPED_TRACE (c.name);
                EngineHarness harness (c.channels);
                harness.prepare (c.rate, c.block);
                harness.set (c.settings);

                model::Pipeline reference;
                // The model starts from the values the engine's parameters actually snapped to, so
                // both sides work from the same settings.
                reference.prepare (static_cast<float> (c.rate), harness.currentSettings());

                // Uses 0.6 s of drum material, copied so that the engine and the model process
                // identical input.
                auto actual = drumSignal (c.channels, static_cast<int> (c.rate * 0.6), c.rate);
                auto expected = actual;
                harness.process (actual, c.block);
                processModel (reference, expected, c.block);
                expectWithinUlps (actual, expected, 4);
            }
        });
}

TEST (Pipeline, AutomationMidRunMatchesTheModelIncludingTheReleaseStepOrder)
{
    EngineHarness harness (2);
    harness.prepare (44100.0, 256);
    model::Pipeline reference;
    reference.prepare (44100.0f, {});
    model::Pipeline swapped;
    // A second model with the two release steps taken in the other order, used to show that the
    // test can tell the orders apart.
    swapped.releaseSlowFirst = false;
    swapped.prepare (44100.0f, {});

    auto actual = drumSignal (2, 44100 * 2, 44100.0);
    auto expected = actual;
    auto wrongOrder = actual;

    const model::Settings changes[] = { { 60.0f, 10.0f, 250.0f, 2.0f, -1.0f },
                                        { 90.0f, 70.0f, 9.0f, -6.0f, 4.0f },
                                        { 0.0f, 0.0f, 300.0f, 0.0f, 0.0f } };
    // Splits the 2 s into four segments of 22050 samples. Before each segment after the first, the
    // engine gets the next change, and both models get the values it snapped to.
    const int segment = 44100 * 2 / 4;
    for (int part = 0; part < 4; ++part)
    {
        if (part > 0)
        {
            harness.set (changes[part - 1]);
            reference.set (harness.currentSettings());
            swapped.set (harness.currentSettings());
        }
        Signal a, e, w;
        for (size_t ch = 0; ch < 2; ++ch)
        {
            const auto from = static_cast<long> (part * segment), to = static_cast<long> ((part + 1) * segment);
            a.emplace_back (actual[ch].begin() + from, actual[ch].begin() + to);
            e.emplace_back (expected[ch].begin() + from, expected[ch].begin() + to);
            w.emplace_back (wrongOrder[ch].begin() + from, wrongOrder[ch].begin() + to);
        }
        harness.process (a, 256);
        processModel (reference, e, 256);
        processModel (swapped, w, 256);
        expectWithinUlps (a, e, 4);

        // The release ramps during this segment, so the two followers see different release
        // values, and the model with the wrong order must drift by more than the 4-ulp tolerance.
        if (part == 1) // release moves from 250 to 9 ms here: the step order matters
        {
            int64_t difference = 0;
            for (size_t i = 0; i < a[0].size(); ++i)
                difference = std::max (difference, ulpDistance (a[0][i], w[0][i]));
            EXPECT_GT (difference, 4) << "feeding the fast follower first should be detectable";
        }
    }
}

TEST (Pipeline, UnitStepAfterSilenceComesOutAtAboutThreeTimesItsInput)
{
    EngineHarness harness (1);
    harness.prepare (44100.0, 512);
    Signal silence{ std::vector<float> (44100, 0.0f) };
    harness.process (silence, 512);

    Signal step{ std::vector<float> (4410, 1.0f) };
    harness.process (step, 512);

    // After the silence both envelopes are zero. The first sample of 1.0 sets the fast envelope to
    // 1 and the slow one to a, about 0.00113, so g = 2^(1 - a) is about 1.998 and the output is (g
    // - 1) * 2 + 1, about 2.997.
    const float a = model::Follower::coefficient (20.0f, 44100.0f);
    const float g = std::exp2 (1.0f - a);
    EXPECT_EQ (step[0][0], (g * 1.0f - 1.0f) * 2.0f + 1.0f);
    EXPECT_NEAR (step[0][0], 3.0f, 0.01f);

    for (size_t i = 1; i < step[0].size(); ++i) // the boost dies away with the slow envelope
        EXPECT_LE (step[0][i], step[0][i - 1]);

    Signal steady{ std::vector<float> (44100, 1.0f) };
    harness.process (steady, 512);
    // A constant input settles back to unity, to within the float resolution of
    // the slow envelope's last approach (about 0.0003 dB).
    EXPECT_NEAR (steady[0].back(), 1.0f, 1.0e-4f);
}

// Every output is a multiple of its input, so zero input must give exactly zero even at full punch
// and 24 dB trims.
TEST (Pipeline, SilenceInGivesSilenceOut)
{
    for (int channels : { 1, 2 })
    {
        EngineHarness harness (channels);
        harness.prepare (48000.0, 480);
        harness.set ({ 100.0f, 50.0f, 300.0f, 24.0f, 24.0f });
        Signal signal (static_cast<size_t> (channels), std::vector<float> (48000, 0.0f));
        harness.process (signal, 480);
        for (const auto& channel : signal)
            for (float x : channel)
                ASSERT_EQ (x, 0.0f);
    }
}

TEST (Pipeline, NegatedStereoChannelsPassWithOnlyTheTrims)
{
    EngineHarness harness (2);
    harness.prepare (44100.0, 512);
    harness.set ({ 100.0f, 0.0f, 5.0f, 6.0f, -3.0f });

    // Ramps settle within 44 blocks; the detector is exactly zero throughout.
    Signal warmup{ std::vector<float> (512 * 50, 0.25f), std::vector<float> (512 * 50, -0.25f) };
    // The 50 blocks exceed the 44 steps the ramps need, so the trims are constant from here on.
    harness.process (warmup, 512);

    auto signal = drumSignal (1, 8192, 44100.0);
    signal.push_back (signal[0]);
    for (auto& x : signal[1])
        x = -x;
    auto input = signal;
    harness.process (signal, 512);

    // With opposite channels the mono detector is 0, so the shaping factor is 2^0 = 1 and only the
    // two trims remain.
    const float inGain = std::pow (10.0f, 6.0f * 0.05f), outGain = std::pow (10.0f, -3.0f * 0.05f);
    for (size_t i = 0; i < input[0].size(); ++i)
    {
        ASSERT_EQ (signal[0][i], input[0][i] * inGain * outGain) << i;
        ASSERT_EQ (signal[1][i], -signal[0][i]) << i;
    }
}

TEST (Pipeline, BothStereoChannelsReceiveTheSameGain)
{
    EngineHarness harness (2);
    harness.prepare (44100.0, 512);
    harness.set ({ 70.0f, 30.0f, 80.0f, 0.0f, 0.0f });

    auto signal = drumSignal (2, 44100, 44100.0);
    // Mixes the right channel from the left with a little of itself, so the two channels differ in
    // both sign and shape while the same per-sample gain must apply to both.
    for (size_t i = 0; i < signal[0].size(); ++i)
        signal[1][i] = signal[0][i] * -0.37f + 0.1f * signal[1][i];
    const auto input = signal;
    harness.process (signal, 512);

    for (size_t i = 0; i < input[0].size(); ++i)
    {
        // Samples near zero are skipped, because the ratio of output to input is too sensitive
        // there to compare.
        if (std::abs (input[0][i]) < 1.0e-3f || std::abs (input[1][i]) < 1.0e-3f)
            continue;
        const double left = signal[0][i] / static_cast<double> (input[0][i]);
        const double right = signal[1][i] / static_cast<double> (input[1][i]);
        ASSERT_NEAR (left, right, 1.0e-5 * std::abs (left)) << i;
    }
}

// Output must not depend on block size once the ramps are constant, because the ramps are the only
// state advanced per block.
TEST (Pipeline, OutputDoesNotDependOnHowTheAudioIsCutOnceTheRampsHaveSettled)
{
    const model::Settings settings{ 85.0f, 25.0f, 60.0f, -2.0f, 1.5f };
    const auto source = drumSignal (2, 4096, 44100.0);
    Signal reference;

    for (int block : { 4096, 1, 37, 512 })
    {
        SCOPED_TRACE (block);
        EngineHarness harness (2);
        harness.prepare (44100.0, 4096);
        harness.set (settings);
        Signal warmup (2, std::vector<float> (8 * 64, 0.0f)); // 64 blocks of silence settle every ramp
        harness.process (warmup, 8);

        auto signal = source;
        // Block sizes of 4096, 1, 37 and 512 must all give bit-identical output to the first run.
        harness.process (signal, block);
        if (reference.empty())
            reference = signal;
        else
            for (size_t c = 0; c < 2; ++c)
                ASSERT_EQ (signal[c], reference[c]);
    }
}

TEST (Pipeline, AnEmptyBlockChangesNothing)
{
    EngineHarness with (2), without (2);
    for (auto* h : { &with, &without })
    {
        h->prepare (44100.0, 512);
        h->set ({ 100.0f, 40.0f, 200.0f, 4.0f, -4.0f });
    }

    auto a = drumSignal (2, 512 * 10, 44100.0);
    auto b = a;
    for (int block = 0; block < 10; ++block)
    {
        Signal none (2, std::vector<float> (1, 0.0f));
        // The buffer has one sample, but the call processes zero samples. It must leave the ramps
        // and followers exactly as a run without it would.
        with.processBlock (none, 0, 0); // zero samples, in the middle of every ramp
        with.processBlock (a, block * 512, 512);
        without.processBlock (b, block * 512, 512);
    }
    EXPECT_EQ (a, b);
    // Also compares the punch ramp's current value, because a ramp that stepped on the empty call
    // would show up here.
    EXPECT_EQ (with.path().getRamp (corvane::punchIndex).getCurrentValue(), without.path().getRamp (corvane::punchIndex).getCurrentValue());
}

TEST (Pipeline, SampleRateTableKeepsFollowerTimesInMilliseconds)
{
    // Time for the boost of a unit step to fall to half its first value, in ms.
    auto halfLifeMs = [] (double rate)
    {
        EngineHarness harness (1);
        harness.prepare (rate, 256);
        Signal silence{ std::vector<float> (static_cast<size_t> (rate * 0.2) + 1, 0.0f) };
        harness.process (silence, 256);
        Signal step{ std::vector<float> (static_cast<size_t> (rate * 0.2) + 1, 1.0f) };
        harness.process (step, 256);
        for (const float y : step[0])
            EXPECT_TRUE (std::isfinite (y));
        // The boost is the output above the unit input, and the half-life is the first sample
        // where it falls below half its first value.
        const float first = step[0][0] - 1.0f;
        for (size_t i = 0; i < step[0].size(); ++i)
            if (step[0][i] - 1.0f < first * 0.5f)
                return 1000.0 * static_cast<double> (i) / rate;
        return -1.0;
    };

    const double at44k = halfLifeMs (44100.0);
    // The expected value is about 15.2 ms, 20 * ln 2 * 1.1, with a 5 ms tolerance.
    EXPECT_NEAR (at44k, 20.0 * std::log (2.0) * 1.1, 5.0); // of the order of the 20 ms attack

    for (double rate : { 8000.0, 11025.0, 22050.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0 })
        EXPECT_NEAR (halfLifeMs (rate), at44k, 0.03 * at44k) << rate;

    EXPECT_NEAR (halfLifeMs (1234.5), at44k, 2.0); // one sample is 0.8 ms here
}

TEST (Pipeline, LongSilenceAfterLoudMaterialLeavesNoSubnormalsInTheFollowers)
{
    EngineHarness harness (2);
    harness.prepare (44100.0, 512);
    harness.set (releaseID, 300.0f);
    auto loud = drumSignal (2, 44100, 44100.0, 1.0f);
    harness.process (loud, 512);

    Signal silence (2, std::vector<float> (512, 0.0f));
    // 60 s of silence in 512-sample blocks, 5167 blocks, with both envelopes checked after every
    // block.
    for (int block = 0; block < 44100 * 60 / 512; ++block)
    {
        harness.process (silence, 512);
        for (const float envelope : { harness.path().getFastEnvelope().envelope, harness.path().getSlowEnvelope().envelope })
            ASSERT_TRUE (envelope == 0.0f || std::fpclassify (envelope) == FP_NORMAL) << "block " << block;
    }
}

TEST (Pipeline, AnInfiniteOrNaNSampleDoesNotPoisonTheEnvelopes)
{
    for (const float bad : corvane::signals::nonFiniteValues)
    {
        SCOPED_TRACE (bad);
        EngineHarness harness (2);
        harness.prepare (44100.0, 256);
        harness.set ({ 100.0f, 0.0f, 50.0f, 0.0f, 0.0f });

        auto signal = drumSignal (2, 44100, 44100.0);
        // One bad sample on the left channel only. Only the samples after it have to be finite,
        // and the bad sample itself is not checked.
        signal[0][1000] = bad;
        harness.process (signal, 256);

        EXPECT_TRUE (std::isfinite (harness.path().getFastEnvelope().envelope));
        EXPECT_TRUE (std::isfinite (harness.path().getSlowEnvelope().envelope));
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 1001; i < signal[c].size(); ++i)
                ASSERT_TRUE (std::isfinite (signal[c][i])) << "channel " << c << " sample " << i;
    }
}

TEST (Pipeline, HotSignalsSaturateInsteadOfOverflowing)
{
    EngineHarness harness (2);
    harness.prepare (44100.0, 64);
    // Full punch, a 300 ms release and +24 dB on both trims, so a large onset drives 2^d past the
    // float range.
    harness.set ({ 100.0f, 0.0f, 300.0f, 24.0f, 24.0f });
    Signal settle (2, std::vector<float> (64 * 50, 0.0f));
    harness.process (settle, 64);

    // Left is silent while right carries a huge onset: 2^d overflows.
    Signal signal{ std::vector<float> (256, 0.0f), std::vector<float> (256, 0.0f) };
    for (size_t i = 0; i < 256; ++i)
        signal[1][i] = corvane::signals::hot (i);
    // This sample's input trim alone overflows, so the input-stage saturation is tested as well as
    // the output stage.
    signal[1][7] = -3.0e38f; // overflows the input trim itself
    harness.process (signal, 64);

    for (size_t i = 0; i < 256; ++i)
    {
        // The silent left channel must stay exactly zero, because saturating a zero input gives 0,
        // not FLT_MAX.
        ASSERT_EQ (signal[0][i], 0.0f) << i;
        ASSERT_TRUE (std::isfinite (signal[1][i])) << i;
        // Every right-channel output must be clamped to exactly FLT_MAX in magnitude, with
        // negative values on odd samples, including the -3e38 at sample 7.
        ASSERT_EQ (std::abs (signal[1][i]), FLT_MAX) << i;
        ASSERT_EQ (std::signbit (signal[1][i]), i % 2 == 1) << i;
    }

    // Once the overload has gone, ordinary material comes out finite and boosted as usual.
    auto after = drumSignal (2, 4410, 44100.0, 0.01f);
    harness.process (after, 64);
    for (const auto& channel : after)
        for (float x : channel)
            ASSERT_TRUE (std::isfinite (x));
}

// What the LV2 inline display shows of a block: the largest gain it applied, which
// with both trims at 0 dB is the largest ratio of output to input; 1 in silence,
// and over 2 for a block holding a hit after silence.
TEST (Pipeline, LargestBoostIsTheLargestRatioOfOutputToInputInTheBlock)
{
    // Uses SignalPath directly, so largestBoost can be read after each single block.
    corvane::SignalPath path;
    path.prepare (44100.0, 512);
    const auto material = corvane::signals::hitsOverBed (1, 44100, 44100.0);
    std::vector<float> block (512);
    float* channels[] = { block.data() };

    std::fill (block.begin(), block.end(), 0.0f);
    path.process (channels, 1, 1, 512);
    // In silence no gain is applied above 1, so the reported boost must be exactly 1.
    EXPECT_EQ (path.largestBoost(), 1.0f) << "silence";

    float largestOfAll = 1.0f;
    for (int start = 0; start + 512 <= material.getNumSamples(); start += 512)
    {
        std::copy_n (material.getReadPointer (0, start), 512, block.begin());
        path.process (channels, 1, 1, 512);

        float ratio = 1.0f;
        for (int i = 0; i < 512; ++i)
        {
            const float in = material.getSample (0, start + i);
            // Only inputs above 1e-6 count, and the ratio starts at 1, so a block of near-silence
            // reports 1.
            if (std::abs (in) > 1.0e-6f)
                ratio = std::max (ratio, block[static_cast<size_t> (i)] / in);
        }

        EXPECT_NEAR (path.largestBoost(), ratio, 1.0e-4f * ratio) << "block at " << start;
        largestOfAll = std::max (largestOfAll, path.largestBoost());
    }
    // At least one block, one holding a hit after quieter material, must show a boost above 2.
    EXPECT_GT (largestOfAll, 2.0f);
}
