#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
// The framework's own arrow keys move a slider without a gesture: an arrow key
// (up or right, down or left, no modifier) steps the slider by its interval inside
// one gesture instead. False for any other key, which the slider then handles.
bool stepWithArrowKey (juce::Slider& slider, const juce::KeyPress& key);
} // namespace corvane
