#include "GainPlot.h"

#include "PlotStyle.h"

#include <cmath>

namespace corvane::render
{
namespace
{
using namespace corvane::plot;

constexpr int left = 96, right = 24, top = 92, panelHeight = 230, panelGap = 56;

void drawWave (juce::Graphics& g, const Panel& panel, const std::vector<PlotColumn>& columns, bool output)
{
    g.setColour (output ? outputColour : inputColour);

    for (size_t x = 0; x < columns.size(); ++x)
    {
        const auto& c = columns[x];

        if (!c.hasSamples)
            continue;

        const float yTop = panel.yOf (output ? c.outMax : c.inMax);
        const float yBottom = panel.yOf (output ? c.outMin : c.inMin);
        g.fillRect (static_cast<float> (panel.area.getX()) + static_cast<float> (x), yTop, 1.0f, std::max (1.0f, yBottom - yTop));
    }
}

// The input's outline over the output: where the orange reaches past the line
// the render added level, where it stays inside it took level away.
void drawInputOutline (juce::Graphics& g, const Panel& panel, const std::vector<PlotColumn>& columns)
{
    juce::Path upper, lower;
    bool started = false;

    for (size_t x = 0; x < columns.size(); ++x)
    {
        if (!columns[x].hasSamples)
            continue;

        const float px = static_cast<float> (panel.area.getX()) + static_cast<float> (x) + 0.5f;
        const float yUp = panel.yOf (columns[x].inMax), yDown = panel.yOf (columns[x].inMin);

        if (!started)
        {
            upper.startNewSubPath (px, yUp);
            lower.startNewSubPath (px, yDown);
            started = true;
        }
        else
        {
            upper.lineTo (px, yUp);
            lower.lineTo (px, yDown);
        }
    }

    g.setColour (inputColour.withAlpha (0.75f));
    g.strokePath (upper, juce::PathStrokeType (1.0f));
    g.strokePath (lower, juce::PathStrokeType (1.0f));
}

void drawBoost (juce::Graphics& g, const Panel& panel, const std::vector<PlotColumn>& columns)
{
    const float zero = panel.yOf (0.0);
    juce::Path line;
    bool penDown = false;

    for (size_t x = 0; x < columns.size(); ++x)
    {
        const auto& c = columns[x];

        if (!c.hasBoost)
        {
            penDown = false;
            continue;
        }

        const float px = static_cast<float> (panel.area.getX()) + static_cast<float> (x);
        const float yMax = panel.yOf (c.boostMaxDb);
        g.setColour (gainColour.withAlpha (0.22f));
        g.fillRect (px, std::min (zero, yMax), 1.0f, std::abs (zero - yMax));
        // Where the gain moves within one pixel column, show the whole range.
        g.setColour (gainColour.withAlpha (0.55f));
        const float yMin = panel.yOf (c.boostMinDb);
        g.fillRect (px, yMax, 1.0f, std::max (1.0f, yMin - yMax));

        if (penDown)
            line.lineTo (px + 0.5f, yMax);
        else
            line.startNewSubPath (px + 0.5f, yMax);

        penDown = true;
    }

    g.setColour (gainColour);
    g.strokePath (line, juce::PathStrokeType (1.5f));
}
// Corvane Studio's attack and sustain gains, one range per pixel column, each in its
// colour with a line through its extreme furthest from 0 dB.
void drawBlockGains (juce::Graphics& g, const Panel& panel, const std::vector<PlotColumn>& columns)
{
    const auto drawOne = [&] (juce::Colour colour, float PlotColumn::*low, float PlotColumn::*high)
    {
        juce::Path line;
        bool penDown = false;

        for (size_t x = 0; x < columns.size(); ++x)
        {
            const auto& c = columns[x];

            if (!c.hasGains)
            {
                penDown = false;
                continue;
            }

            const float px = static_cast<float> (panel.area.getX()) + static_cast<float> (x);
            const float yHigh = panel.yOf (c.*high), yLow = panel.yOf (c.*low);
            g.setColour (colour.withAlpha (0.35f));
            g.fillRect (px, yHigh, 1.0f, std::max (1.0f, yLow - yHigh));

            const float y = std::abs (c.*high) >= std::abs (c.*low) ? yHigh : yLow;
            if (penDown)
                line.lineTo (px + 0.5f, y);
            else
                line.startNewSubPath (px + 0.5f, y);
            penDown = true;
        }

        g.setColour (colour);
        g.strokePath (line, juce::PathStrokeType (1.5f));
    };

    drawOne (gainColour, &PlotColumn::attackMinDb, &PlotColumn::attackMaxDb);
    drawOne (fourthColour, &PlotColumn::sustainMinDb, &PlotColumn::sustainMaxDb);
}
} // namespace

juce::Image drawGainPlot (const Analysis& analysis, double sampleRate, juce::int64 totalSamples, const PlotText& text)
{
    juce::Image image (juce::Image::RGB, plotWidth, plotHeight, true);
    juce::Graphics g (image);
    g.fillAll (background);

    const bool blockGains = analysis.hasBlockGains();
    drawTitle (g, left, plotWidth - left - right - (blockGains ? 520 : 400), plotWidth - left - right, text.title, text.subtitle);
    if (blockGains)
        drawLegend (g, plotWidth - right - 490, 18,
                    { { inputColour, "input", 110 },
                      { outputColour, "output", 120 },
                      { gainColour, "attack", 120 },
                      { fourthColour, "sustain", 0 } });
    else
        drawLegend (g, plotWidth - right - 370, 18,
                    { { inputColour, "input", 110 }, { outputColour, "output", 120 }, { gainColour, "boost", 0 } });

    const auto& columns = analysis.columns();
    const float peak = std::max ({ analysis.inputLevels().peak, analysis.outputLevels().peak, 1.0e-6f });
    // One amplitude scale for both waveforms, so the boost reads directly.
    const double amplitudeStep = niceStep (peak, 2);
    const double amplitude = std::ceil (peak / amplitudeStep - 1.0e-9) * amplitudeStep;

    float gainLow = 0.0f, gainHigh = 6.0f;
    for (const auto& c : columns)
    {
        if (c.hasBoost)
        {
            gainLow = std::min (gainLow, c.boostMinDb);
            gainHigh = std::max (gainHigh, c.boostMaxDb);
        }
        if (c.hasGains)
        {
            gainLow = std::min ({ gainLow, c.attackMinDb, c.sustainMinDb });
            gainHigh = std::max ({ gainHigh, c.attackMaxDb, c.sustainMaxDb });
        }
    }
    const double gainStep = niceStep (gainHigh - gainLow, 5);
    const double gainBottom = std::floor (gainLow / gainStep) * gainStep;
    const double gainTop = std::ceil (gainHigh / gainStep) * gainStep;

    std::vector<Panel> panels;
    for (int i = 0; i < 3; ++i)
        panels.push_back ({ { left, top + i * (panelHeight + panelGap), plotColumns, panelHeight }, -amplitude, amplitude });
    panels[2].low = gainBottom;
    panels[2].high = gainTop;

    drawPanelFrame (g, panels[0], amplitudeStep, {}, "Input", "amplitude, all channels (min/max per pixel)");
    drawPanelFrame (g, panels[1], amplitudeStep, {}, "Output", "same scale; the blue line is the input's outline");
    if (blockGains)
        drawPanelFrame (g, panels[2], gainStep, " dB", "Attack and sustain gains",
                        utf8 ("per block, the shaping's own (no trim, mix or ceiling); gaps where the input is below \xe2\x88\x92"
                              "80 dBFS"));
    else
        drawPanelFrame (g, panels[2], gainStep, " dB", "Boost from the shaping",
                        utf8 ("per sample, trims divided out; gaps where the input is below \xe2\x88\x92"
                              "80 dBFS"));

    if (const double seconds = sampleRate > 0.0 ? static_cast<double> (totalSamples) / sampleRate : 0.0; seconds > 0.0)
        drawSharedAxis (g, panels, { panels.back() }, { 0.0, seconds, niceStep (seconds, 12) }, "time (s)");

    drawWave (g, panels[0], columns, false);
    drawWave (g, panels[1], columns, true);
    drawInputOutline (g, panels[1], columns);
    if (blockGains)
        drawBlockGains (g, panels[2], columns);
    else
        drawBoost (g, panels[2], columns);

    if (const auto largest = analysis.largestBoostDb(); largest && totalSamples > 0)
    {
        const auto& area = panels[2].area;
        const float x = static_cast<float> (area.getX()) + static_cast<float> (static_cast<double> (analysis.largestBoostSample()) /
                                                                               static_cast<double> (totalSamples) * area.getWidth());
        const float y = panels[2].yOf (*largest);
        g.setColour (textColour);
        g.fillEllipse (x - 4.0f, y - 4.0f, 8.0f, 8.0f);
        const bool roomOnRight = x + 190.0f < static_cast<float> (area.getRight());
        drawLabel (g, { "largest " + juce::String (*largest >= 0.0f ? "+" : "") + juce::String (*largest, 1) + " dB",
                        { juce::roundToInt (roomOnRight ? x + 8.0f : x - 188.0f), juce::roundToInt (y) - 2, 180, 18 },
                        roomOnRight ? juce::Justification::centredLeft : juce::Justification::centredRight,
                        15.0f,
                        true,
                        textColour });
    }

    drawPanelBorders (g, panels);
    return image;
}
} // namespace corvane::render
