/*
 * Shapes transients on a block of audio, with every parameter reaching the audio through a
 * per-block ramp. set posts snapped settings to per-parameter mailboxes, and process first moves
 * any posted targets into the ramps. Then it runs four passes: an input trim with saturation that
 * builds a mono detector signal, fast and slow followers over that signal, a 2^x gain factor from
 * the amount the fast envelope stands above the scaled slow one, and finally the shaping and
 * output trim for each channel. The two working buffers are shared between passes, and the slow
 * buffer is reused as scratch in the last one.
 */
#pragma once

// The block pipeline as it stood before it became a single pass over the block,
// kept word for word as the oracle that the faster one must match bit for bit:
// the same ramps, followers, hand-over of targets and order of operations, in
// four passes over working buffers.

#include "EnvelopeShaper.h"
#include "EnvelopeShaper2.h"
#include "RampHandover.h"
#include "ReferenceModel.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cfloat>

class FourPassPipeline
{
public:
    // The followers get the new rate even when it is not positive, but the ramps and mailboxes are
    // only reset for a positive rate.
    void prepare (double newSampleRate, int maximumExpectedSamplesPerBlock)
    {
        sampleRate = static_cast<float> (newSampleRate);
        fastEnvelope.prepareForPlayback (sampleRate);
        slowEnvelope.prepareForPlayback (sampleRate);

        if (sampleRate > 0.0f)
        {
            // Resets each ramp to the parameter's start value with a 0.001 s ramp. getNextValue is
            // called once per block, so the ramp moves one step per block: at 44100 Hz that is
            // floor(44.1) = 44 blocks to reach a target.
            const std::pair<juce::SmoothedValue<float>*, ramps::TargetMailbox*> rampsInOrder[] = {
                { &smoothedPunch, &punchTarget }, { &smoothedSpeed, &speedTarget },   { &smoothedRelease, &releaseTarget },
                { &smoothedInput, &inputTarget }, { &smoothedOutput, &outputTarget },
            };
            const float startValues[] = { 0.0f, 0.0f, 5.0f, 0.0f, 0.0f };

            for (size_t i = 0; i < std::size (rampsInOrder); ++i)
            {
                auto& [ramp, mailbox] = rampsInOrder[i];
                ramps::setTarget (*ramp, startValues[i]);
                ramp->reset (static_cast<double> (sampleRate), static_cast<double> (0.001f));
                mailbox->reset (ramp->getTargetValue());
            }
        }

        // At least one sample, so a zero or negative maximum still leaves the buffers allocated.
        // The last setSize argument asks JUCE not to reallocate when the size fits.
        const int samples = juce::jmax (1, maximumExpectedSamplesPerBlock);
        detectorBuffer.setSize (1, samples, false, false, true);
        slowBuffer.setSize (1, samples, false, false, true);
        // Posts the stored settings again after the mailboxes were reset, so the ramps head from
        // the start values towards the last settings in the first block.
        set (settings);
    }

