/*
 * Hosts the plug-in: one float parameter per table entry, each value change forwarded to the
 * signal path, and the audio run through that path. processBlock processes each block whole when
 * no editor reads the meter feed; otherwise it works in slices of about 4 ms and pushes each
 * slice's peaks and gains into the feed. processBlockBypassed delays the input by the reported
 * latency. A 10 Hz timer on the message thread reports latency changes to the host. State is saved
 * as XML through writeBlock and restored through restorableTree, which is given the current
 * values.
 */
#include "StudioProcessor.h"

#include "ParameterText.h"
#include "RestoreRules.h"
#include "StateBlock.h"
#include "StudioEditor.h"
#include "StudioIdentity.h"

#include <array>
#include <cmath>

namespace studio = corvane::studio;

namespace
{
const juce::Identifier versionProperty{ corvane::state::versionAttribute };

// The framework's vector search for the extremes: the meters cost a fraction of a
// pass over the audio rather than a sample-by-sample one.
float peakOf (const float* const* channels, int numChannels, int start, int count) noexcept
{
    float peak = 0.0f;

    for (int c = 0; c < numChannels; ++c)
    {
        // The peak is the larger of the negated minimum and the maximum: a minimum of -0.8 and a
        // maximum of 0.5 give 0.8. With no channels the result stays 0.
        const auto range = juce::FloatVectorOperations::findMinAndMax (channels[c] + start, count);
        peak = juce::jmax (peak, -range.getStart(), range.getEnd());
    }

    return peak;
}
} // namespace

StudioAudioProcessor::StudioAudioProcessor() :
    AudioProcessor (BusesProperties()
                        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                        .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
    valueTreeState (*this, nullptr, studio::stateFormat.rootType, createParameterLayout()), rangedParameters (*this)
{
    // The version goes into the tree itself, so every saved state carries it.
    valueTreeState.state.setProperty (versionProperty, studio::stateFormat.version, nullptr);

    // Each parameter reports to parameterChanged, which forwards the change to the signal path.
    for (const auto& info : studio::parameterTable)
        valueTreeState.addParameterListener (info.id, this);

    // The signal path starts out with every parameter's current value.
    postAll();
    // The host hears of a new latency from the message thread; the audio thread
    // only ever reads it.
    startTimerHz (10);
}

StudioAudioProcessor::~StudioAudioProcessor()
{
    // Stopped first, so no latency check runs while the processor is being taken apart.
    stopTimer();

    for (const auto& info : studio::parameterTable)
        valueTreeState.removeParameterListener (info.id, this);
}

juce::AudioProcessorValueTreeState::ParameterLayout StudioAudioProcessor::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    for (const auto& info : studio::parameterTable)
    {
        // The index is the entry's offset in the table, so the layout's order is the table's
        // order.
        const auto index = static_cast<studio::ParameterIndex> (&info - studio::parameterTable.data());
        const auto labels = studio::valueLabels (index);
        const auto attributes =
            juce::AudioParameterFloatAttributes()
                .withLabel (info.unit)
                .withStringFromValueFunction ([&info, labels] (float value, int) { return corvane::valueText (info, labels, value); })
                .withValueFromStringFunction ([&info, labels] (const juce::String& text)
                                              { return corvane::valueFromText (labels, text).value_or (info.defaultValue); })
                .withAutomatable (true);
        parameters.push_back (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID{ info.id, 1 }, info.name,
            juce::NormalisableRange<float> (info.minimum, info.maximum, info.interval, info.skew), info.defaultValue, attributes));
    }

    return { parameters.begin(), parameters.end() };
}

const juce::String StudioAudioProcessor::getName() const { return studio::identity::productName; }

void StudioAudioProcessor::releaseResources() {}

double StudioAudioProcessor::getTailLengthSeconds() const { return 0.0; }

bool StudioAudioProcessor::acceptsMidi() const { return false; }

bool StudioAudioProcessor::producesMidi() const { return false; }

bool StudioAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* StudioAudioProcessor::createEditor() { return new StudioAudioProcessorEditor (*this); }

bool StudioAudioProcessor::hasEditor() const { return true; }

int StudioAudioProcessor::getNumPrograms() { return 1; }

int StudioAudioProcessor::getCurrentProgram() { return 0; }

void StudioAudioProcessor::setCurrentProgram (int) {}

// VST3 and LV2 hosts show a program without a name as a fault.
const juce::String StudioAudioProcessor::getProgramName (int) { return "Default"; }

void StudioAudioProcessor::changeProgramName (int, const juce::String&) {}

bool StudioAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    // Only mono or stereo, and the input must match the output: mono in with stereo out is
    // refused.
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

void StudioAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // Posted again before prepare, so the path starts from the parameters' current values.
    postAll();
    signalPath.prepare (sampleRate, maximumExpectedSamplesPerBlock);
    // At 48 kHz a slice is 192 samples; the minimum of 1 keeps processBlock's loop moving at any
    // rate.
    sliceSamples = juce::jmax (1, juce::roundToInt (sampleRate * studio::MeterFeed::sliceSeconds));
    // One sample longer than the limiter's latency, so a delay of exactly that latency fits in the
    // line.
    bypassDelay.setSize (2, studio::TruePeakLimiter::latencyFor (sampleRate) + 1);
    bypassDelay.clear();
    bypassWrite = 0;
    // Told to the host here; later changes reach it through the timer.
    setLatencySamples (signalPath.latencySamples());
}

