/*
 * Builds the plug-in window: three rotary knobs bound to their parameters by slider attachments
 * and two trim boxes that bind themselves, all placed by the shared layout over a pre-drawn skin
 * image. The constructor looks up each trim's parameter through its table entry before the body
 * runs. The body then adds the knobs with their attachments, sets the look-and-feel colours and
 * finally sets the size, which makes resized() place every control. Focus order follows each
 * parameter's index in the table, not where the control sits on screen.
 */
#include "PluginEditor.h"

#include "EditorLayout.h"
#include "Parameters.h"

#include <BinaryData.h>

namespace
{
// Layout boxes are already in window pixels, so they are copied into the bounds unscaled.
void place (juce::Component& component, corvane::layout::Box box) { component.setBounds (box.x, box.y, box.width, box.height); }

juce::RangedAudioParameter& parameterOf (CorvaneAudioProcessor& p, corvane::ParameterIndex index)
{
    // The pointer is dereferenced unchecked, so every table id must name a parameter in the value
    // tree state; createParameterLayout builds those parameters from the same table.
    return *p.valueTreeState.getParameter (corvane::parameterInfo (index).id);
}
} // namespace

CorvaneAudioProcessorEditor::CorvaneAudioProcessorEditor (CorvaneAudioProcessor& p) :
    AudioProcessorEditor (&p), inputLabel (parameterOf (p, corvane::inputIndex), corvane::parameterInfo (corvane::inputIndex)),
    outputLabel (parameterOf (p, corvane::outputIndex), corvane::parameterInfo (corvane::outputIndex)), valueTreeState (p.valueTreeState)
{
    // Controls become children before setSize, so the resized() call that setSize triggers finds
    // them and places them.
    initializeControls();

    // Only the thumb dot shows: the skin's flat discs are the knob bodies.
    getLookAndFeel().setColour (juce::Slider::thumbColourId, juce::Colours::white);
    getLookAndFeel().setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::transparentWhite);
    getLookAndFeel().setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::transparentWhite);

    // Screen readers list the five controls as one group, in the parameters' order.
    setFocusContainerType (FocusContainerType::focusContainer);
    setSize (corvane::layout::windowWidth, corvane::layout::windowHeight);
}

CorvaneAudioProcessorEditor::~CorvaneAudioProcessorEditor() = default;

void CorvaneAudioProcessorEditor::initializeControls()
{
    // Tab and screen readers go through the controls in the parameters' order, not
    // in the order of their places on the skin.
    const auto focusOrder = [] (corvane::ParameterIndex parameter) { return static_cast<int> (parameter) + 1; };

    // Pairs each knob with its parameter and with the attachment slot it fills, so one loop sets
    // up all three.
    struct Attached
    {
        Knob& knob;
        corvane::ParameterIndex parameter;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>& attachment;
    };
    for (const Attached& knob :
         { Attached{ punchSlider, corvane::punchIndex, punchAttachment }, Attached{ speedSlider, corvane::speedIndex, speedAttachment },
           Attached{ releaseSlider, corvane::releaseIndex, releaseAttachment } })
    {
        const auto& info = corvane::parameterInfo (knob.parameter);
        knob.knob.setExplicitFocusOrder (focusOrder (knob.parameter));
        addAndMakeVisible (knob.knob);
        // The attachment comes last, once the knob is a child; on creation it sets the knob to the
        // parameter's current value.
        knob.attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (valueTreeState, info.id, knob.knob);
    }

    // The trims already got their parameter and attachment in the constructor, so only their look
    // and focus order are set here.
    for (auto* box : { &inputLabel, &outputLabel })
    {
        box->setJustificationType (juce::Justification::horizontallyCentred);
        box->setColour (juce::Label::textColourId, juce::Colours::white);
        box->setColour (juce::Label::outlineColourId, juce::Colours::white);
        // The loop holds only pointers, so the parameter is picked by comparing addresses.
        box->setExplicitFocusOrder (focusOrder (box == &inputLabel ? corvane::inputIndex : corvane::outputIndex));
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
    // The window never changes size, so every control takes its fixed place from the layout
    // constants.
    place (punchSlider, punchKnob.bounds);
    place (speedSlider, speedKnob.bounds);
    place (releaseSlider, releaseKnob.bounds);
    place (inputLabel, inputBox);
    place (outputLabel, outputBox);
}
