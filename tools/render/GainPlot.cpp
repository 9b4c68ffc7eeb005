/*
 * Draws the render report's plot as one RGB image with three stacked panels: input waveform,
 * output waveform with the input's outline over it, and the boost in dB. Each PlotColumn from the
 * Analysis becomes one pixel column. drawGainPlot first picks the scales, both waveform panels
 * sharing one amplitude range, then draws frames and the time grid, then the data, the
 * largest-boost marker and finally the borders on top.
 */
#include "GainPlot.h"

#include <cmath>

namespace corvane::render
{
namespace
{
const juce::Colour background (0xfff7f6f2);
const juce::Colour panelFill (0xffffffff);
const juce::Colour gridLine (0xffe2e0da);
const juce::Colour axisLine (0xff55534e);
const juce::Colour textColour (0xff2b2a27);
const juce::Colour mutedText (0xff6d6a63);
const juce::Colour inputColour (0xff3b6ea8);
const juce::Colour outputColour (0xffe0662b);
const juce::Colour gainColour (0xff7a4fbf);

// Pixel layout: panel i starts at y = 92 + i·286, giving 92, 378 and 664, and the value labels fit
// in the 96-pixel left margin.
constexpr int left = 96, right = 24, top = 92, panelHeight = 230, panelGap = 56;

juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

// Font construction differs between framework major versions, so both forms are kept behind the
// version check.
juce::Font plotFont (float height, bool bold = false)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (height, bold ? juce::Font::bold : juce::Font::plain));
#else
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
#endif
}

// The smallest step from 1-2-2.5-5 series that gives at most maxTicks intervals.
double niceStep (double span, int maxTicks)
{
    // Callers never pass a span of zero or less. drawTimeGrid returns early for that case, the
    // amplitude peak has a floor of 1e-6, and the gain span is at least 6 dB. For span 0.9 and 2
    // ticks, raw is 0.45 and magnitude 0.1, and the first fitting multiple is 0.5.
    const double raw = span / maxTicks;
    const double magnitude = std::pow (10.0, std::floor (std::log10 (raw)));

    for (double m : { 1.0, 2.0, 2.5, 5.0, 10.0 })
        if (m * magnitude >= raw)
            return m * magnitude;

    return 10.0 * magnitude;
}

juce::String numberText (double value, double step)
{
    // Ticks sit on whole multiples of the step: as many decimals as the step needs
    // (0.25 needs two, 2.5 one).
    int decimals = 0;
    while (decimals < 4 && std::abs (step * std::pow (10.0, decimals) - std::round (step * std::pow (10.0, decimals))) > 1.0e-6)
        ++decimals;

    // The framework reads 0 decimal places as "as many as needed".
    auto text = decimals == 0 ? juce::String (juce::roundToInt (value)) : juce::String (value, decimals);
    // For a negative value the leading character of the text is replaced by a UTF-8 sequence.
    return value < 0.0 ? utf8 ("\xe2\x88\x92") + text.substring (1) : text;
}

// A panel's area together with the value range it spans, low at the bottom edge and high at the
// top.
struct Panel
{
    juce::Rectangle<int> area;
    double low, high;

    float yOf (double value) const
    {
        // With low −1, high 1 and a 230-pixel area, value 0 gives t = 0.5 and lands 115 pixels
        // above the bottom.
        const double t = (value - low) / (high - low);
        return static_cast<float> (area.getBottom()) - static_cast<float> (t * area.getHeight());
    }
};

