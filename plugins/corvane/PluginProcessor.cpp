/*
 * Wraps the signal path as a host plug-in whose parameters are built from the shared parameter
 * table. Values reach the path only through post(), by two routes. parameterChanged reposts every
 * current raw value. setFromAudioThread writes through rangedParameters and posts just one value.
 * While rangedParameters is catching up, parameterChanged stays quiet, so the container
 * notifications that catching up causes are not posted again. prepareToPlay prepares the path and
 * then posts every value. Only matching mono or stereo input and output layouts are accepted.
 */
#include "PluginProcessor.h"

#include "CorvaneIdentity.h"
#include "Parameters.h"
#include "PluginEditor.h"
#include "StateFormat.h"

// Both buses start stereo and enabled; isBusesLayoutSupported also admits a mono pair.
CorvaneAudioProcessor::CorvaneAudioProcessor() :
    AudioProcessor (BusesProperties()
                        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                        .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
    valueTreeState (*this, nullptr, corvane::state::corvaneFormat.rootType, createParameterLayout()), rangedParameters (*this)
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
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    // The table's order sets the parameters' order for the host. updateParameters uses a
    // parameter's place in this table as its index. Each parameter carries version hint 1.
    for (const auto& info : corvane::parameterTable)
        parameters.push_back (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID{ info.id, 1 }, info.name,
            juce::NormalisableRange<float> (info.minimum, info.maximum, info.interval, info.skew), info.defaultValue));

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

// The single program has no name, as an AAX host expects; VST3 and LV2 hosts list
// programs by name and show an empty one as a fault, so there it is called "Default".
const juce::String CorvaneAudioProcessor::getProgramName (int)
{
    return wrapperType == wrapperType_VST3 || wrapperType == wrapperType_LV2 ? juce::String (corvane::programName) : juce::String();
}

void CorvaneAudioProcessor::changeProgramName (int, const juce::String&) {}

bool CorvaneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    // Stereo in with stereo out passes, and so does mono with mono; a surround output, or stereo
    // in with mono out, is refused.
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

void CorvaneAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // The path is prepared first, so the values posted next land in a path already set up for this
    // rate and block size.
    signalPath.prepare (sampleRate, maximumExpectedSamplesPerBlock);
    updateParameters();
}

void CorvaneAudioProcessor::updateParameters()
{
    // A parameter's index is its entry's offset in the table: the third entry posts as index 2.
    // This holds only because the table is one contiguous array starting at data().
    for (const auto& info : corvane::parameterTable)
        signalPath.post (static_cast<corvane::ParameterIndex> (&info - corvane::parameterTable.data()),
                         valueTreeState.getRawParameterValue (info.id)->load());
}

void CorvaneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Channel counts are clamped to both the bus and the buffer. numIn never exceeds numOut, so
    // inputs beyond the output count are not passed to process().
    const int numOut = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    const int numIn = juce::jmin (getTotalNumInputChannels(), numOut);
    signalPath.process (buffer.getArrayOfWritePointers(), numIn, numOut, buffer.getNumSamples());
}

void CorvaneAudioProcessor::parameterChanged (const juce::String&, float)
{
    // During catch-up the path already holds these values or newer ones from the audio thread, so
    // reposting the container's older view is skipped.
    if (!rangedParameters.isCatchingUp())
        updateParameters();
}

void CorvaneAudioProcessor::setFromAudioThread (corvane::ParameterIndex index, float normalisedValue) noexcept
{
    // The path gets whatever rangedParameters returns for the normalised value. Nothing on this
    // route notifies the value tree state's listeners.
    signalPath.post (index, rangedParameters.setFromAudioThread (index, normalisedValue));
}

// The notifications this triggers come back through parameterChanged, where the catching-up check
// keeps them from being posted again.
void CorvaneAudioProcessor::catchUpWithAudioThread() { rangedParameters.catchUp(); }

// The wrappers call this factory; each call returns a new, independent processor that the caller
// owns.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new CorvaneAudioProcessor(); }
