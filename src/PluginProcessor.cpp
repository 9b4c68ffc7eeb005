/*
 * Wraps the transient designer as a plug-in with five float parameters held in a value tree state.
 * The constructor builds the parameters, then registers the processor as a listener for each one.
 * The destructor unregisters all five first. Every change a listener hears calls updateParameters.
 * Both buses start stereo, and only matching mono or stereo layouts are accepted. One unnamed
 * program is reported.
 */
#include "PluginProcessor.h"

#include "CorvaneIdentity.h"
#include "Parameters.h"
#include "PluginEditor.h"

CorvaneAudioProcessor::CorvaneAudioProcessor() :
    AudioProcessor (BusesProperties()
                        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                        .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
    valueTreeState (*this, nullptr, "PARAMETERS", createParameterLayout())
{
    // Listening starts only once every member exists.
    valueTreeState.addParameterListener (punchID, this);
    valueTreeState.addParameterListener (speedID, this);
    valueTreeState.addParameterListener (releaseID, this);
    valueTreeState.addParameterListener (inputID, this);
    valueTreeState.addParameterListener (outputID, this);
}

CorvaneAudioProcessor::~CorvaneAudioProcessor()
{
    // Before any member goes, so no change can reach a half-destroyed processor.
    valueTreeState.removeParameterListener (punchID, this);
    valueTreeState.removeParameterListener (speedID, this);
    valueTreeState.removeParameterListener (releaseID, this);
    valueTreeState.removeParameterListener (inputID, this);
    valueTreeState.removeParameterListener (outputID, this);
}

juce::AudioProcessorValueTreeState::ParameterLayout CorvaneAudioProcessor::createParameterLayout()
{
    // Each parameter is linear (skew 1) with version hint 1, and the interval sets its snapping
    // step: release snaps to whole steps between 5 and 300, so 12.4 becomes 12.
    auto makeFloat = [] (const juce::String& id, const juce::String& name, float minimum, float maximum, float interval,
                         float defaultValue) -> std::unique_ptr<juce::RangedAudioParameter>
    {
        return std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID{ id, 1 }, name, juce::NormalisableRange<float> (minimum, maximum, interval, 1.0f), defaultValue);
    };

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    // Push order is the parameters' order for the host. Punch, speed and release default to their
    // minimum; the two ±24 trims default to 0, their middle.
    parameters.push_back (makeFloat (punchID, punchName, 0.0f, 100.0f, 0.01f, 0.0f));
    parameters.push_back (makeFloat (speedID, speedName, 0.0f, 100.0f, 0.01f, 0.0f));
    parameters.push_back (makeFloat (releaseID, releaseName, 5.0f, 300.0f, 1.0f, 5.0f));
    parameters.push_back (makeFloat (inputID, inputName, -24.0f, 24.0f, 0.01f, 0.0f));
    parameters.push_back (makeFloat (outputID, outputName, -24.0f, 24.0f, 0.01f, 0.0f));
    return { parameters.begin(), parameters.end() };
}

const juce::String CorvaneAudioProcessor::getName() const { return corvane::identity::productName; }

void CorvaneAudioProcessor::releaseResources() {}

double CorvaneAudioProcessor::getTailLengthSeconds() const { return 0.0; }

bool CorvaneAudioProcessor::acceptsMidi() const { return false; }

bool CorvaneAudioProcessor::producesMidi() const { return false; }

bool CorvaneAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* CorvaneAudioProcessor::createEditor() { return new CorvaneAudioProcessorEditor (*this); }

bool CorvaneAudioProcessor::hasEditor() const { return true; }

int CorvaneAudioProcessor::getNumPrograms() { return 1; }

int CorvaneAudioProcessor::getCurrentProgram() { return 0; }

void CorvaneAudioProcessor::setCurrentProgram (int) {}

// The only program's name is empty, whatever the wrapper.
const juce::String CorvaneAudioProcessor::getProgramName (int) { return {}; }

void CorvaneAudioProcessor::changeProgramName (int, const juce::String&) {}

bool CorvaneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    // Mono with mono and stereo with stereo pass; mismatched pairs and other output sets are
    // refused.
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

// Whichever parameter changed, every value is updated; the id and new value are ignored.
void CorvaneAudioProcessor::parameterChanged (const juce::String&, float) { updateParameters(); }

// The wrappers call this factory; each call returns a new processor that the caller owns.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new CorvaneAudioProcessor(); }
