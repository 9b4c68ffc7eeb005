#pragma once

#include "Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The editor's two kinds of control. Both tell screen readers their parameter's
// name, value and help text, and both hand every edit to the host inside one
// begin/end gesture, so that hosts recording touch or latch automation see the
// edit as the user's.

// A rotary knob. Its drags, double-clicks and typed values already come in
// gestures through its attachment; the arrow keys step it by the parameter's
// interval, one gesture per step.
class Knob : public juce::Slider
{
public:
    // A rotary knob dragged up and down, with its value box above it.
    explicit Knob (const corvane::ParameterInfo& info);

    bool keyPressed (const juce::KeyPress& key) override;
    void lookAndFeelChanged() override;
    void enablementChanged() override;
    void focusGained (FocusChangeType cause) override;

private:
    void keepValueBoxOutOfTabOrder();
};

// A typed-in value box for one parameter, shown as "-7.46 dB". It follows the
// parameter wherever a change comes from (automation on any thread, the host's own
// controls, a restored state) within a turn of the message loop, but never while
// the user is typing in it, and showing a value never notifies the host.
class TrimBox : public juce::Label
{
public:
    TrimBox (juce::RangedAudioParameter& parameter, const corvane::ParameterInfo& info);

    // Sets the parameter to the text's leading number (none reads as 0), limited
    // and snapped by the parameter, then shows the value it took.
    void commit (const juce::String& typed);

    // The value as the box shows it.
    juce::String valueText() const;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

protected:
    void textWasEdited() override;
    void textEditorReturnKeyPressed (juce::TextEditor& textEditor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& textEditor) override;

private:
    void showValue();

    juce::RangedAudioParameter& parameter;
    const corvane::ParameterInfo& info;
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrimBox)
};
