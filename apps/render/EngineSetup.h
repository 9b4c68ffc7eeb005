#pragma once

#include "PluginProcessor.h"
#include "RenderOptions.h"

namespace corvane::render
{
// One line per parameter flag: its range and default.
juce::StringArray describeParameterRanges();

// An error message when a value given on the command line lies outside its
// parameter's range; empty when every value fits.
juce::String checkParameterRanges (const Options& options);

// Sets each given value through the parameter's own range, as a host would.
void applyParameters (CorvaneAudioProcessor& processor, const Options& options);

// "punch 80.00 %, speed 20.00 %, release 60 ms, ..." in the parameters' own text form.
juce::String describeSettings (CorvaneAudioProcessor& processor);

// Mono or stereo on both sides; false for any other channel count.
bool setChannelLayout (CorvaneAudioProcessor& processor, int numChannels);

// A saved state file, read as the processor reads a host's block: an error message
// when the file cannot be read or the processor refuses the block.
juce::String loadState (CorvaneAudioProcessor& processor, const juce::File& file);

// Processes silent blocks until every setting has glided to its target: from then
// on the processor is where a host that has been running with these settings is.
void settle (CorvaneAudioProcessor& processor, juce::AudioBuffer<float>& scratch);
} // namespace corvane::render
