/*
 * Draws a scrolling level history. add() writes each slice into a fixed ring, and paint() rebuilds
 * all five paths from that ring on every repaint, between the grid and the legend. Peaks are
 * placed by levelY on a dBFS scale from floorDb to topDb. Gains are placed by gainY around the
 * middle. Where the view is narrower than the history, buildTraces merges neighbouring slices into
 * one column each.
 */
#include "StudioView.h"

#include "StudioControls.h"

#include <cmath>

namespace corvane::studio::ui
{
namespace
{
// Silence and negative input give -1000, which levelY then clamps to floorDb.
float decibels (float linear) noexcept { return linear > 0.0f ? 20.0f * std::log10 (linear) : -1000.0f; }

// Of two gains, the one furthest from 0 dB, as the slices themselves keep them.
float furthest (float a, float b) noexcept { return std::abs (b) > std::abs (a) ? b : a; }
} // namespace

LevelView::LevelView()
{
    // Safe to declare because paint fills every pixel with the background first.
    setOpaque (true);
    // Room for every column's point from the first paint on.
    for (auto* path : { &inputArea, &outputArea, &outputEdge, &attackLine, &sustainLine })
        path->preallocateSpace (3 * (historySlices + 4));
}

void LevelView::add (const MeterSlice& slice) noexcept
{
    // The slot written is the oldest one, so once next moves past it, sliceAt(historySlices - 1)
    // is this newest slice.
    history[static_cast<size_t> (next)] = slice;
    next = (next + 1) % historySlices;
}

const MeterSlice& LevelView::sliceAt (int age) const noexcept { return history[static_cast<size_t> ((next + age) % historySlices)]; }

float LevelView::levelY (float peak) const noexcept
{
    // With height 660, 0 dB gives 660 * 6 / 66 = 60; anything at or below floorDb lands on the
    // bottom edge.
    const float db = juce::jlimit (floorDb, topDb, decibels (peak));
    return static_cast<float> (getHeight()) * (topDb - db) / (topDb - floorDb);
}

float LevelView::gainY (float gainDb) const noexcept
{
    const float half = 0.5f * static_cast<float> (getHeight());
    // The scale stops at 90% of the half height. With height 200, +12 dB gives 100 - 90 * 0.5 =
    // 55, and +24 dB or more gives 10.
    return half - 0.9f * half * juce::jlimit (-gainRangeDb, gainRangeDb, gainDb) / gainRangeDb;
}

void LevelView::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    g.fillAll (palette::background);
    drawGrid (g);
    buildTraces();

    // A line is one pixel until the view is taller than 200 pixels, then thickens with the height.
    const float line = juce::jmax (1.0f, area.getHeight() / 200.0f);
    g.setColour (palette::input.withAlpha (0.55f));
    g.fillPath (inputArea);
    g.setColour (palette::accent.withAlpha (0.35f));
    g.fillPath (outputArea);
    g.setColour (palette::accent);
    g.strokePath (outputEdge, juce::PathStrokeType (line));
    g.setColour (palette::attack);
    g.strokePath (attackLine, juce::PathStrokeType (line * 1.2f));
    g.setColour (palette::sustain);
    g.strokePath (sustainLine, juce::PathStrokeType (line * 1.2f));

    drawLegend (g);
    g.setColour (palette::outline);
    g.drawRect (area, 1.0f);
}