void StudioAudioProcessor::postAll()
{
    for (const auto& info : studio::parameterTable)
        signalPath.post (static_cast<studio::ParameterIndex> (&info - studio::parameterTable.data()),
                         valueTreeState.getRawParameterValue (info.id)->load());
}

// In slices, each measured for the editor, while one is open: the signal path gives
// the same bits for any split of the signal. The layouts allow one or two channels.
void StudioAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // At most two channels, matching the two pointers a slice holds.
    const int numOut = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels(), 2);
    const int numIn = juce::jmin (getTotalNumInputChannels(), numOut);
    const int numSamples = buffer.getNumSamples();
    float* const* channels = buffer.getArrayOfWritePointers();

    // With no view reading, the block goes through in one call and nothing is measured.
    if (!meterFeed.hasReader())
    {
        signalPath.process (channels, numIn, numOut, numSamples);
        return;
    }

    std::array<float*, 2> slice{};

    // A 512-sample block at 48 kHz becomes slices of 192, 192 and 128.
    for (int start = 0; start < numSamples; start += sliceSamples)
    {
        const int count = juce::jmin (sliceSamples, numSamples - start);

        for (int c = 0; c < numOut; ++c)
            slice[static_cast<size_t> (c)] = channels[c] + start;

        studio::MeterSlice measured;
        // Measured before processing, which overwrites the buffer in place.
        measured.inputPeak = peakOf (channels, numIn, start, count);
        signalPath.process (slice.data(), numIn, numOut, count);
        measured.outputPeak = peakOf (channels, numOut, start, count);
        // The gains that the slice just processed left behind.
        const auto gains = signalPath.lastBlockGains();
        measured.attackDb = gains.attackDb;
        measured.sustainDb = gains.sustainDb;
        meterFeed.push (measured);
    }
}

// The input, as late as the processed signal would be: with the limiter's look-ahead
// reported, a host lines the bypassed track up by it too.
void StudioAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int numOut = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    // The inputs are also limited to the delay line's two channels.
    const int numIn = juce::jmin (getTotalNumInputChannels(), numOut, bypassDelay.getNumChannels());

    // Output channels with no input behind them are silenced.
    for (int channel = numIn; channel < numOut; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    const int size = bypassDelay.getNumSamples();
    // A latency longer than the line is clipped to size - 1.
    const int delay = juce::jlimit (0, size - 1, getLatencySamples());

    // With no delay, or no line to hold one, the input passes unchanged.
    if (delay == 0 || size < 2)
        return;

    for (int channel = 0; channel < numIn; ++channel)
    {
        float* samples = buffer.getWritePointer (channel);
        float* line = bypassDelay.getWritePointer (channel);
        int write = bypassWrite;

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            line[write] = samples[i];
            // Wraps backwards through the ring: with size 65, delay 64 and write 3, the read is 4.
            const int read = write >= delay ? write - delay : write - delay + size;
            samples[i] = line[read];
            write = write + 1 == size ? 0 : write + 1;
        }
    }

    // Every channel starts from the same write position, so the shared index moves only once,
    // after all of them.
    bypassWrite = (bypassWrite + buffer.getNumSamples()) % size;
}

void StudioAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    // While rangedParameters catches up, changes are not posted again, since setFromAudioThread
    // already posted what it returned.
    if (rangedParameters.isCatchingUp())
        return;

    // A linear search of the table for the matching ID; an unknown ID posts nothing.
    for (const auto& info : studio::parameterTable)
        if (parameterID == info.id)
            signalPath.post (static_cast<studio::ParameterIndex> (&info - studio::parameterTable.data()), newValue);
}

void StudioAudioProcessor::setFromAudioThread (studio::ParameterIndex index, float normalisedValue) noexcept
{
    // The signal path gets the value that rangedParameters returns, not the raw normalised one.
    signalPath.post (index, rangedParameters.setFromAudioThread (index, normalisedValue));
}

void StudioAudioProcessor::catchUpWithAudioThread() { rangedParameters.catchUp(); }

void StudioAudioProcessor::updateLatency()
{
    // setLatencySamples is called only when the path's latency differs from what the host was last
    // told.
    if (const int latency = signalPath.latencySamples(); latency != getLatencySamples())
        setLatencySamples (latency);
}

void StudioAudioProcessor::timerCallback() { updateLatency(); }

void StudioAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = valueTreeState.copyState();

    // If no XML can be made, nothing is written to destData.
    if (const auto xml = state.createXml())
        corvane::state::writeBlock (*xml, destData);
}

void StudioAudioProcessor::setStateInformation (const void* data, int sizeInBytes) { restoreState (data, sizeInBytes); }

bool StudioAudioProcessor::restoreState (const void* data, int sizeInBytes)
{
    std::vector<corvane::state::CurrentValue> parameters;

    for (const auto& info : studio::parameterTable)
        parameters.push_back ({ info.id, valueTreeState.getRawParameterValue (info.id)->load() });

    // The current parameter values go to restorableTree along with the saved data.
    auto tree = corvane::state::restorableTree (data, sizeInBytes, studio::stateFormat, parameters);

    // A state that cannot be restored leaves every parameter as it was.
    if (!tree.isValid())
        return false;

    // Saved again at this version, whichever it came from.
    tree.setProperty (versionProperty, studio::stateFormat.version, nullptr);
    valueTreeState.replaceState (tree);
    return true;
}
