/*
 * Builds an editor with three rotary knobs and two editable text labels over a stretched skin
 * image. Each knob is bound to its parameter by a slider attachment. The labels have no
 * attachment. When edited, a label writes its text into the parameter through the parameter's
 * Value, then rereads the raw value and shows it with two decimals and the unit. A label's text is
 * set only at construction and after each of its own edits.
 */
#include "PluginEditor.h"

#include "EditorLayout.h"
#include "Parameters.h"

#include <BinaryData.h>

namespace
{
// The trims' boxes show the live value with two decimals, e.g. "-24.00 dB".
juce::String decibelText (juce::AudioProcessorValueTreeState& state, corvane::ParameterIndex index)
{
    const auto& info = corvane::parameterInfo (index);
    // Reads the atomic raw value and formats it with exactly two decimals, then a space and the
    // unit: -24 becomes "-24.00" followed by the unit.
    return juce::String (state.getRawParameterValue (info.id)->load(), 2) + " " + info.unit;
}

void place (juce::Component& component, corvane::layout::Box box) { component.setBounds (box.x, box.y, box.width, box.height); }
} // namespace

CorvaneAudioProcessorEditor::CorvaneAudioProcessorEditor (CorvaneAudioProcessor& p) :
    AudioProcessorEditor (&p), valueTreeState (p.valueTreeState), audioProcessor (p)
{
    initializeControls();

    // Only the thumb dot shows: the skin's flat discs are the knob bodies.
    getLookAndFeel().setColour (juce::Slider::thumbColourId, juce::Colours::white);
    getLookAndFeel().setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::transparentWhite);
    getLookAndFeel().setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::transparentWhite);

    setSize (corvane::layout::windowWidth, corvane::layout::windowHeight);
}

CorvaneAudioProcessorEditor::~CorvaneAudioProcessorEditor() = default;

void CorvaneAudioProcessorEditor::initializeControls()
{
    // Pairs each slider with its parameter and with the attachment slot it fills, so one loop sets
    // up all three.
    struct Knob
    {
        juce::Slider& slider;
        corvane::ParameterIndex parameter;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>& attachment;
    };
    for (const Knob& knob :
         { Knob{ punchSlider, corvane::punchIndex, punchAttachment }, Knob{ speedSlider, corvane::speedIndex, speedAttachment },
           Knob{ releaseSlider, corvane::releaseIndex, releaseAttachment } })
    {
        const auto& info = corvane::parameterInfo (knob.parameter);
        // A vertical drag turns the knob. The editable value box sits above it and keeps the
        // slider's current box size.
        knob.slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.slider.setTextBoxStyle (juce::Slider::TextBoxAbove, false, knob.slider.getTextBoxWidth(), knob.slider.getTextBoxHeight());
        // The unit follows the number with a space between, in the knob's value box.
        knob.slider.setTextValueSuffix (juce::String (" ") + info.unit);
        addAndMakeVisible (knob.slider);
        // The attachment is created after the slider is styled and made a child; on creation it
        // sets the slider to the parameter's value.
        knob.attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (valueTreeState, info.id, knob.slider);
    }

    for (auto* box : { &inputLabel, &outputLabel })
    {
        const auto parameter = box == &inputLabel ? corvane::inputIndex : corvane::outputIndex;
        // A single click starts editing, and losing focus keeps the typed text instead of
        // discarding it.
        box->setEditable (true, false, false);
        // No notification is sent, so showing the starting value doesn't run onTextChange and
        // write it back.
        box->setText (decibelText (audioProcessor.valueTreeState, parameter), juce::dontSendNotification);
        // The parameter reads the typed text's leading number (none reads as 0)
        // and limits it to its range; the box then shows what it took.
        box->onTextChange = [this, box, parameter]
        {
            // On a trim running from -24 to 24, typing "30" stores 24, and the box then shows
            // "24.00" with the unit.
            audioProcessor.valueTreeState.getParameterAsValue (corvane::parameterInfo (parameter).id)
                .setValue (box->getTextValue().getValue());
            // Without dontSendNotification, resetting the text would call onTextChange again and
            // repeat the write.
            box->setText (decibelText (audioProcessor.valueTreeState, parameter), juce::dontSendNotification);
        };
        box->setJustificationType (juce::Justification::horizontallyCentred);
        box->setColour (juce::Label::textColourId, juce::Colours::white);
        box->setColour (juce::Label::outlineColourId, juce::Colours::white);
        addAndMakeVisible (*box);
    }
}

void CorvaneAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The image cache decodes the skin once and hands back the same image afterwards.
    const auto skin = juce::ImageCache::getFromMemory (BinaryData::CorvaneSkin_png, BinaryData::CorvaneSkin_pngSize);
    // If the embedded PNG fails to decode, nothing is drawn behind the controls.
    if (skin.isValid())
        g.drawImage (skin, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

void CorvaneAudioProcessorEditor::resized()
{
    using namespace corvane::layout;
    // The window never changes size, so each control takes its fixed place from the layout
    // constants.
    place (punchSlider, punchKnob.bounds);
    place (speedSlider, speedKnob.bounds);
    place (releaseSlider, releaseKnob.bounds);
    place (inputLabel, inputBox);
    place (outputLabel, outputBox);
}
