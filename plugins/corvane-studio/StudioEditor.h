#pragma once

#include "StudioProcessor.h"

// The plug-in window (to be replaced by the vector editor).
class StudioAudioProcessorEditor : public juce::GenericAudioProcessorEditor
{
public:
    explicit StudioAudioProcessorEditor (StudioAudioProcessor& p) : GenericAudioProcessorEditor (p) {}
};
