#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The three studies of what the processor does to sound: each measures, draws
// its plot and adds the figures docs/sound.md quotes to a markdown table.
namespace corvane::figures
{
struct Figure
{
    juce::String fileName; // the PNG's; its labels go beside it as NAME.labels
    juce::Image image;
    juce::StringArray labels; // every text drawn, as plot::Label::describe() gives it
};

struct Study
{
    Figure figure;
    juce::StringArray table; // markdown lines, quoted verbatim by the README
};

// The boost over time on a kick and a snare peaking at -1 dBFS, for a few settings.
Study boostOverTime();

// The largest boost and the output peak against the input's peak level.
Study boostAgainstLevel();

// Level change and THD+N of steady sines against speed.
Study steadySines();

// "+4.6 dB", "−22.3 dB": one decimal, always signed, a true minus sign.
juce::String signedDb (double value, const char* unit = " dB");
} // namespace corvane::figures
