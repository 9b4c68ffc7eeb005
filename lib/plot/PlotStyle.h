#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The look every plot the tools draw shares: colours, type, panels with value
// grids, a shared horizontal axis, a legend and a title.
namespace corvane::plot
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
const juce::Colour fourthColour (0xff3d8f57);

// Value labels sit right-aligned in this width, ending 10 pixels left of a panel.
constexpr int valueLabelWidth = 86;

juce::String utf8 (const char* text);

// DejaVu Sans (Debian's fonts-dejavu-core), read from its files so that a plot
// comes out the same whatever other fonts a machine has; the framework's default
// sans-serif where the files are missing.
juce::Font plotFont (float height, bool bold = false);

// A text a plot asks for: its words, their box and placement, size, weight and
// colour. Every text goes through drawLabel, so that a LabelRecorder sees them all:
// tests compare these with the committed plots' apart from the glyphs themselves,
// which each framework version rasterises in its own way.
struct Label
{
    juce::String text;
    juce::Rectangle<int> area;
    juce::Justification justification;
    float height;
    bool bold;
    juce::Colour colour;

    // One line: "x,y,w,h justification height bold|plain RRGGBB text".
    juce::String describe() const;
};

void drawLabel (juce::Graphics& g, const Label& label);

// While one exists, every label drawn on its thread is added to it as well.
class LabelRecorder
{
public:
    LabelRecorder();
    ~LabelRecorder();
    LabelRecorder (const LabelRecorder&) = delete;
    LabelRecorder& operator= (const LabelRecorder&) = delete;

    juce::StringArray lines() const;
    const std::vector<Label>& labels() const { return recorded; }
    void add (const Label& label) { recorded.push_back (label); }

private:
    std::vector<Label> recorded;
    LabelRecorder* previous;
};

// The smallest step from 1-2-2.5-5 series that gives at most maxTicks intervals.
double niceStep (double span, int maxTicks);

// A tick value with as many decimals as the step needs, and a true minus sign.
juce::String numberText (double value, double step);

// A data area and the value range its height spans.
struct Panel
{
    juce::Rectangle<int> area;
    double low, high;

    float yOf (double value) const
    {
        const double t = (value - low) / (high - low);
        return static_cast<float> (area.getBottom()) - static_cast<float> (t * area.getHeight());
    }
};

// The horizontal axis several panels share.
struct Axis
{
    double low, high, step;

    float xOf (const juce::Rectangle<int>& area, double value) const
    {
        return static_cast<float> (area.getX()) + static_cast<float> ((value - low) / (high - low) * area.getWidth());
    }
};

// Fills the panel, draws its value grid (ticks every step, labelled on the left
// with the unit) and writes the caption over its left half and the note over
// the right.
void drawPanelFrame (juce::Graphics& g, const Panel& panel, double step, const juce::String& unit, const juce::String& caption,
                     const juce::String& note);

// Vertical grid lines through every panel at each step of the axis, with the
// tick values and the axis label under each panel in labelledPanels.
void drawSharedAxis (juce::Graphics& g, const std::vector<Panel>& panels, const std::vector<Panel>& labelledPanels, const Axis& axis,
                     const juce::String& label);

// The one-pixel frame around each panel, drawn last over the data.
void drawPanelBorders (juce::Graphics& g, const std::vector<Panel>& panels);

struct LegendEntry
{
    juce::Colour colour;
    juce::String label;
    int width; // from this swatch to the next; the label gets at least 200 pixels
};

// Swatches in a row starting at (x, y).
void drawLegend (juce::Graphics& g, int x, int y, const std::vector<LegendEntry>& entries);

// The title at the top left in at most titleWidth pixels, the subtitle under it.
void drawTitle (juce::Graphics& g, int x, int titleWidth, int subtitleWidth, const juce::String& title, const juce::String& subtitle);
} // namespace corvane::plot
