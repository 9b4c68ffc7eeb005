#pragma once

#include "Figures.h"
#include "PlotStyle.h"

#include <vector>

// Line charts in the plots' shared look: panels in rows and columns, one
// horizontal axis for all of them, labelled under the bottom row.
namespace corvane::figures
{
struct Series
{
    juce::Colour colour;
    bool dashed = false;
    std::vector<juce::Point<float>> points; // a NaN y breaks the line
};

struct ChartPanel
{
    juce::String caption, note, unit;
    double low, high, step;
    std::vector<Series> series;
};

struct Chart
{
    juce::String title, subtitle;
    std::vector<std::vector<plot::LegendEntry>> legendRows;
    int columns = 1;
    std::vector<ChartPanel> panels; // row by row
    plot::Axis x;
    juce::String xLabel;
    int width = 1000, panelHeight = 230;
};

Figure drawChart (const juce::String& fileName, const Chart& chart);

// A legend entry as wide as its label needs.
plot::LegendEntry legendEntry (juce::Colour colour, const juce::String& label);
} // namespace corvane::figures
