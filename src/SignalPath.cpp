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
    // Selects rather than branches, so the loops around it vectorise.
    const bool overflowed = !(std::abs (result) <= FLT_MAX) && std::abs (input) <= FLT_MAX;
    const float limit = input == 0.0f ? 0.0f : std::copysign (FLT_MAX, input);
    return overflowed ? limit : result;
}

void applyGain (float* samples, int numSamples, float gain) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = saturated (samples[i] * gain, samples[i]);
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
        for (size_t i = 0; i < std::size (rampsInOrder); ++i)
        {
            auto& [ramp, mailbox] = rampsInOrder[i];
            ramps::setTarget (*ramp, corvane::parameterTable[i].defaultValue);
            ramp->reset (static_cast<double> (sampleRate), static_cast<double> (rampSeconds));
            mailbox->reset (ramp->getTargetValue());
        }
    }

    // Storage for the largest announced block, so processing never allocates.
    const int samples = juce::jmax (1, maximumExpectedSamplesPerBlock);
    detectorBuffer.setSize (1, samples, false, false, true);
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

    const float inputGain = juce::Decibels::decibelsToGain (smoothedInput.getNextValue());

    // Growing is the only allocation, and only for a block larger than announced.
    detectorBuffer.setSize (1, numSamples, false, false, true);
    slowBuffer.setSize (1, numSamples, false, false, true);
    auto* detector = detectorBuffer.getWritePointer (0);
    auto* slow = slowBuffer.getWritePointer (0);

    // Input trim, before flush-to-zero is switched on, fused with the rectified
    // mono detector (the mean of the first two trimmed channels).
    auto* left = buffer.getWritePointer (0);
    auto* right = numIn >= 2 ? buffer.getWritePointer (1) : nullptr;

    for (int channel = 2; channel < numOut; ++channel)
        applyGain (buffer.getWritePointer (channel), numSamples, inputGain);

    if (right != nullptr)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float l = saturated (left[i] * inputGain, left[i]);
            const float r = saturated (right[i] * inputGain, right[i]);
            left[i] = l;
            right[i] = r;
            float mono = (r + l) * 0.5f;

            if (!(std::abs (mono) <= FLT_MAX) && std::abs (l) <= FLT_MAX && std::abs (r) <= FLT_MAX)
                mono = FLT_MAX;

            // A subnormal here reads as zero in the followers, which run with
            // denormals-are-zero: the same as flushing it now.
            detector[i] = std::abs (mono);
        }
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = saturated (left[i] * inputGain, left[i]);
            detector[i] = std::abs (left[i]);
        }
    }

    // Flush-to-zero covers the followers, the shaping and the output trim only.
    const juce::ScopedNoDenormals noDenormals;

    slowEnvelope.attackTime = slowAttackMs;
    slowEnvelope.releaseTime = smoothedRelease.getNextValue();
    slowEnvelope.prepareForPlayback (slowEnvelope.sampleRate);

    fastEnvelope.attackTime = fastAttackMs;
    fastEnvelope.releaseTime = smoothedRelease.getNextValue();
    fastEnvelope.prepareForPlayback (fastEnvelope.sampleRate);

    for (int i = 0; i < numSamples; ++i)
    {
        slow[i] = detector[i];
        slowEnvelope.processAudioSample (slow[i]);
        fastEnvelope.processAudioSample (detector[i]);
    }

    // d = max(fast − slow·gSlow, 0)·gPunch, then the shaping factor 2^d, shared by
    // every channel.
    const float slowGain = juce::Decibels::decibelsToGain (smoothedSpeed.getNextValue() / 100.0f * 6.0f);
    const float punchGain = juce::Decibels::decibelsToGain (smoothedPunch.getNextValue() / 100.0f * 16.0f);

    for (int i = 0; i < numSamples; ++i)
    {
        const float difference = detector[i] - slow[i] * slowGain;
        detector[i] = std::exp2 ((difference < 0.0f ? 0.0f : difference) * punchGain);
    }

    // x + 2(2^d·x − x) per channel, then the output trim.
    const float outputGain = juce::Decibels::decibelsToGain (smoothedOutput.getNextValue());

    // The plain arithmetic runs into scratch space (the slow envelope is no longer
    // needed) in a loop that vectorises; only a block whose arithmetic overflowed
    // is redone with saturation, from the untouched trimmed input.
    auto* scratch = slow;

    for (int channel = 0; channel < numIn; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        int overflowed = 0;

        for (int i = 0; i < numSamples; ++i)
        {
            const float x = samples[i];
            const float y = ((detector[i] * x - x) * 2.0f + x) * outputGain;
            scratch[i] = y;
            overflowed |= std::abs (y) <= FLT_MAX ? 0 : 1;
        }

        if (overflowed == 0)
        {
            std::copy (scratch, scratch + numSamples, samples);
            continue;
        }

        for (int i = 0; i < numSamples; ++i)
        {
            const float x = samples[i];
            const float shaped = saturated ((detector[i] * x - x) * 2.0f + x, x);
            samples[i] = saturated (shaped * outputGain, shaped);
        }
    }

    for (int channel = numIn; channel < numOut; ++channel)
        applyGain (buffer.getWritePointer (channel), numSamples, outputGain);
}
