#pragma once

#include "EnvelopeShaper.h"
#include "EnvelopeShaper2.h"
#include "Parameters.h"
#include "RampHandover.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The transient designer: a fast and a slow envelope of the mono detector, their
// positive difference turned into a per-sample gain of at least 1.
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

    // setStateInformation, telling whether the block was taken (a refused block
    // changes nothing). For tools that must report a damaged state.
    bool restoreState (const void* data, int sizeInBytes);
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // Read-only views of the audio thread's state, for diagnostics and tests;
    // read them only from the thread that processes.
    const EnvelopeShaper& getFastEnvelope() const noexcept { return fastEnvelope; }
    const EnvelopeShaper2& getSlowEnvelope() const noexcept { return slowEnvelope; }
    const juce::SmoothedValue<float>& getSmoothedPunch() const noexcept { return smoothedPunch; }
    const juce::SmoothedValue<float>& getSmoothedSpeed() const noexcept { return smoothedSpeed; }
    const juce::SmoothedValue<float>& getSmoothedRelease() const noexcept { return smoothedRelease; }
    const juce::SmoothedValue<float>& getSmoothedInput() const noexcept { return smoothedInput; }
    const juce::SmoothedValue<float>& getSmoothedOutput() const noexcept { return smoothedOutput; }

    juce::AudioProcessorValueTreeState valueTreeState;

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void collectRampTargets() noexcept;

    static constexpr float defaultOf (corvane::ParameterIndex index) { return corvane::parameterInfo (index).defaultValue; }

    float sampleRate = 44100.0f;
    juce::SmoothedValue<float> smoothedPunch{ defaultOf (corvane::punchIndex) };
    juce::SmoothedValue<float> smoothedSpeed{ defaultOf (corvane::speedIndex) };
    juce::SmoothedValue<float> smoothedRelease{ defaultOf (corvane::releaseIndex) };
    juce::SmoothedValue<float> smoothedInput{ defaultOf (corvane::inputIndex) };
    juce::SmoothedValue<float> smoothedOutput{ defaultOf (corvane::outputIndex) };
    EnvelopeShaper fastEnvelope;
    EnvelopeShaper2 slowEnvelope;
    // The shaping step forms (2^d·x − x)·2 + x in registers, so no separate wet
    // and dry copies are kept; the result is the same to the bit.
    juce::AudioBuffer<float> detectorBuffer;

    // Targets on their way from parameter changes to the ramps, in parameter order.
    ramps::TargetMailbox punchTarget{ defaultOf (corvane::punchIndex) };
    ramps::TargetMailbox speedTarget{ defaultOf (corvane::speedIndex) };
    ramps::TargetMailbox releaseTarget{ defaultOf (corvane::releaseIndex) };
    ramps::TargetMailbox inputTarget{ defaultOf (corvane::inputIndex) };
    ramps::TargetMailbox outputTarget{ defaultOf (corvane::outputIndex) };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneAudioProcessor)
};
