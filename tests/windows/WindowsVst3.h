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
// The file hosts load of a bundle: the environment's variable when set (an installed
// copy), else the build's.
inline juce::File vst3File (const char* variable, const char* bundle, const juce::String& fileName)
{
    if (const auto* chosen = std::getenv (variable); chosen != nullptr && *chosen != 0)
        return juce::File (chosen);
    return juce::File (bundle).getChildFile ("Contents/x86_64-win").getChildFile (fileName + ".vst3");
}

// Corvane's: CORVANE_VST3, else the build's.
inline juce::File vst3File() { return vst3File ("CORVANE_VST3", CORVANE_VST3_BUNDLE, corvane::identity::productName); }

struct Host
{
    juce::VST3PluginFormat format;

    std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate, int blockSize, const juce::File& file = vst3File())
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, file.getFullPathName());
        EXPECT_EQ (found.size(), 1) << file.getFullPathName();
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