// One point a column where the history is wider than the view (the loudest peak
// and the gain furthest from 0 dB of the slices under it), else one a slice.
void LevelView::buildTraces()
{
    const float width = static_cast<float> (getWidth()), bottom = static_cast<float> (getHeight());
    // At least one column, so a zero-width view still yields one point.
    const int columns = juce::jlimit (1, historySlices, getWidth());

    for (auto* path : { &inputArea, &outputArea, &outputEdge, &attackLine, &sustainLine })
        path->clear();

    inputArea.startNewSubPath (0.0f, bottom);
    outputArea.startNewSubPath (0.0f, bottom);

    for (int c = 0; c < columns; ++c)
    {
        MeterSlice column;
        // Integer division hands out the slices with none skipped or repeated. With 400 columns,
        // column 0 takes ages 0 and 1, and column 1 takes ages 2 to 4.
        for (int age = c * historySlices / columns; age < (c + 1) * historySlices / columns; ++age)
        {
            const auto& slice = sliceAt (age);
            column.inputPeak = juce::jmax (column.inputPeak, slice.inputPeak);
            column.outputPeak = juce::jmax (column.outputPeak, slice.outputPeak);
            column.attackDb = furthest (column.attackDb, slice.attackDb);
            column.sustainDb = furthest (column.sustainDb, slice.sustainDb);
        }

        // Each point sits at its column's centre, so the oldest column is at the left.
        const float x = width * (static_cast<float> (c) + 0.5f) / static_cast<float> (columns);
        inputArea.lineTo (x, levelY (column.inputPeak));
        outputArea.lineTo (x, levelY (column.outputPeak));

        // The lines get a sub-path of their own at the first point, whereas the areas already run
        // from the bottom-left corner.
        if (c == 0)
        {
            outputEdge.startNewSubPath (x, levelY (column.outputPeak));
            attackLine.startNewSubPath (x, gainY (column.attackDb));
            sustainLine.startNewSubPath (x, gainY (column.sustainDb));
        }
        else
        {
            outputEdge.lineTo (x, levelY (column.outputPeak));
            attackLine.lineTo (x, gainY (column.attackDb));
            sustainLine.lineTo (x, gainY (column.sustainDb));
        }
    }

    // Dropping back to the bottom-right corner closes each area under its trace, so the fill lies
    // below the level.
    inputArea.lineTo (width, bottom);
    inputArea.closeSubPath();
    outputArea.lineTo (width, bottom);
    outputArea.closeSubPath();
}

void LevelView::drawGrid (juce::Graphics& g)
{
    const float width = static_cast<float> (getWidth());
    const float textHeight = juce::jlimit (8.0f, 20.0f, static_cast<float> (getHeight()) / 16.0f);
    g.setFont (font (textHeight));

    for (const float db : { 0.0f, -12.0f, -24.0f, -36.0f, -48.0f })
    {
        // The grid's dB marks are turned back into linear peaks, so they pass through the same
        // mapping as the traces.
        const float y = levelY (std::pow (10.0f, db / 20.0f));
        g.setColour (palette::outline.withAlpha (db == 0.0f ? 1.0f : 0.6f));
        g.drawHorizontalLine (juce::roundToInt (y), 0.0f, width);
        g.setColour (palette::dimText);
        // Each label sits at the left edge, just below its line.
        g.drawText (juce::String (juce::roundToInt (db)), juce::Rectangle<float> (4.0f, y + 1.0f, 4.0f * textHeight, textHeight),
                    juce::Justification::centredLeft, false);
    }

    // The gains' 0 dB, dashed so that it is not read as a level.
    const float centre = gainY (0.0f);
    const float dash[] = { 4.0f, 4.0f };
    g.setColour (palette::dimText.withAlpha (0.5f));
    g.drawDashedLine (juce::Line<float> (0.0f, centre, width, centre), dash, 2, 1.0f);
}

void LevelView::drawLegend (juce::Graphics& g)
{
    const float textHeight = juce::jlimit (9.0f, 22.0f, static_cast<float> (getHeight()) / 13.0f);
    g.setFont (font (textHeight));
    // Entries are laid out from the right edge leftwards, so they read In, Out, Attack, Sustain
    // from left to right.
    float right = static_cast<float> (getWidth()) - 0.5f * textHeight;

    struct Entry
    {
        const char* name;
        juce::Colour colour;
    };
    for (const auto& entry : { Entry{ "Sustain", palette::sustain }, Entry{ "Attack", palette::attack }, Entry{ "Out", palette::accent },
                               Entry{ "In", palette::input.brighter (0.4f) } })
    {
        // A rough text width of 0.6 of the height per character, plus one height for the swatch
        // and the gap.
        const float width = textHeight * 0.6f * static_cast<float> (juce::String (entry.name).length()) + textHeight;
        const auto box = juce::Rectangle<float> (right - width, 0.3f * textHeight, width, textHeight);
        g.setColour (entry.colour);
        g.fillRect (box.withWidth (0.6f * textHeight).reduced (0.0f, 0.2f * textHeight));
        g.drawText (entry.name, box.withTrimmedLeft (0.9f * textHeight), juce::Justification::centredLeft, false);
        // The next entry ends a further 0.6 of the text height to the left of this one.
        right -= width + 0.6f * textHeight;
    }
}
} // namespace corvane::studio::ui
