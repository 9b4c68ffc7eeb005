/*
 * Turns the loudest input and output peaks that the editor pulls each frame into two decibel
 * meters that fall back steadily, and paints them. update converts the linear peaks to dB, with
 * silence as floorDb, and steps each Meter by the seconds since the last call, saying whether a
 * repaint is needed. paint splits the width into the two meters, and drawMeter places the held
 * figure, the name, the bar, the held line and the 0 dB line by proportion over floorDb to topDb.
 */
#include "StudioMeters.h"

#include "StudioControls.h"

#include <cmath>

namespace corvane::studio::ui
{
namespace
{
// At 24 dB a second, a bar at 0 dB falls to the -60 dB floor in 2.5 s.
constexpr float fallDbPerSecond = 24.0f;
constexpr double holdSeconds = 1.5;
} // namespace

PeakMeters::PeakMeters() { setOpaque (true); }

// The bar jumps up to a peak and falls back steadily; the hold stays put for a
// moment, then falls the same way, never below the bar.
bool PeakMeters::Meter::update (float peakDb, double seconds) noexcept
{
    // The copy lets the return compare old and new, so the editor repaints only when something
    // shown moved.
    const Meter before = *this;
    const float fall = static_cast<float> (seconds) * fallDbPerSecond;
    // For example, a bar at -10 dB after 0.033 s can fall about 0.8 dB: a peak of -20 leaves it at
    // -10.8, and a peak of -5 lifts it to -5 at once.
    levelDb = juce::jmax (juce::jmax (peakDb, floorDb), levelDb - fall);

    // With >=, a peak equal to the held one restarts the hold time.
    if (levelDb >= holdDb)
    {
        holdDb = levelDb;
        holdLeft = holdSeconds;
    }
    else if ((holdLeft -= seconds) <= 0.0)
    {
        // The held line falls at the bar's rate once its time is up, and jmax keeps it from
        // passing below the bar.
        holdDb = juce::jmax (levelDb, holdDb - fall);
    }

    return levelDb != before.levelDb || holdDb != before.holdDb;
}

bool PeakMeters::update (float inputPeak, float outputPeak, double seconds) noexcept
{
    // Zero would give log10 of 0, so silence maps to the floor; a peak of 0.5 gives about -6.02
    // dB.
    const auto decibels = [] (float linear) { return linear > 0.0f ? 20.0f * std::log10 (linear) : floorDb; };
    const bool inChanged = in.update (decibels (inputPeak), seconds);
    const bool outChanged = out.update (decibels (outputPeak), seconds);
    return inChanged || outChanged;
}

// Maps floorDb to 0 and topDb to 1, clamping outside values; 0 dB lands at 60/66, about 0.91 of
// the height.
float PeakMeters::proportion (float db) const noexcept { return (juce::jlimit (floorDb, topDb, db) - floorDb) / (topDb - floorDb); }

void PeakMeters::paint (juce::Graphics& g)
{
    g.fillAll (palette::background);
    auto area = getLocalBounds().toFloat();
    // Half the gap goes to each outer edge and one whole gap between the two meters.
    const float gap = area.getWidth() * 0.12f;
    area.reduce (gap * 0.5f, 0.0f);
    const float width = (area.getWidth() - gap) * 0.5f;
    drawMeter (g, in, area.removeFromLeft (width), "In");
    drawMeter (g, out, area.removeFromRight (width), "Out");
}

void PeakMeters::drawMeter (juce::Graphics& g, const Meter& meter, juce::Rectangle<float> area, const char* name)
{
    const float textHeight = juce::jlimit (8.0f, 22.0f, area.getWidth() * 0.4f);
    g.setFont (font (textHeight));

    // The held peak above, the name below, the bar between.
    const auto figure = area.removeFromTop (textHeight * 1.4f);
    const auto caption = area.removeFromBottom (textHeight * 1.4f);
    // A held peak above 0 dBFS turns both the figure and the held line to the overload colour.
    const bool over = meter.holdDb > 0.0f;
    g.setColour (over ? palette::overload : palette::text);
    g.drawFittedText (meter.holdDb <= floorDb ? juce::String ("-inf") : juce::String (meter.holdDb, 1), figure.toNearestInt(),
                      juce::Justification::centred, 1, 0.6f);
    g.setColour (palette::dimText);
    g.drawFittedText (name, caption.toNearestInt(), juce::Justification::centred, 1, 0.6f);

    g.setColour (palette::panel);
    g.fillRect (area);

    // The bar is split at the 0 dB line: accent below it, overload for any part above.
    const float zeroY = area.getBottom() - proportion (0.0f) * area.getHeight();
    const float levelY = area.getBottom() - proportion (meter.levelDb) * area.getHeight();
    if (meter.levelDb > floorDb)
    {
        g.setColour (palette::accent);
        g.fillRect (
            juce::Rectangle<float>::leftTopRightBottom (area.getX(), juce::jmax (levelY, zeroY), area.getRight(), area.getBottom()));
        if (levelY < zeroY)
        {
            g.setColour (palette::overload);
            g.fillRect (juce::Rectangle<float>::leftTopRightBottom (area.getX(), levelY, area.getRight(), zeroY));
        }
    }

    if (meter.holdDb > floorDb)
    {
        const float holdY = area.getBottom() - proportion (meter.holdDb) * area.getHeight();
        g.setColour (over ? palette::overload : palette::text);
        // At least 1.5 px thick, so the line stays visible in a short meter.
        g.fillRect (area.withY (holdY - 1.0f).withHeight (juce::jmax (1.5f, area.getHeight() / 150.0f)));
    }

    g.setColour (palette::outline);
    g.drawHorizontalLine (juce::roundToInt (zeroY), area.getX(), area.getRight());
}
} // namespace corvane::studio::ui
