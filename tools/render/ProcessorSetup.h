#pragma once

#include "PluginProcessor.h"
#include "RenderOptions.h"

namespace corvane::render
{
// One line per parameter flag: its range and default, taken from the processor.
juce::StringArray describeParameterRanges();

// An error message when a value given on the command line lies outside its
// parameter's range; empty when every value fits.
juce::String checkParameterRanges (CorvaneAudioProcessor& processor, const Options& options);

// Sets each given value through the parameter's own range, as a host would.
void applyParameters (CorvaneAudioProcessor& processor, const Options& options);

// "punch 80.00, speed 20.00, release 60 ms, ..." in the parameters' own text form.
juce::String describeSettings (CorvaneAudioProcessor& processor);

// Mono or stereo on both sides; false for any other channel count.
bool setChannelLayout (CorvaneAudioProcessor& processor, int numChannels);

// Loads a saved state block; an error message when the file cannot be read or is
// not a complete Corvane state (the processor itself would silently ignore it).
juce::String loadState (CorvaneAudioProcessor& processor, const juce::File& file);

// True when the block is one the processor accepts and nothing of it is missing.
bool isCompleteState (const juce::MemoryBlock& block, const juce::String& stateType);
} // namespace corvane::render
