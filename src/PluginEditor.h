/*
 * Declares the editor window, which keeps a reference to the processor that creates it; JUCE
 * requires the processor to outlive its editor.
 */
#pragma once

#include "PluginProcessor.h"

// The plug-in window: fixed 800 × 400.
class CorvaneAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit CorvaneAudioProcessorEditor (CorvaneAudioProcessor& p);
    ~CorvaneAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    CorvaneAudioProcessor& audioProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneAudioProcessorEditor)
};
