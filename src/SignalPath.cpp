#include "Parameters.h"
#include "PluginProcessor.h"

#include <cfloat>

namespace
{
constexpr float slowAttackMs = 20.0f;
constexpr float fastAttackMs = 0.0f;
constexpr float rampSeconds = 0.001f;

// Where the plain arithmetic overflows for a finite input, the result saturates at
// the largest float of the input's sign; a zero input stays zero. Finite results,
// and results from non-finite input, are left exactly as computed.
inline float saturated (float result, float input) noexcept
{
    if (std::abs (result) <= FLT_MAX || !(std::abs (input) <= FLT_MAX))
        return result;

    return input == 0.0f ? 0.0f : std::copysign (FLT_MAX, input);
}

void applyGain (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float gain) noexcept
{
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < numSamples; ++i)
            samples[i] = saturated (samples[i] * gain, samples[i]);
    }
}
} // namespace

void CorvaneAudioProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    sampleRate = static_cast<float> (newSampleRate);
    fastEnvelope.prepareForPlayback (sampleRate);
    slowEnvelope.prepareForPlayback (sampleRate);

    if (sampleRate > 0.0f)
    {
        const std::pair<juce::SmoothedValue<float>*, ramps::TargetMailbox*> rampsInOrder[] = {
            { &smoothedPunch, &punchTarget }, { &smoothedSpeed, &speedTarget },   { &smoothedRelease, &releaseTarget },
            { &smoothedInput, &inputTarget }, { &smoothedOutput, &outputTarget },
        };
        const float startValues[] = { 0.0f, 0.0f, 5.0f, 0.0f, 0.0f };

        for (size_t i = 0; i < std::size (rampsInOrder); ++i)
        {
            auto& [ramp, mailbox] = rampsInOrder[i];
            ramps::setTarget (*ramp, startValues[i]);
            ramp->reset (static_cast<double> (sampleRate), static_cast<double> (rampSeconds));
            mailbox->reset (ramp->getTargetValue());
        }
    }

    // Storage for the largest announced block, so processing never allocates.
    const int channels = juce::jmax (2, getTotalNumInputChannels(), getTotalNumOutputChannels());
    const int samples = juce::jmax (1, maximumExpectedSamplesPerBlock);
    detectorBuffer.setSize (channels, samples, false, false, true);
    slowBuffer.setSize (1, samples, false, false, true);

    updateParameters();
}

void CorvaneAudioProcessor::updateParameters()
{
    punchTarget.post (valueTreeState.getRawParameterValue (punchID)->load());
    speedTarget.post (valueTreeState.getRawParameterValue (speedID)->load());
    releaseTarget.post (valueTreeState.getRawParameterValue (releaseID)->load());
    inputTarget.post (valueTreeState.getRawParameterValue (inputID)->load());
    outputTarget.post (valueTreeState.getRawParameterValue (outputID)->load());
}

void CorvaneAudioProcessor::collectRampTargets() noexcept
{
    float target = 0.0f;

    if (punchTarget.collect (target))
        ramps::restart (smoothedPunch, target);
    if (speedTarget.collect (target))
        ramps::restart (smoothedSpeed, target);
    if (releaseTarget.collect (target))
        ramps::restart (smoothedRelease, target);
    if (inputTarget.collect (target))
        ramps::restart (smoothedInput, target);
    if (outputTarget.collect (target))
        ramps::restart (smoothedOutput, target);
}

void CorvaneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int numSamples = buffer.getNumSamples();
    const int numOut = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    const int numIn = juce::jmin (getTotalNumInputChannels(), numOut);

    for (int channel = numIn; channel < numOut; ++channel)
        buffer.clear (channel, 0, numSamples);

    collectRampTargets();

    if (numSamples <= 0 || numOut <= 0)
        return;

    applyGain (buffer, numOut, numSamples, juce::Decibels::decibelsToGain (smoothedInput.getNextValue()));

    // Flush-to-zero covers the detector, the shaping and the output trim only.
    const juce::ScopedNoDenormals noDenormals;

    detectorBuffer.setSize (numOut, numSamples, false, false, true);
    for (int channel = 0; channel < numOut; ++channel)
        detectorBuffer.copyFrom (channel, 0, buffer, channel, 0, numSamples);

    slowEnvelope.attackTime = slowAttackMs;
    slowEnvelope.releaseTime = smoothedRelease.getNextValue();
    slowEnvelope.prepareForPlayback (slowEnvelope.sampleRate);

    fastEnvelope.attackTime = fastAttackMs;
    fastEnvelope.releaseTime = smoothedRelease.getNextValue();
    fastEnvelope.prepareForPlayback (fastEnvelope.sampleRate);

    auto* detector = detectorBuffer.getWritePointer (0);

    if (numIn >= 2)
    {
        const auto* right = detectorBuffer.getReadPointer (1);

        for (int i = 0; i < numSamples; ++i)
        {
            const float left = detector[i];
            detector[i] = (right[i] + left) * 0.5f;

            if (!(std::abs (detector[i]) <= FLT_MAX) && std::abs (left) <= FLT_MAX && std::abs (right[i]) <= FLT_MAX)
                detector[i] = FLT_MAX;
        }
    }

    for (int i = 0; i < numSamples; ++i)
        detector[i] = std::abs (detector[i]);

    detectorBuffer.setSize (1, numSamples, true, false, true);
    detector = detectorBuffer.getWritePointer (0);

    slowBuffer.setSize (1, numSamples, false, false, true);
    slowBuffer.copyFrom (0, 0, detectorBuffer, 0, 0, numSamples);
    auto* slow = slowBuffer.getWritePointer (0);

    for (int i = 0; i < numSamples; ++i)
    {
        fastEnvelope.processAudioSample (detector[i]);
        slowEnvelope.processAudioSample (slow[i]);
    }

    const float slowGain = juce::Decibels::decibelsToGain (smoothedSpeed.getNextValue() / 100.0f * 6.0f);
    for (int i = 0; i < numSamples; ++i)
        slow[i] *= slowGain;

    for (int i = 0; i < numSamples; ++i)
    {
        const float difference = detector[i] - slow[i];
        detector[i] = difference < 0.0f ? 0.0f : difference;
    }

    const float punchGain = juce::Decibels::decibelsToGain (smoothedPunch.getNextValue() / 100.0f * 16.0f);
    for (int i = 0; i < numSamples; ++i)
        detector[i] *= punchGain;

    // 2^d is the same for every channel: compute it once per sample.
    for (int i = 0; i < numSamples; ++i)
        detector[i] = std::exp2 (detector[i]);

    for (int channel = 0; channel < numIn; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < numSamples; ++i)
        {
            const float x = samples[i];
            const float wet = (detector[i] * x - x) * 2.0f;
            samples[i] = saturated (wet + x, x);
        }
    }

    applyGain (buffer, numOut, numSamples, juce::Decibels::decibelsToGain (smoothedOutput.getNextValue()));
}
