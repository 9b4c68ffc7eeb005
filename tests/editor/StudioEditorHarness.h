#pragma once

#include "EditorHarness.h"
#include "StudioEditor.h"

namespace studio = corvane::studio;

// Corvane Studio's processor with its editor open. The ways a person meets it
// (typing, drags, clicks) are Corvane's editor harness's.
class StudioEditorHarness
{
public:
    StudioEditorHarness() : editor (dynamic_cast<StudioAudioProcessorEditor*> (processor.createEditor())) {}

    juce::Component& control (studio::ParameterIndex index) { return editor->control (index); }
    juce::Slider& knob (studio::ParameterIndex index) { return dynamic_cast<juce::Slider&> (control (index)); }
    studio::ui::Switch& switchFor (studio::ParameterIndex index) { return dynamic_cast<studio::ui::Switch&> (control (index)); }
    static juce::String knobText (juce::Slider& knob) { return EditorHarness::knobText (knob); }

    float value (studio::ParameterIndex index)
    {
        return processor.valueTreeState.getRawParameterValue (studio::parameterInfo (index).id)->load();
    }

    // As the host sets a parameter.
    void setValue (studio::ParameterIndex index, float newValue)
    {
        auto& parameter = processor.parameter (index);
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (newValue));
    }

    void openWindow()
    {
        testsupport::installTolerantXErrorHandler();
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    juce::Image snapshot (float scale = 1.0f) { return editor->createComponentSnapshot (editor->getLocalBounds(), true, scale); }

    StudioAudioProcessor processor;
    std::unique_ptr<StudioAudioProcessorEditor> editor;
};
