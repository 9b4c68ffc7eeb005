// Where Corvane Studio must give back its input bit for bit: at its defaults, as a
// host hands them over; with the attack and the sustain at 0 whatever the detector
// does; and with the mix at 0 whatever the shaping does.
#include "DrumSignals.h"
#include "Extremes.h"
#include "ParameterTree.h"
#include "StudioHarness.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace studiotest;
using corvane::studio::parameterTable;

// The drum material of these tests, with samples far beyond full scale, not finite
// and subnormal spread through it: a stage that stands aside passes them as they are.
Signal material (int channels, double rate)
{
    auto signal = corvane::signals::planar (corvane::signals::hitsOverBed (channels, static_cast<int> (rate * 0.75), rate));
    for (auto& channel : signal)
        for (size_t i = 1000; i + 2 < channel.size(); i += 997)
        {
            channel[i] = corvane::signals::hot (i);
            channel[i + 1] = corvane::signals::nonFinite (i);
            channel[i + 2] = 1.0e-41f;
        }
    return signal;
}

::testing::AssertionResult sameBits (const Signal& actual, const Signal& expected)
{
    for (size_t c = 0; c < expected.size(); ++c)
        for (size_t i = 0; i < expected[c].size(); ++i)
            if (std::memcmp (&actual[c][i], &expected[c][i], sizeof (float)) != 0)
                return ::testing::AssertionFailure()
                       << "channel " << c << " sample " << i << ": " << actual[c][i] << " instead of " << expected[c][i];
    return ::testing::AssertionSuccess();
}
} // namespace

// The values a host's parameters start from (through their normalised ranges, as
// the plug-in's container hands them on), not the table's numbers.
TEST (StudioNeutral, DefaultsAsAHostHandsThemOverGiveTheInputBitForBit)
{
    corvane::state::ParameterTree parameters (parameterTable.data(), parameterTable.size());

    for (int channels : { 1, 2 })
        for (double rate : { 44100.0, 96000.0 })
            for (int block : { 1, 64, 441, 512, 2048 })
            {
                SCOPED_TRACE (testing::Message() << channels << " channels, " << rate << " Hz, blocks of " << block);
                Harness harness ({}, rate, 512);
                for (size_t i = 0; i < parameters.size(); ++i)
                    harness.set (static_cast<ParameterIndex> (i), parameters.get (i));

                const auto input = material (channels, rate);
                EXPECT_TRUE (sameBits (harness.processed (input, block), input));
                EXPECT_EQ (harness.path.latencySamples(), 0);
            }
}

TEST (StudioNeutral, NoAttackAndNoSustainLeaveTheInputAloneWhateverTheDetectorDoes)
{
    const Settings rows[] = {
        { { attackTime, 1.0f }, { releaseTime, 2000.0f } },
        { { highPass, 300.0f }, { lowPass, 2000.0f } },
        { { stereoMode, 1.0f }, { highPass, 60.0f } },
        { { stereoMode, 2.0f }, { lowPass, 5000.0f }, { attackTime, 50.0f } },
    };

    for (const auto& settings : rows)
        for (int channels : { 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << "row " << (&settings - rows) << ", " << channels << " channels");
            Harness harness (settings);
            const auto input = material (channels, 44100.0);
            EXPECT_TRUE (sameBits (harness.processed (input, 256), input));
        }
}

TEST (StudioNeutral, MixAtZeroGivesTheInputWhateverTheShaping)
{
    const Settings rows[] = {
        { { attack, 100.0f }, { sustain, -100.0f } },
        { { attack, -100.0f }, { sustain, 100.0f }, { stereoMode, 2.0f }, { highPass, 150.0f } },
        { { attack, 70.0f }, { stereoMode, 1.0f }, { lowPass, 1500.0f }, { releaseTime, 20.0f } },
    };

    for (const auto& row : rows)
        for (int channels : { 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << "row " << (&row - rows) << ", " << channels << " channels");
            auto settings = row;
            settings[mix] = 0.0f;
            Harness harness (settings);
            const auto input = material (channels, 48000.0);
            EXPECT_TRUE (sameBits (harness.processed (input, 300), input));
        }
}

TEST (StudioNeutral, OutputChannelsWithoutAnInputAreCleared)
{
    corvane::studio::StudioSignalPath path;
    path.prepare (44100.0, 64);
    std::vector<float> left (64, 0.25f), right (64, 0.75f);
    float* channels[] = { left.data(), right.data() };
    path.process (channels, 1, 2, 64);
    EXPECT_EQ (left, std::vector<float> (64, 0.25f));
    EXPECT_EQ (right, std::vector<float> (64, 0.0f));
}
