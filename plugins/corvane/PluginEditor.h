#pragma once

#include "EditorControls.h"
#include "PluginProcessor.h"

// The plug-in window: a fixed 800 × 400 skin with three knobs (punch, speed,
// release) and two typed-in decibel boxes (input, output trims).
class CorvaneAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit CorvaneAudioProcessorEditor (CorvaneAudioProcessor& p);
    ~CorvaneAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void initializeControls();

    Knob punchSlider{ corvane::parameterInfo (corvane::punchIndex) };
    Knob speedSlider{ corvane::parameterInfo (corvane::speedIndex) };
    Knob releaseSlider{ corvane::parameterInfo (corvane::releaseIndex) };
    TrimBox inputLabel;
    TrimBox outputLabel;

    // Declared after the sliders so they are destroyed first and never outlive them.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> punchAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> speedAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> releaseAttachment;

    juce::AudioProcessorValueTreeState& valueTreeState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneAudioProcessorEditor)
};
