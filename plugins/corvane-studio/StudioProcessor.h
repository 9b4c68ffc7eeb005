#pragma once

#include "AudioThreadParameters.h"
#include "StudioMeterFeed.h"
#include "StudioParameters.h"
#include "StudioSignalPath.h"

#include <juce_audio_processors/juce_audio_processors.h>


// Corvane Studio as a plug-in: the host's parameters, state, layouts and latency
// around the engine's Studio signal path, and the figures its editor shows.
class StudioAudioProcessor : public juce::AudioProcessor, private juce::AudioProcessorValueTreeState::Listener, private juce::Timer
{
public:
    StudioAudioProcessor();
    ~StudioAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using AudioProcessor::processBlockBypassed;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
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

    // As Corvane's processor: a host value applied on the audio thread without the
    // framework's locks, and the container told of it later, off that thread.
    void setFromAudioThread (corvane::studio::ParameterIndex index, float normalisedValue) noexcept;
    void catchUpWithAudioThread();

    juce::RangedAudioParameter& parameter (corvane::studio::ParameterIndex index) const noexcept { return rangedParameters[index]; }

    // setStateInformation, telling whether the block was taken.
    bool restoreState (const void* data, int sizeInBytes);
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // The delay the host is told of, brought up to date with the settings; called on
    // the message thread (a timer does it while the plug-in runs).
    void updateLatency();

    const corvane::studio::StudioSignalPath& getSignalPath() const noexcept { return signalPath; }
    // What an editor's view and meters read: this processor's measurements, or those
    // of another instance that plays the audio (an LV2 UI's processor plays none).
    corvane::studio::MeterFeed& getMeterFeed() noexcept { return *meterSource; }
    void readMetersOf (StudioAudioProcessor& playing) noexcept { meterSource = &playing.meterFeed; }

    juce::AudioProcessorValueTreeState valueTreeState;

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void timerCallback() override;
    void postAll();

    corvane::studio::StudioSignalPath signalPath;
    corvane::studio::MeterFeed meterFeed;
    corvane::studio::MeterFeed* meterSource = &meterFeed;
    int sliceSamples = 256;
    // The bypassed signal, delayed as long as the latency the host compensates.
    juce::AudioBuffer<float> bypassDelay;
    int bypassWrite = 0;
    AudioThreadParameters<corvane::studio::numParameters> rangedParameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StudioAudioProcessor)
};
