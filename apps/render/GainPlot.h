#pragma once

#include "Analysis.h"

#include <juce_graphics/juce_graphics.h>

namespace corvane::render
{
struct PlotText
{
    juce::String title;    // what was rendered
    juce::String subtitle; // with which settings
};

constexpr int plotWidth = 1600;
constexpr int plotHeight = 980;
// The data area's width in pixels: one column of the analysis per pixel.
constexpr int plotColumns = 1480;

// Input and output waveforms on one amplitude scale, and under them the boost the
// shaping applied, all over one time axis.
juce::Image drawGainPlot (const Analysis& analysis, double sampleRate, juce::int64 totalSamples, const PlotText& text);
} // namespace corvane::render
