#pragma once

#include "StudioMeterFeed.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace corvane::studio::ui
{
// The last few seconds of the signal, scrolling right to left: the input's and the
// output's peak levels as areas, the attack and sustain gains as lines over them
// (around a 0 dB line across the middle). It keeps its own fixed ring of slices,
// filled on the message thread, and reuses its paths from paint to paint.
class LevelView : public juce::Component
{
public:
    static constexpr int historySlices = 1000; // 4 s of 4 ms slices
    // The levels' scale in dBFS, and the gains' either side of 0 dB.
    static constexpr float floorDb = -60.0f, topDb = 6.0f, gainRangeDb = 24.0f;

    LevelView();

    // The newest slice, at the right.
    void add (const MeterSlice& slice) noexcept;

    void paint (juce::Graphics&) override;

private:
    const MeterSlice& sliceAt (int age) const noexcept; // 0: the oldest kept

    float levelY (float peak) const noexcept;
    float gainY (float gainDb) const noexcept;
    void drawGrid (juce::Graphics&);
    void drawLegend (juce::Graphics&);
    void buildTraces();

    std::array<MeterSlice, historySlices> history{};
    int next = 0; // where the next slice goes: the oldest kept
    juce::Path inputArea, outputArea, outputEdge, attackLine, sustainLine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelView)
};
} // namespace corvane::studio::ui
