#pragma once

#include "StudioControls.h"
#include "StudioMeters.h"
#include "StudioProcessor.h"
#include "StudioView.h"

#include <array>
#include <memory>

// Corvane Studio's window, all vectors: a title, the scrolling view of the levels
// and gains with the peak meters beside it, and the controls below in their groups
// (Shape, Detector, Stereo, Output). It can be sized from 600 × 350 to 1600 × 1000
// and lays itself out in proportion.
class StudioAudioProcessorEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int defaultWidth = 860, defaultHeight = 480;
    static constexpr int minimumWidth = 600, minimumHeight = 350;
    static constexpr int maximumWidth = 1600, maximumHeight = 1000;

    explicit StudioAudioProcessorEditor (StudioAudioProcessor& p);
    ~StudioAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // A parameter's control: a knob (a juce::Slider) or a switch.
    juce::Component& control (corvane::studio::ParameterIndex index) const noexcept { return *controls[index]; }
    const juce::Component& levelView() const noexcept { return view; }
    const corvane::studio::ui::PeakMeters& peakMeters() const noexcept { return meters; }

    // What the timer does about 30 times a second: the slices measured since into the
    // view and the meters, and those repainted where they changed.
    void pullMeters();

private:
    void timerCallback() override { pullMeters(); }

    struct Caption
    {
        juce::Rectangle<float> area;
        const char* text;
    };

    corvane::studio::ui::Look look;
    corvane::studio::MeterFeed& feed;
    std::array<std::unique_ptr<juce::Component>, corvane::studio::numParameters> controls;
    corvane::studio::ui::LevelView view;
    corvane::studio::ui::PeakMeters meters;

    // Filled once, at the feed's capacity: a frame's read allocates nothing.
    std::array<corvane::studio::MeterSlice, corvane::studio::MeterFeed::capacity> incoming{};
    double lastPull = 0.0;

    // Where paint() puts the title, the groups' panels and titles and the controls'
    // names, as resized() found them.
    juce::Rectangle<float> titleArea;
    std::array<Caption, 4> groupAreas{};
    std::array<Caption, 4> groupTitles{};
    std::array<Caption, corvane::studio::numParameters> captions{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StudioAudioProcessorEditor)
};
