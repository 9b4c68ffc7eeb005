#include "Chart.h"

#include <cmath>

namespace corvane::figures
{
namespace
{
using namespace corvane::plot;

constexpr int left = 96, right = 24, columnGap = 24, legendTop = 74, legendRowHeight = 26, rowGap = 56, bottom = 64;

void drawSeries (juce::Graphics& g, const Panel& panel, const Axis& x, const Series& series)
{
    juce::Path line;
    bool penDown = false;

    for (const auto& p : series.points)
    {
        if (std::isnan (p.y))
        {
            penDown = false;
            continue;
        }

        const juce::Point<float> at (x.xOf (panel.area, p.x), panel.yOf (p.y));

        if (penDown)
            line.lineTo (at);
        else
            line.startNewSubPath (at);

        penDown = true;
    }

    const juce::PathStrokeType stroke (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (series.colour);

    if (series.dashed)
    {
        const float dashes[] = { 7.0f, 5.0f };
        juce::Path dashed;
        stroke.createDashedStroke (dashed, line, dashes, 2);
        g.fillPath (dashed);
    }
    else
    {
        g.strokePath (line, stroke);
    }
}
} // namespace

LegendEntry legendEntry (juce::Colour colour, const juce::String& label)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (plotFont (15.0f), label, 0.0f, 0.0f);
    return { colour, label, 28 + static_cast<int> (std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth())) + 26 };
}

Figure drawChart (const juce::String& fileName, const Chart& chart)
{
    LabelRecorder recorder;
    const int rows =
        static_cast<int> ((chart.panels.size() + static_cast<size_t> (chart.columns) - 1) / static_cast<size_t> (chart.columns));
    const int panelWidth = (chart.width - right - chart.columns * left - (chart.columns - 1) * columnGap) / chart.columns;
    const int top = legendTop + static_cast<int> (chart.legendRows.size()) * legendRowHeight + 32;
    const int height = top + rows * chart.panelHeight + (rows - 1) * rowGap + bottom;

    juce::Image image (juce::Image::RGB, chart.width, height, true);
    juce::Graphics g (image);
    g.fillAll (background);

    drawTitle (g, left, chart.width - left - right, chart.width - left - right, chart.title, chart.subtitle);
    for (size_t i = 0; i < chart.legendRows.size(); ++i)
        drawLegend (g, left, legendTop + static_cast<int> (i) * legendRowHeight, chart.legendRows[i]);

    std::vector<Panel> panels, bottomRow;
    for (size_t i = 0; i < chart.panels.size(); ++i)
    {
        const int column = static_cast<int> (i) % chart.columns, row = static_cast<int> (i) / chart.columns;
        const auto& panel = chart.panels[i];
        panels.push_back (
            { { left + column * (panelWidth + left + columnGap), top + row * (chart.panelHeight + rowGap), panelWidth, chart.panelHeight },
              panel.low,
              panel.high });
        drawPanelFrame (g, panels.back(), panel.step, panel.unit, panel.caption, panel.note);

        if (row == rows - 1)
            bottomRow.push_back (panels.back());
    }

    drawSharedAxis (g, panels, bottomRow, chart.x, chart.xLabel);

    for (size_t i = 0; i < chart.panels.size(); ++i)
    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (panels[i].area);
        for (const auto& series : chart.panels[i].series)
            drawSeries (g, panels[i], chart.x, series);
    }

    drawPanelBorders (g, panels);
    return { fileName, image, recorder.lines() };
}
} // namespace corvane::figures
