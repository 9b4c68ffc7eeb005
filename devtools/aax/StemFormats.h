#pragma once

#include "AaxTypes.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <vector>

// The stem formats this layer knows, each tied to one framework channel set. A
// format's value holds its position in the list in the upper half and its channel
// count in the lower half, so mono is 0x00000001 and stereo 0x00010002.
namespace corvane::aax::stems
{
constexpr StemFormat mono = 0x00000001;
constexpr StemFormat stereo = 0x00010002;

struct Entry
{
    StemFormat format;
    const char* name;
    juce::AudioChannelSet channels;
};

// All 34 formats, mono first and stereo second: the order components are offered in.
const std::vector<Entry>& all();

std::optional<juce::AudioChannelSet> channelSetFor (StemFormat format);
std::optional<StemFormat> formatFor (const juce::AudioChannelSet& channels);
const char* nameOf (StemFormat format); // "" when unknown

// Position in the framework's list of channel sets as plug-in IDs count it:
// disabled 0, mono 1, stereo 2, and so on; nothing for a set outside the list.
std::optional<int> channelSetPosition (const juce::AudioChannelSet& channels);

// The framework's default plug-in ID for a main-bus configuration: 'j', then 'c'
// (native) or 'y' (AudioSuite), then one character each for the input and output
// set's position, counted from 'a' over a-z, A-Z, 0-9. Nothing for a set outside
// the list.
std::optional<FourCC> plugInIdFor (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output, bool audioSuite);
} // namespace corvane::aax::stems
