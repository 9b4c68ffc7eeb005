#include "PlotStyle.h"

#include <cmath>

namespace corvane::plot
{
namespace
{
juce::Typeface::Ptr loadTypeface (const char* fileName)
{
#if JUCE_WINDOWS
    // Not an absolute path there; the framework's default type stands in.
    juce::ignoreUnused (fileName);
    return nullptr;
#else
    juce::MemoryBlock data;

    if (!juce::File ("/usr/share/fonts/truetype/dejavu").getChildFile (fileName).loadFileAsData (data) || data.isEmpty())
        return nullptr;

    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
#endif
}
} // namespace

juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

juce::Font plotFont (float height, bool bold)
{
    static const juce::Typeface::Ptr regularFace = loadTypeface ("DejaVuSans.ttf");
    static const juce::Typeface::Ptr boldFace = loadTypeface ("DejaVuSans-Bold.ttf");
    const auto& face = bold ? boldFace : regularFace;

#if JUCE_MAJOR_VERSION >= 8
    if (face != nullptr)
        return juce::Font (juce::FontOptions (face)).withHeight (height);
    return juce::Font (juce::FontOptions (height, bold ? juce::Font::bold : juce::Font::plain));
#else
    if (face != nullptr)
        return juce::Font (face).withHeight (height);
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
#endif
}

namespace
{
thread_local LabelRecorder* activeRecorder = nullptr;
}

juce::String Label::describe() const
{
    return juce::String (area.getX()) + "," + juce::String (area.getY()) + "," + juce::String (area.getWidth()) + "," +
           juce::String (area.getHeight()) + " " + juce::String (justification.getFlags()) + " " + juce::String (height, 1) + " " +
           (bold ? "bold" : "plain") + " " + colour.toDisplayString (false) + " " + text;
}

void drawLabel (juce::Graphics& g, const Label& label)
{
    if (activeRecorder != nullptr)
        activeRecorder->add (label);

    g.setColour (label.colour);
    g.setFont (plotFont (label.height, label.bold));
    g.drawText (label.text, label.area, label.justification);
}

LabelRecorder::LabelRecorder() : previous (activeRecorder) { activeRecorder = this; }

LabelRecorder::~LabelRecorder() { activeRecorder = previous; }

juce::StringArray LabelRecorder::lines() const
{
    juce::StringArray lines;
    for (const auto& label : recorded)
        lines.add (label.describe());
    return lines;
}

double niceStep (double span, int maxTicks)
{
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
    return value < 0.0 ? utf8 ("\xe2\x88\x92") + text.substring (1) : text;
}

void drawPanelFrame (juce::Graphics& g, const Panel& panel, double step, const juce::String& unit, const juce::String& caption,
                     const juce::String& note)
{
    g.setColour (panelFill);
    g.fillRect (panel.area);

    for (double v = std::ceil (panel.low / step - 1.0e-9) * step; v <= panel.high + step * 1.0e-6; v += step)
    {
        const float y = panel.yOf (v);
        g.setColour (std::abs (v) < step * 1.0e-6 ? axisLine.withAlpha (0.5f) : gridLine);
        g.drawHorizontalLine (juce::roundToInt (y), static_cast<float> (panel.area.getX()), static_cast<float> (panel.area.getRight()));
        drawLabel (g, { numberText (std::abs (v) < step * 1.0e-6 ? 0.0 : v, step) + unit,
                        { panel.area.getX() - valueLabelWidth - 10, juce::roundToInt (y) - 9, valueLabelWidth, 18 },
                        juce::Justification::centredRight,
                        15.0f,
                        false,
                        mutedText });
    }

    drawLabel (g, { caption,
                    { panel.area.getX(), panel.area.getY() - 26, panel.area.getWidth() / 2, 22 },
                    juce::Justification::bottomLeft,
                    17.0f,
                    true,
                    textColour });
    drawLabel (g, { note,
                    { panel.area.getX() + panel.area.getWidth() / 3, panel.area.getY() - 26, panel.area.getWidth() * 2 / 3, 22 },
                    juce::Justification::bottomRight,
                    14.5f,
                    false,
                    mutedText });
}

void drawSharedAxis (juce::Graphics& g, const std::vector<Panel>& panels, const std::vector<Panel>& labelledPanels, const Axis& axis,
                     const juce::String& label)
{
    // Adding 0.0 turns a first tick of -0 into 0.
    for (double t = std::ceil (axis.low / axis.step - 1.0e-9) * axis.step + 0.0; t <= axis.high + axis.step * 1.0e-6; t += axis.step)
    {
        for (const auto& panel : panels)
        {
            g.setColour (gridLine);
            g.drawVerticalLine (juce::roundToInt (axis.xOf (panel.area, t)), static_cast<float> (panel.area.getY()),
                                static_cast<float> (panel.area.getBottom()));
        }

        for (const auto& panel : labelledPanels)
            drawLabel (g, { numberText (t, axis.step),
                            { juce::roundToInt (axis.xOf (panel.area, t)) - 40, panel.area.getBottom() + 6, 80, 18 },
                            juce::Justification::centred,
                            15.0f,
                            false,
                            mutedText });
    }

    for (const auto& panel : labelledPanels)
        drawLabel (g, { label,
                        { panel.area.getX(), panel.area.getBottom() + 28, panel.area.getWidth(), 20 },
                        juce::Justification::centred,
                        16.0f,
                        false,
                        textColour });
}

void drawPanelBorders (juce::Graphics& g, const std::vector<Panel>& panels)
{
    g.setColour (axisLine);
    for (const auto& panel : panels)
        g.drawRect (panel.area.expanded (1), 1);
}

void drawLegend (juce::Graphics& g, int x, int y, const std::vector<LegendEntry>& entries)
{
    for (const auto& entry : entries)
    {
        g.setColour (entry.colour);
        g.fillRect (x, y + 5, 22, 10);
        drawLabel (g, { entry.label,
                        { x + 28, y, std::max (200, entry.width - 28), 20 },
                        juce::Justification::centredLeft,
                        15.0f,
                        false,
                        textColour });
        x += entry.width;
    }
}

void drawTitle (juce::Graphics& g, int x, int titleWidth, int subtitleWidth, const juce::String& title, const juce::String& subtitle)
{
    drawLabel (g, { title, { x, 14, titleWidth, 28 }, juce::Justification::centredLeft, 22.0f, true, textColour });
    drawLabel (g, { subtitle, { x, 44, subtitleWidth, 22 }, juce::Justification::centredLeft, 15.5f, false, mutedText });
}
} // namespace corvane::plot