void drawPanelFrame (juce::Graphics& g, const Panel& panel, double step, const juce::String& unit, const juce::String& caption,
                     const juce::String& note)
{
    g.setColour (panelFill);
    g.fillRect (panel.area);

    g.setFont (plotFont (15.0f));
    // The loop starts at the first multiple of step at or above low. The small epsilons stop
    // rounding from dropping the lowest or highest tick.
    for (double v = std::ceil (panel.low / step - 1.0e-9) * step; v <= panel.high + step * 1.0e-6; v += step)
    {
        const float y = panel.yOf (v);
        // The zero line is picked out in the axis colour, and a value within rounding of zero is
        // printed as 0.
        g.setColour (std::abs (v) < step * 1.0e-6 ? axisLine.withAlpha (0.5f) : gridLine);
        g.drawHorizontalLine (juce::roundToInt (y), static_cast<float> (panel.area.getX()), static_cast<float> (panel.area.getRight()));
        g.setColour (mutedText);
        g.drawText (numberText (std::abs (v) < step * 1.0e-6 ? 0.0 : v, step) + unit,
                    juce::Rectangle<int> (0, juce::roundToInt (y) - 9, left - 10, 18), juce::Justification::centredRight);
    }

    g.setColour (textColour);
    g.setFont (plotFont (17.0f, true));
    g.drawText (caption, panel.area.getX(), panel.area.getY() - 26, panel.area.getWidth() / 2, 22, juce::Justification::bottomLeft);
    g.setColour (mutedText);
    g.setFont (plotFont (14.5f));
    g.drawText (note, panel.area.getX() + panel.area.getWidth() / 3, panel.area.getY() - 26, panel.area.getWidth() * 2 / 3, 22,
                juce::Justification::bottomRight);
}

void drawTimeGrid (juce::Graphics& g, const std::vector<Panel>& panels, double seconds)
{
    if (!(seconds > 0.0))
        return;

    // x positions are taken from the first panel alone, since all three share the same left edge
    // and width.
    const double step = niceStep (seconds, 12);
    const auto& data = panels.front().area;
    const int bottom = panels.back().area.getBottom();

    for (double t = 0.0; t <= seconds + step * 1.0e-6; t += step)
    {
        const float x = static_cast<float> (data.getX()) + static_cast<float> (t / seconds * data.getWidth());

        for (const auto& panel : panels)
        {
            g.setColour (gridLine);
            g.drawVerticalLine (juce::roundToInt (x), static_cast<float> (panel.area.getY()), static_cast<float> (panel.area.getBottom()));
        }

        g.setColour (mutedText);
        g.setFont (plotFont (15.0f));
        // Time labels sit under the bottom panel only, centred on their grid line.
        g.drawText (numberText (t, step), juce::roundToInt (x) - 40, bottom + 6, 80, 18, juce::Justification::centred);
    }

    g.setColour (textColour);
    g.setFont (plotFont (16.0f));
    g.drawText ("time (s)", data.getX(), bottom + 28, data.getWidth(), 20, juce::Justification::centred);
}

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
        // Each column is at least one pixel tall, so a flat stretch still shows. Columns without
        // samples are skipped and leave a gap.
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

        // The 0.5 offset puts each point at the centre of its pixel column.
        const float px = static_cast<float> (panel.area.getX()) + static_cast<float> (x) + 0.5f;
        const float yUp = panel.yOf (columns[x].inMax), yDown = panel.yOf (columns[x].inMin);

        // Columns without samples are skipped, but the path keeps going, so the outline bridges
        // them with a straight line.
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

        // Lifting the pen here breaks the boost line at each column with no value, so no line is
        // drawn across a gap.
        if (!c.hasBoost)
        {
            penDown = false;
            continue;
        }

        const float px = static_cast<float> (panel.area.getX()) + static_cast<float> (x);
        const float yMax = panel.yOf (c.boostMaxDb);
        g.setColour (gainColour.withAlpha (0.22f));
        // A faint bar runs from the 0 dB line to the column's maximum, whichever side of zero that
        // lies on.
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

void drawLegend (juce::Graphics& g, int x, int y)
{
    // Each swatch is a small coloured bar followed by its label, drawn at the shared y.
    const auto swatch = [&g, &y] (int sx, juce::Colour colour, const juce::String& label)
    {
        g.setColour (colour);
        g.fillRect (sx, y + 5, 22, 10);
        g.setColour (textColour);
        g.drawText (label, sx + 28, y, 200, 20, juce::Justification::centredLeft);
    };

    g.setFont (plotFont (15.0f));
    swatch (x, inputColour, "input");
    swatch (x + 110, outputColour, "output");
    swatch (x + 230, gainColour, "boost");
}
} // namespace

