#pragma once

#include <juce_graphics/juce_graphics.h>

namespace skin
{
// The picture on the left of the window (x 0 to 330): a faceted raven perched
// on a glowing waveform of drum hits, in front of a faint halo.
void drawIllustration (juce::Image& canvas);
} // namespace skin
