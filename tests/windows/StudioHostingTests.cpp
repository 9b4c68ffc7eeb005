// Corvane Studio's Windows VST3, loaded as a Windows host loads it, against the
// in-process processor of the same build: name and parameters, neutral at the
// defaults, and the same output bit for bit.
#include "DrumSignals.h"
#include "StudioIdentity.h"
#include "StudioProcessor.h"
#include "WindowsVst3.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace windowshost;

// CORVANE_STUDIO_VST3 when set (an installed copy), else the build's.
juce::File studioFile() { return vst3File ("CORVANE_STUDIO_VST3", CORVANE_STUDIO_VST3_BUNDLE, corvane::studio::identity::fileName); }

juce::AudioBuffer<float> render (juce::AudioProcessor& processor, juce::AudioBuffer<float> signal, int blockSize)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < signal.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> view (signal.getArrayOfWritePointers(), signal.getNumChannels(), start,
                                       juce::jmin (blockSize, signal.getNumSamples() - start));
        processor.processBlock (view, midi);
    }
    return signal;
}

int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const float x = a.getSample (channel, i), y = b.getSample (channel, i);
            if (std::memcmp (&x, &y, sizeof (float)) != 0)
                return i;
        }
    return -1;
}
} // namespace

TEST (WindowsStudioVst3, ShowsItsNameAndParametersWithTheirTexts)
{
    Host host;
    auto plugin = host.load (44100.0, 512, studioFile());
    ASSERT_NE (plugin, nullptr);
    StudioAudioProcessor reference;

    EXPECT_EQ (plugin->getName(), corvane::studio::identity::productName);
    const auto& hosted = plugin->getParameters();
    ASSERT_EQ (hosted.size(), reference.getParameters().size() + 1);
    for (int i = 0; i < reference.getParameters().size(); ++i)
    {
        const auto* expected = reference.getParameters()[i];
        SCOPED_TRACE (expected->getName (100));
        EXPECT_EQ (hosted[i]->getName (100), expected->getName (100));
        EXPECT_EQ (hosted[i]->getNumSteps(), expected->getNumSteps());
        for (const float value : { 0.0f, 0.37f, 1.0f })
            EXPECT_EQ (hosted[i]->getText (value, 100), expected->getText (value, 100)) << value;
    }
}

TEST (WindowsStudioVst3, NeutralAtItsDefaultsAndOtherwiseAsInProcess)
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 512;
    Host host;
    auto plugin = host.load (rate, blockSize, studioFile());
    ASSERT_NE (plugin, nullptr);
    StudioAudioProcessor reference;
    ASSERT_TRUE (prepare (*plugin, juce::AudioChannelSet::stereo(), rate, blockSize));
    ASSERT_TRUE (prepare (reference, juce::AudioChannelSet::stereo(), rate, blockSize));

    // Both play the same audio at the defaults first, so that both come to the
    // settings with the same past.
    const auto input = corvane::signals::alternatingHits (2, juce::roundToInt (rate * 1.5), rate);
    EXPECT_EQ (firstDifference (input, render (*plugin, input, blockSize)), -1) << "at the defaults";
    render (reference, input, blockSize);

    // Attack, sustain, detector and stereo mode away from neutral; the soft clip on.
    const std::pair<corvane::studio::ParameterIndex, float> busy[] = {
        { corvane::studio::attackIndex, 0.8f },     { corvane::studio::sustainIndex, 0.3f },     { corvane::studio::highPassIndex, 0.4f },
        { corvane::studio::stereoModeIndex, 1.0f }, { corvane::studio::ceilingModeIndex, 0.5f },
    };
    for (auto* processor : { static_cast<juce::AudioProcessor*> (plugin.get()), static_cast<juce::AudioProcessor*> (&reference) })
        for (const auto& [index, value] : busy)
            processor->getParameters()[static_cast<int> (index)]->setValueNotifyingHost (value);

    const auto expected = render (reference, input, blockSize);
    EXPECT_EQ (firstDifference (expected, render (*plugin, input, blockSize)), -1);
    EXPECT_NE (firstDifference (expected, input), -1) << "the settings should change the signal";
    plugin->releaseResources();
}
