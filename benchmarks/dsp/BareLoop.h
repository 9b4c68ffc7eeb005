/*
 * Runs one block through fixed stages over preallocated buffers: input gain, a detector from the
 * absolute channel mean, a fast and a slow follower, a gain of 2 to the clipped difference, then a
 * blend per channel. Follower state persists across calls. n must not exceed the constructor's
 * maximumBlock, which sizes the buffers.
 */
#pragma once

// The floor: the same numbers as the processor's block pipeline, computed with
// plain preallocated loops and no framework, for comparison in the benchmark.

#include <cmath>
#include <vector>

class BareLoop
{
public:
    BareLoop (int channels, int maximumBlock, float rate) :
        numChannels (channels), detector (static_cast<size_t> (maximumBlock)), slow (static_cast<size_t> (maximumBlock))
    {
        slowAttack = coefficient (20.0f, rate);
        release = coefficient (100.0f, rate);
    }

    void process (float* const* channels, int n)
    {
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < n; ++i)
                channels[c][i] *= inputGain;

        for (int i = 0; i < n; ++i)
        {
            const float d = numChannels > 1 ? (channels[1][i] + channels[0][i]) * 0.5f : channels[0][i];
            detector[static_cast<size_t> (i)] = std::abs (d);
        }

        for (int i = 0; i < n; ++i)
        {
            const float x = detector[static_cast<size_t> (i)];
            // An attack coefficient of 1 makes the fast follower take any rise at once, and it
            // falls with the release coefficient.
            fast = fast + (x - fast) * (x > fast ? 1.0f : release);
            slowEnvelope = slowEnvelope + (x - slowEnvelope) * (x > slowEnvelope ? slowAttack : release);
            detector[static_cast<size_t> (i)] = fast;
            slow[static_cast<size_t> (i)] = slowEnvelope;
        }

        for (int i = 0; i < n; ++i)
        {
            const float d = detector[static_cast<size_t> (i)] - slow[static_cast<size_t> (i)] * slowGain;
            detector[static_cast<size_t> (i)] = std::exp2 ((d < 0.0f ? 0.0f : d) * punchGain);
        }

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < n; ++i)
            {
                const float x = channels[c][i];
                // This equals x times (1 + 2 (g - 1)) times outputGain. g is at least 1, so g = 1
                // leaves x scaled only by outputGain, and g = 1.5 doubles x before that scaling.
                channels[c][i] = ((detector[static_cast<size_t> (i)] * x - x) * 2.0f + x) * outputGain;
            }
    }

private:
    // For 100 ms at a rate of 48000 the exponent is -1/4800, giving a coefficient of about
    // 0.000208.
    static float coefficient (float ms, float rate) { return 1.0f - std::exp (-1.0f / ((ms * 0.001f) * rate)); }

    int numChannels;
    std::vector<float> detector, slow;
    float fast = 0.0f, slowEnvelope = 0.0f, slowAttack = 0.0f, release = 0.0f;
    float inputGain = 1.0f, slowGain = 1.2f, punchGain = 4.0f, outputGain = 0.9f;
};
