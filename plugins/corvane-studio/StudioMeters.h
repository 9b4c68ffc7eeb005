#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::studio::ui
{
// The input and output peak meters side by side, each with the highest recent peak
// held above it for a moment, as a line and as a figure.
class PeakMeters : public juce::Component
{
public:
    static constexpr float floorDb = -60.0f, topDb = 6.0f;

    PeakMeters();

    // The loudest peaks (linear) since the last call, `seconds` ago; whether
    // anything shown changed.
    bool update (float inputPeak, float outputPeak, double seconds) noexcept;

    void paint (juce::Graphics&) override;

    // What a meter shows, in dBFS.
    struct Meter
    {
        float levelDb = floorDb, holdDb = floorDb;
        double holdLeft = 0.0;

        bool update (float peakDb, double seconds) noexcept;
    };
    const Meter& input() const noexcept { return in; }
    const Meter& output() const noexcept { return out; }

private:
    void drawMeter (juce::Graphics&, const Meter&, juce::Rectangle<float> area, const char* name);
    float proportion (float db) const noexcept;

    Meter in, out;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PeakMeters)
};
} // namespace corvane::studio::ui
