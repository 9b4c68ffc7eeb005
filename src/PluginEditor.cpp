#include "PluginEditor.h"

#include "Parameters.h"

#include <BinaryData.h>

namespace
{
// The trims' boxes show the live value with two decimals, e.g. "-24.00 dB".
juce::String decibelText (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID)
{
    return juce::String (state.getRawParameterValue (parameterID)->load(), 2) + " dB";
}
} // namespace

CorvaneAudioProcessorEditor::CorvaneAudioProcessorEditor (CorvaneAudioProcessor& p) :
    AudioProcessorEditor (&p), valueTreeState (p.valueTreeState), audioProcessor (p)
{
    initializeControls();

    // Only the thumb dot shows: the skin's flat discs are the knob bodies.
    getLookAndFeel().setColour (juce::Slider::thumbColourId, juce::Colours::white);
    getLookAndFeel().setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::transparentWhite);
    getLookAndFeel().setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::transparentWhite);

    setSize (800, 400);
}

CorvaneAudioProcessorEditor::~CorvaneAudioProcessorEditor() = default;

void CorvaneAudioProcessorEditor::initializeControls()
{
    struct Knob
    {
        juce::Slider& slider;
        const char* suffix;
        const juce::String& parameterID;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>& attachment;
    };
    for (const Knob& knob : { Knob{ punchSlider, " %", punchID, punchAttachment }, Knob{ speedSlider, " %", speedID, speedAttachment },
                              Knob{ releaseSlider, " ms", releaseID, releaseAttachment } })
    {
        knob.slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.slider.setTextBoxStyle (juce::Slider::TextBoxAbove, false, knob.slider.getTextBoxWidth(), knob.slider.getTextBoxHeight());
        knob.slider.setTextValueSuffix (knob.suffix);
        addAndMakeVisible (knob.slider);
        knob.attachment =
            std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (valueTreeState, knob.parameterID, knob.slider);
    }

    for (auto* box : { &inputLabel, &outputLabel })
    {
        const auto& parameterID = box == &inputLabel ? inputID : outputID;
        box->setEditable (true, false, false);
        box->setText (decibelText (audioProcessor.valueTreeState, parameterID), juce::dontSendNotification);
        // The parameter reads the typed text's leading number (none reads as 0)
        // and limits it to its range; the box then shows what it took.
        box->onTextChange = [this, box, &parameterID]
        {
            audioProcessor.valueTreeState.getParameterAsValue (parameterID).setValue (box->getTextValue().getValue());
            box->setText (decibelText (audioProcessor.valueTreeState, parameterID), juce::dontSendNotification);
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
    if (skin.isValid())
        g.drawImage (skin, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

void CorvaneAudioProcessorEditor::resized()
{
    punchSlider.setBounds (460, 146, 170, 170);
    speedSlider.setBounds (373, 241, 80, 80);
    releaseSlider.setBounds (637, 241, 80, 80);
    inputLabel.setBounds (716, 166, 65, 20);
    outputLabel.setBounds (716, 195, 65, 20);
}
