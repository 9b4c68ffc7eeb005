#pragma once

#include <juce_graphics/juce_graphics.h>

#include <ostream>

// The editor's window painted at a scale, against the skin alone resampled to that
// scale: each window pixel the mean of the skin pixels its square covers. Where the
// controls draw over the skin is left out (their places are checked apart).
namespace testsupport
{
// The skin resampled to a window of 800 × 400 at `scale`, rounded to whole pixels.
juce::Image skinAtScale (float scale);

struct SkinMatch
{
    int compared = 0;     // pixels outside the controls
    int off = 0;          // of those, differing by more than the tolerance in a channel
    double meanError = 0; // mean difference per channel, in levels of 255
    juce::Point<int> firstOff{ -1, -1 };
};

std::ostream& operator<< (std::ostream& out, const SkinMatch& match);

// `painted` is the window at `scale`, its top-left corner at `origin` within it.
SkinMatch compareWithSkin (const juce::Image& painted, float scale, int tolerance, juce::Point<int> origin = {});
} // namespace testsupport