    // What a change of the parameters to these (already snapped) values posts.
    void set (const model::Settings& s)
    {
        settings = s;
        punchTarget.post (s.punch);
        speedTarget.post (s.speed);
        releaseTarget.post (s.release);
        inputTarget.post (s.input);
        outputTarget.post (s.output);
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        const int numSamples = buffer.getNumSamples();
        const int numOut = buffer.getNumChannels();
        const int numIn = numOut;

        // Targets are collected before the empty-block return, so a zero-length block still takes
        // in new targets but does not advance any ramp.
        collectRampTargets();

        if (numSamples <= 0 || numOut <= 0)
            return;

        const float inputGain = juce::Decibels::decibelsToGain (smoothedInput.getNextValue());

        detectorBuffer.setSize (1, numSamples, false, false, true);
        slowBuffer.setSize (1, numSamples, false, false, true);
        auto* detector = detectorBuffer.getWritePointer (0);
        auto* slow = slowBuffer.getWritePointer (0);

        auto* left = buffer.getWritePointer (0);
        auto* right = numIn >= 2 ? buffer.getWritePointer (1) : nullptr;

        // Channels after the second only get the input trim. They do not feed the detector, but
        // they are shaped with the same factor in the last pass.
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
                // The mono sum can overflow even when l and r are both finite and huge with the
                // same sign. In that case it is clamped to FLT_MAX, while non-finite inputs pass
                // through unchanged.
                float mono = (r + l) * 0.5f;

                if (!(std::abs (mono) <= FLT_MAX) && std::abs (l) <= FLT_MAX && std::abs (r) <= FLT_MAX)
                    mono = FLT_MAX;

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

        // Subnormals are flushed only from here on, that is, for the followers and the shaping
        // factor, not for the input stage.
        const juce::ScopedNoDenormals noDenormals;

        // The release ramp advances twice per block: the slow follower takes one value and the
        // fast follower takes the next. This order shows when the release is moving.
        slowEnvelope.attackTime = 20.0f;
        slowEnvelope.releaseTime = smoothedRelease.getNextValue();
        slowEnvelope.prepareForPlayback (slowEnvelope.sampleRate);

        // A zero attack time gives a coefficient of 1, so the fast follower jumps to any rise in
        // the detector at once.
        fastEnvelope.attackTime = 0.0f;
        fastEnvelope.releaseTime = smoothedRelease.getNextValue();
        fastEnvelope.prepareForPlayback (fastEnvelope.sampleRate);

        for (int i = 0; i < numSamples; ++i)
        {
            slow[i] = detector[i];
            slowEnvelope.processAudioSample (slow[i]);
            fastEnvelope.processAudioSample (detector[i]);
        }

        // Speed 100 gives a 6 dB scale on the slow envelope, about 1.995, and punch 100 gives 16
        // dB, about 6.31. With both at 0 the gains are 1.
        const float slowGain = juce::Decibels::decibelsToGain (smoothedSpeed.getNextValue() / 100.0f * 6.0f);
        const float punchGain = juce::Decibels::decibelsToGain (smoothedPunch.getNextValue() / 100.0f * 16.0f);

        for (int i = 0; i < numSamples; ++i)
        {
            const float difference = detector[i] - slow[i] * slowGain;
            // The fast envelope overwrites the detector, and the detector then becomes
            // 2^(max(difference, 0) * punchGain). It is 1 whenever the fast envelope does not
            // exceed the scaled slow one.
            detector[i] = std::exp2 ((difference < 0.0f ? 0.0f : difference) * punchGain);
        }

        const float outputGain = juce::Decibels::decibelsToGain (smoothedOutput.getNextValue());
        // The slow envelope is no longer needed at this point, so its buffer holds each channel's
        // result until the whole channel is known to be finite.
        auto* scratch = slow;

        for (int channel = 0; channel < numIn; ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);
            int overflowed = 0;

            for (int i = 0; i < numSamples; ++i)
            {
                const float x = samples[i];
                // This equals x * (2g - 1) * outputGain. For example, a factor g of 2 triples the
                // sample, and a factor of 1 leaves only the output trim.
                const float y = ((detector[i] * x - x) * 2.0f + x) * outputGain;
                scratch[i] = y;
                overflowed |= std::abs (y) <= FLT_MAX ? 0 : 1;
            }

            if (overflowed == 0)
            {
                std::copy (scratch, scratch + numSamples, samples);
                continue;
            }

            // Only a channel with a non-finite result is recomputed, saturating after the shaping
            // and again after the output trim, so each overflow becomes plus or minus FLT_MAX.
            for (int i = 0; i < numSamples; ++i)
            {
                const float x = samples[i];
                const float shaped = saturated ((detector[i] * x - x) * 2.0f + x, x);
                samples[i] = saturated (shaped * outputGain, shaped);
            }
        }
    }

    float sampleRate = 44100.0f;
    juce::SmoothedValue<float> smoothedPunch{ 0.0f };
    juce::SmoothedValue<float> smoothedSpeed{ 0.0f };
    juce::SmoothedValue<float> smoothedRelease{ 5.0f };
    juce::SmoothedValue<float> smoothedInput{ 0.0f };
    juce::SmoothedValue<float> smoothedOutput{ 0.0f };
    EnvelopeShaper fastEnvelope;
    EnvelopeShaper2 slowEnvelope;

private:
    // A non-finite result from a finite input is replaced by FLT_MAX with the input's sign, or by
    // 0 when the input is 0. A non-finite input passes through unchanged.
    static float saturated (float result, float input) noexcept
    {
        const bool overflowed = !(std::abs (result) <= FLT_MAX) && std::abs (input) <= FLT_MAX;
        const float limit = input == 0.0f ? 0.0f : std::copysign (FLT_MAX, input);
        return overflowed ? limit : result;
    }

    static void applyGain (float* samples, int numSamples, float gain) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = saturated (samples[i] * gain, samples[i]);
    }

    // For each mailbox that yields a posted target, the ramp restarts towards that target.
    // Mailboxes with nothing posted leave their ramps running.
    void collectRampTargets() noexcept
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

    model::Settings settings;
    juce::AudioBuffer<float> detectorBuffer;
    juce::AudioBuffer<float> slowBuffer;
    ramps::TargetMailbox punchTarget{ 0.0f };
    ramps::TargetMailbox speedTarget{ 0.0f };
    ramps::TargetMailbox releaseTarget{ 5.0f };
    ramps::TargetMailbox inputTarget{ 0.0f };
    ramps::TargetMailbox outputTarget{ 0.0f };
};
