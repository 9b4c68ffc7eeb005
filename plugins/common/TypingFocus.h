#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
// When its window gets the X input focus back, the framework hands the keyboard
// focus to the component that last had it. Embedded in a host under a window
// manager, a click into a value box after a knob had the focus does just that:
// the manager takes the focus for the host's window, the box opens and takes it
// back, and the framework then gives it to the knob, so that the box shows its
// caret but typing goes nowhere. A control that gains the focus directly calls
// this, and a box being typed in anywhere in its window keeps the focus; Tab and
// clicks still move it.
void keepFocusOnTyping (juce::Component& control, juce::Component::FocusChangeType cause);
} // namespace corvane