juce::Image drawGainPlot (const Analysis& analysis, double sampleRate, juce::int64 totalSamples, const PlotText& text)
{
    juce::Image image (juce::Image::RGB, plotWidth, plotHeight, true);
    juce::Graphics g (image);
    g.fillAll (background);

    g.setColour (textColour);
    g.setFont (plotFont (22.0f, true));
    // The title's width leaves 400 pixels free on the right for the legend drawn next.
    g.drawText (text.title, left, 14, plotWidth - left - right - 400, 28, juce::Justification::centredLeft);
    g.setColour (mutedText);
    g.setFont (plotFont (15.5f));
    g.drawText (text.subtitle, left, 44, plotWidth - left - right, 22, juce::Justification::centredLeft);
    drawLegend (g, plotWidth - right - 370, 18);

    const auto& columns = analysis.columns();
    // The floor keeps the scale finite for an all-silent file.
    const float peak = std::max ({ analysis.inputLevels().peak, analysis.outputLevels().peak, 1.0e-6f });
    // One amplitude scale for both waveforms, so the boost reads directly.
    const double amplitudeStep = niceStep (peak, 2);
    // Rounding up to a whole step: a peak of 0.9 with step 0.5 gives an amplitude of 1.0.
    const double amplitude = std::ceil (peak / amplitudeStep - 1.0e-9) * amplitudeStep;

    // The gain range always covers 0 to 6 dB and widens to take in every column's values.
    float gainLow = 0.0f, gainHigh = 6.0f;
    for (const auto& c : columns)
    {
        if (c.hasBoost)
        {
            gainLow = std::min (gainLow, c.boostMinDb);
            gainHigh = std::max (gainHigh, c.boostMaxDb);
        }
    }
    const double gainStep = niceStep (gainHigh - gainLow, 5);
    const double gainBottom = std::floor (gainLow / gainStep) * gainStep;
    // Snapping outward to the step: values from −1.2 to 9 give a span of 10.2 and a step of 2.5,
    // so the axis runs from −2.5 to 10.
    const double gainTop = std::ceil (gainHigh / gainStep) * gainStep;

    std::vector<Panel> panels;
    for (int i = 0; i < 3; ++i)
        panels.push_back ({ { left, top + i * (panelHeight + panelGap), plotColumns, panelHeight }, -amplitude, amplitude });
    // The third panel swaps the amplitude range for the gain range.
    panels[2].low = gainBottom;
    panels[2].high = gainTop;

    drawPanelFrame (g, panels[0], amplitudeStep, {}, "Input", "amplitude, all channels (min/max per pixel)");
    drawPanelFrame (g, panels[1], amplitudeStep, {}, "Output", "same scale; the blue line is the input's outline");
    drawPanelFrame (g, panels[2], gainStep, " dB", "Boost from the shaping",
                    utf8 ("per sample, trims divided out; gaps where the input is below \xe2\x88\x92"
                          "80 dBFS"));
    // A sample rate of zero or less passes 0 seconds, and drawTimeGrid then draws no time axis.
    drawTimeGrid (g, panels, sampleRate > 0.0 ? static_cast<double> (totalSamples) / sampleRate : 0.0);

    drawWave (g, panels[0], columns, false);
    drawWave (g, panels[1], columns, true);
    drawInputOutline (g, panels[1], columns);
    drawBoost (g, panels[2], columns);

    if (const auto largest = analysis.largestBoostDb(); largest && totalSamples > 0)
    {
        const auto& area = panels[2].area;
        const float x = static_cast<float> (area.getX()) + static_cast<float> (static_cast<double> (analysis.largestBoostSample()) /
                                                                               static_cast<double> (totalSamples) * area.getWidth());
        const float y = panels[2].yOf (*largest);
        g.setColour (textColour);
        g.fillEllipse (x - 4.0f, y - 4.0f, 8.0f, 8.0f);
        g.setFont (plotFont (15.0f, true));
        // The label goes right of the dot when 190 pixels fit inside the panel, otherwise it goes
        // to its left, right-justified.
        const bool roomOnRight = x + 190.0f < static_cast<float> (area.getRight());
        g.drawText ("largest " + juce::String (*largest >= 0.0f ? "+" : "") + juce::String (*largest, 1) + " dB",
                    juce::roundToInt (roomOnRight ? x + 8.0f : x - 188.0f), juce::roundToInt (y) - 2, 180, 18,
                    roomOnRight ? juce::Justification::centredLeft : juce::Justification::centredRight);
    }

    // Borders are drawn last, one pixel outside each area, so no waveform paints over them.
    g.setColour (axisLine);
    for (const auto& panel : panels)
        g.drawRect (panel.area.expanded (1), 1);

    return image;
}
} // namespace corvane::render
