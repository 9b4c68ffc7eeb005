#pragma once

#include "AudioThreadParameters.h"
#include "Parameters.h"
#include "SignalPath.h"

#include <juce_audio_processors/juce_audio_processors.h>


// The transient designer as a plug-in: the host's parameters, state and layouts
// around the engine's signal path.
class CorvaneAudioProcessor : public juce::AudioProcessor, private juce::AudioProcessorValueTreeState::Listener
{
public:
    CorvaneAudioProcessor();
    ~CorvaneAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void updateParameters();

    // For a wrapper that applies the host's values on its audio thread, where the
    // framework's notification would take its listeners' locks: the parameter takes
    // the value and the signal path the value the notification would have handed
    // on, with no lock, allocation or I/O. The parameter container (and so the saved
    // state) learns of it in catchUpWithAudioThread().
    void setFromAudioThread (corvane::ParameterIndex index, float normalisedValue) noexcept;
    // Notifies the container of what setFromAudioThread() set, without posting to
    // the signal path again (which already has those values, or newer ones). Call
    // off the audio thread, before saving or restoring state.
    void catchUpWithAudioThread();

    // A parameter, by its place in the parameter table.
    juce::RangedAudioParameter& parameter (corvane::ParameterIndex index) const noexcept { return rangedParameters[index]; }

    // setStateInformation, telling whether the block was taken (a refused block
    // changes nothing). For tools that must report a damaged state.
    bool restoreState (const void* data, int sizeInBytes);
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // Read-only views of the audio thread's state, for diagnostics and tests;
    // read them only from the thread that processes.
    const corvane::SignalPath& getSignalPath() const noexcept { return signalPath; }
    const EnvelopeShaper& getFastEnvelope() const noexcept { return signalPath.getFastEnvelope(); }
    const EnvelopeShaper2& getSlowEnvelope() const noexcept { return signalPath.getSlowEnvelope(); }
    const juce::SmoothedValue<float>& getSmoothedPunch() const noexcept { return signalPath.getRamp (corvane::punchIndex); }
    const juce::SmoothedValue<float>& getSmoothedSpeed() const noexcept { return signalPath.getRamp (corvane::speedIndex); }
    const juce::SmoothedValue<float>& getSmoothedRelease() const noexcept { return signalPath.getRamp (corvane::releaseIndex); }
    const juce::SmoothedValue<float>& getSmoothedInput() const noexcept { return signalPath.getRamp (corvane::inputIndex); }
    const juce::SmoothedValue<float>& getSmoothedOutput() const noexcept { return signalPath.getRamp (corvane::outputIndex); }

    juce::AudioProcessorValueTreeState valueTreeState;

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // The sound itself; the parameters reach it only through post().
    corvane::SignalPath signalPath;
    AudioThreadParameters<corvane::numParameters> rangedParameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneAudioProcessor)
};
