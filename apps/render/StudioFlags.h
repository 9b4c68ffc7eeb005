#pragma once

#include "StudioParameters.h"

#include <juce_core/juce_core.h>

#include <optional>

// Corvane Studio's parameters on the command line (with --studio): each flag is its
// identifier in kebab case ("--attack-time"), and takes a number or one of the
// parameter's named values, in any case ("--stereo-mode mid/side").
namespace corvane::render::studioflags
{
juce::String flagFor (studio::ParameterIndex index);

// The parameter a flag sets, if it is one of Corvane Studio's.
std::optional<studio::ParameterIndex> indexOf (const juce::String& flag);

// The value a flag's text gives, or an error message when it is neither a number
// nor one of the parameter's names. Not limited to the range (see rangeError).
struct ParsedValue
{
    float value = 0.0f;
    juce::String error;
};
ParsedValue parseValue (studio::ParameterIndex index, const juce::String& text);

// An error message when value lies outside the parameter's range; empty when it fits.
juce::String rangeError (studio::ParameterIndex index, float value);

// One line per flag with its range and default, and one under it with its named values.
juce::StringArray describeRanges();
} // namespace corvane::render::studioflags
