#pragma once

#include "CorvaneEngine.h"
#include "RenderOptions.h"

namespace corvane::render
{
// One line per parameter flag: its range and default.
juce::StringArray describeParameterRanges();

// An error message when a value given on the command line lies outside its
// parameter's range (Corvane's or Corvane Studio's); empty when every value fits.
juce::String checkParameterRanges (const Options& options);

// Sets each given value through the parameter's own range, as a host would.
void applyParameters (CorvaneEngine& engine, const Options& options);

// "punch 80.00 %, speed 20.00 %, release 60 ms, ..." in the parameters' own text form.
juce::String describeSettings (const CorvaneEngine& engine);

// Mono or stereo: the layouts the plug-in takes.
bool acceptsChannels (int numChannels);

// A saved state file, read as the plug-in reads a host's block: an error message
// when the file cannot be read or the plug-in would refuse the block.
juce::String loadState (CorvaneEngine& engine, const juce::File& file);
// The same for any plug-in's parameters; product names it in the message.
juce::String loadState (state::ParameterTree& parameters, const juce::File& file, const juce::String& product);
// True when file holds a state block these parameters take (and then they hold it).
bool takesState (state::ParameterTree& parameters, const juce::File& file);

// Processes silent blocks until every setting has glided to its target: from then
// on the engine is where a plug-in a host has been running with these settings is.
void settle (CorvaneEngine& engine, juce::AudioBuffer<float>& scratch);
} // namespace corvane::render
