#pragma once

#include "CorvaneIdentity.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>

// The Windows VST3 as a Windows host loads it: the framework's VST3 host, cross-built
// like the plug-in, opens the DLL inside the bundle (JUCE 7.0.5 on Windows loads a
// VST3 by that file, not by the bundle folder).
namespace windowshost
{
// The file hosts load: CORVANE_VST3 when set (an installed copy), else the build's.
inline juce::File vst3File()
{
    if (const auto* chosen = std::getenv ("CORVANE_VST3"); chosen != nullptr && *chosen != 0)
        return juce::File (chosen);
    return juce::File (CORVANE_VST3_BUNDLE)
        .getChildFile ("Contents/x86_64-win")
        .getChildFile (juce::String (corvane::identity::productName) + ".vst3");
}

struct Host
{
    juce::VST3PluginFormat format;

    std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate, int blockSize)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, vst3File().getFullPathName());
        EXPECT_EQ (found.size(), 1) << vst3File().getFullPathName();
        if (found.size() != 1)
            return {};

        juce::String error;
        auto instance = format.createInstanceFromDescription (*found.getFirst(), sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }
};

inline juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}

// The same layout on both sides, then prepared as a host prepares before playing.
inline bool prepare (juce::AudioProcessor& processor, const juce::AudioChannelSet& set, double sampleRate, int blockSize)
{
    if (!processor.setBusesLayout (layoutOf (set, set)))
        return false;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    return true;
}
} // namespace windowshost
