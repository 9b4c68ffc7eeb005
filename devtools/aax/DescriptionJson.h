#pragma once

#include "Description.h"

#include <juce_core/juce_core.h>

namespace corvane::aax
{
// The collection's first effect as a JSON object: codes as text, numbers as
// numbers, yes/no properties as booleans. A void var when there is no effect.
juce::var toJson (const Collection& collection);

// Describes the plug-in and renders it, indented; what corvane-aax-describe prints.
// Empty text when describing fails.
juce::String describePlugInAsJson();
} // namespace corvane::aax
