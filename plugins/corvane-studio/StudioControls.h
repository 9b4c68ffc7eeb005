#pragma once

#include "StudioParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// Corvane Studio's controls, drawn as vectors at any size. Each tells screen
// readers its parameter's name, value text and help text, and hands every edit to
// the host inside one begin/end gesture.
namespace corvane::studio::ui
{
// The window's colours, shared by the controls, the view and the meters.
namespace palette
{
inline const juce::Colour background{ 0xff15171c };
inline const juce::Colour panel{ 0xff1f232b };
inline const juce::Colour outline{ 0xff353b47 };
inline const juce::Colour text{ 0xffd9dde5 };
inline const juce::Colour dimText{ 0xff8a93a3 };
inline const juce::Colour accent{ 0xff4fc3f7 };   // the output, and what is switched on
inline const juce::Colour input{ 0xff6b7383 };    // the input
inline const juce::Colour attack{ 0xffffa94d };   // the attack gain
inline const juce::Colour sustain{ 0xffb48cf2 };  // the sustain gain
inline const juce::Colour overload{ 0xffff5c5c }; // above 0 dBFS
} // namespace palette

// A font of the given height in pixels, by either framework's constructors.
juce::Font font (float height, bool bold = false);

// The knobs' and value boxes' drawing, and fonts that follow the controls' sizes.
class Look : public juce::LookAndFeel_V4
{
public:
    Look();

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float position, float startAngle, float endAngle,
                           juce::Slider&) override;
    juce::Font getLabelFont (juce::Label&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    // Where a knob of these bounds shows its value text: its lowest part.
    static juce::Rectangle<int> valueTextArea (juce::Rectangle<int> knobBounds);
};

// A knob's value text: a click opens it for typing. Return (or a click elsewhere)
// commits what was typed and Escape cancels; either way it then shows the value the
// parameter has.
class ValueText : public juce::Label
{
public:
    ValueText();

    std::function<void (const juce::String&)> onCommit;
    std::function<void()> onCancel;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

protected:
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
};

// A rotary knob with its value text below. Drags and double-clicks (to the default)
// come in gestures through its attachment; the arrow keys step it by the
// parameter's interval and a typed value sets it, each as one gesture. Typed names
// ("Off") are taken. The value text follows changes from elsewhere at once, but
// not while it is being typed in.
class Knob : public juce::Slider
{
public:
    Knob (juce::RangedAudioParameter& parameter, ParameterIndex index);

    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void resized() override;
    void valueChanged() override;

    // Sets the parameter to a typed value, limited and snapped by it; text that is
    // neither a name nor a number changes nothing.
    void commit (const juce::String& typed);

private:
    void showValue();

    juce::RangedAudioParameter& parameter;
    const ParameterInfo& info;
    const ValueLabels labels;
    ValueText text;
    // After the text, which it shows its first value in.
    juce::SliderParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

// A switch of a few named positions ("Linked", "Left/Right", "Mid/Side"), drawn as
// a column of segments. A click on a segment, an arrow key (one position) or
// Space/Return (the next, round again) moves it, each as one gesture. Down and right
// go down the column, up and left back up it.
class Switch : public juce::Component, public juce::SettableTooltipClient
{
public:
    Switch (juce::RangedAudioParameter& parameter, ParameterIndex index);

    int position() const noexcept;
    int numPositions() const noexcept { return static_cast<int> (labels.count); }
    juce::String positionText (int position) const;
    // Moves to the position as one gesture; none when it is already there.
    void select (int position);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    const ParameterIndex index;
    const ParameterInfo& info;
    const ValueLabels labels;

private:
    juce::Rectangle<float> segment (int position) const;
    void showValue (float value);

    int shown = 0;
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Switch)
};
} // namespace corvane::studio::ui
