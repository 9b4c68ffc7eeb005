#pragma once

#include "ParameterInfo.h"

#include <juce_core/juce_core.h>

#include <optional>

// A parameter's value as text and back, for hosts' generic controls, the editors,
// the renderer's flags and reports: the framework's own text for a plain number,
// the name where the value has one ("Off", "Mid/Side").
namespace corvane
{
// The decimals a parameter's value text shows: as many as its step has.
int decimalsFor (float interval);

// "12.5", or the value's name.
juce::String valueText (const ParameterInfo& info, ValueLabels labels, float value);

// The value a name stands for (without regard to case, spaces around it ignored);
// nothing when the text names none.
std::optional<float> namedValue (ValueLabels labels, const juce::String& text);

// A typed value: a name (without regard to case), else the leading number, unit
// or not ("12.5 ms"); nothing when the text is neither. Not limited to the range.
std::optional<float> valueFromText (ValueLabels labels, const juce::String& text);
} // namespace corvane
