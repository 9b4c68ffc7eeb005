// Corvane Studio loaded from its built VST3 and LV2 as a host loads them: neutral
// at its defaults, the in-process processor's exact output otherwise, the limiter's
// latency reported to the host, and its state kept by each format.
#include "DrumSignals.h"
#include "HostedFormatTest.h"
#include "MessageLoop.h"
#include "StudioProcessor.h"

#include <gtest/gtest.h>

#include <map>

using namespace hosting;
namespace studio = corvane::studio;

namespace
{
// Plain values by parameter.
using Settings = std::map<studio::ParameterIndex, float>;

const Settings busy{ { studio::attackIndex, 70.0f },   { studio::sustainIndex, -35.0f },   { studio::attackTimeIndex, 4.0f },
                     { studio::highPassIndex, 90.0f }, { studio::stereoModeIndex, 2.0f },  { studio::mixIndex, 80.0f },
                     { studio::trimIndex, -1.5f },     { studio::ceilingModeIndex, 1.0f }, { studio::ceilingIndex, -3.0f } };

// Through the host's parameter objects. An LV2 host's parameter is its port's plain
// value spread evenly over the port's range; the other formats' is the plug-in's own
// normalised value, skew and all.
void applySettings (juce::AudioProcessor& processor, const Settings& settings, Format format = Format::vst3)
{
    for (const auto& [index, value] : settings)
    {
        const auto& info = studio::parameterInfo (index);
        auto* parameter = parameterNamed (processor, info.name);
        ASSERT_NE (parameter, nullptr) << info.name;
        const auto range = format == Format::lv2 ? juce::NormalisableRange<float> (info.minimum, info.maximum)
                                                 : juce::NormalisableRange<float> (info.minimum, info.maximum, info.interval, info.skew);
        parameter->setValueNotifyingHost (range.convertTo0to1 (value));
    }
}

class StudioHosted : public HostedFormatTest<FormatCase>
{
protected:
    void SetUp() override
    {
        if (artefactFor (GetParam().format, Product::studio) == juce::File())
            GTEST_SKIP() << "Corvane Studio's " << formatName (GetParam().format) << " is not built in this configuration";
    }

    std::unique_ptr<juce::AudioPluginInstance> loaded()
    {
        juce::String error;
        auto instance = host.load (GetParam().format, rate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        if (instance != nullptr)
        {
            EXPECT_TRUE (prepare (*instance, layout(), rate, blockSize));
        }
        return instance;
    }

    juce::AudioBuffer<float> signal() const
    {
        return corvane::signals::drumPattern (GetParam().numChannels, juce::roundToInt (rate * 1.3) + 77, rate);
    }

    static constexpr double rate = 44100.0;
    static constexpr int blockSize = 512;
    PluginHost host{ Product::studio };
};
} // namespace

TEST_P (StudioHosted, DefaultsGiveTheInputBitForBit)
{
    auto plugin = loaded();
    ASSERT_NE (plugin, nullptr);
    const auto input = signal();
    EXPECT_EQ (firstDifference (input, render (*plugin, input, blockSize)).sample, -1);
}

TEST_P (StudioHosted, SoundsExactlyAsInProcess)
{
    auto plugin = loaded();
    ASSERT_NE (plugin, nullptr);
    StudioAudioProcessor reference;
    ASSERT_TRUE (prepare (reference, layout(), rate, blockSize));
    applySettings (*plugin, busy, GetParam().format);
    applySettings (reference, busy);

    const auto input = signal();
    const auto expected = render (reference, input, blockSize);
    const auto difference = firstDifference (expected, render (*plugin, input, blockSize));
    EXPECT_EQ (difference.sample, -1) << "channel " << difference.channel << ": in-process " << difference.expected << ", hosted "
                                      << difference.actual;
    EXPECT_GT (firstDifference (input, expected).sample, -1) << "the settings should change the signal";
}

TEST_P (StudioHosted, TellsTheHostOfTheLimitersLatency)
{
    auto plugin = loaded();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getLatencySamples(), 0);

    const auto input = signal();
    const std::vector<std::pair<float, int>> modes{ { 2.0f, 97 }, { 0.0f, 0 } };
    for (const auto& [mode, latency] : modes)
    {
        applySettings (*plugin, Settings{ { studio::ceilingModeIndex, mode } }, GetParam().format);
        for (int attempt = 0; attempt < 20 && plugin->getLatencySamples() != latency; ++attempt)
        {
            render (*plugin, input, blockSize);
            runMessageLoop (50);
        }
        EXPECT_EQ (plugin->getLatencySamples(), latency) << "ceiling mode " << mode;
    }
}

// What a session keeps: a fresh instance given the saved state sounds as the first.
TEST_P (StudioHosted, ItsStateComesBackInAFreshInstance)
{
    auto first = loaded();
    ASSERT_NE (first, nullptr);
    applySettings (*first, busy, GetParam().format);
    const auto input = signal();
    render (*first, input, blockSize); // the host's values reach the plug-in as it runs
    juce::MemoryBlock saved;
    first->getStateInformation (saved);

    auto second = loaded();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    StudioAudioProcessor reference;
    ASSERT_TRUE (prepare (reference, layout(), rate, blockSize));
    applySettings (reference, busy);
    const auto expected = render (reference, input, blockSize);
    const auto difference = firstDifference (expected, render (*second, input, blockSize));
    EXPECT_EQ (difference.sample, -1) << "channel " << difference.channel << ": expected " << difference.expected << ", restored "
                                      << difference.actual;
}

// The LV2 bundle is stereo (a mono track uses one side), as Corvane's is.
INSTANTIATE_TEST_SUITE_P (Formats, StudioHosted,
                          testing::Values (FormatCase{ Format::vst3, 1 }, FormatCase{ Format::vst3, 2 }, FormatCase{ Format::lv2, 2 }),
                          formatCaseName);
