/*
 * Models parameter ramps that move one step per call, one-pole envelope followers, and a Pipeline
 * that processes one block at a time. For each block the Pipeline applies the input trim, then
 * builds a transient gain from a fast envelope minus a scaled slow one, both taken from the
 * channel average. It shapes every sample with that gain and applies the output trim last. Ramps
 * glide only after Pipeline::prepare has given them a length. process advances each ramp once per
 * block, except release, which advances twice.
 */
#pragma once

// An independent model of the transient designer written from its description in
// plain loops, without the framework: ramps, followers and the block pipeline.
// Tests render the same signal through it and the real processor and compare.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace model
{
struct Ramp
{
    float current = 0.0f, target = 0.0f, step = 0.0f;
    int remaining = 0, length = 0;

    // Non-finite values match only when exactly equal, so NaN never matches. Finite values match
    // within FLT_MIN absolute or FLT_EPSILON relative, so 1.0 and 1.0 + 1e-7 count as the same.
    static bool same (float a, float b)
    {
        if (!(std::isfinite (a) && std::isfinite (b)))
            return a == b;
        const float difference = std::fabs (a - b);
        return difference <= FLT_MIN || difference <= FLT_EPSILON * std::max (std::fabs (a), std::fabs (b));
    }

    void setTarget (float value)
    {
        // An equal target leaves a running ramp untouched instead of restarting it.
        if (same (value, target))
            return;
        // With no length, as before any prepare, the value jumps straight to the target.
        if (length <= 0)
        {
            current = target = value;
            remaining = 0;
            return;
        }
        target = value;
        remaining = length;
        // Each new target gets the full length from the current value: 0 toward 6 over 44 steps
        // gives 6/44 per step.
        step = (target - current) / static_cast<float> (remaining);
    }

    float next()
    {
        if (remaining <= 0)
            return target;
        --remaining;
        // The final step assigns the target itself, so rounding in the summed steps never leaves
        // the ramp short.
        current = remaining > 0 ? current + step : target;
        return current;
    }
};

struct Follower
{
    float envelope = 0.0f, rate = 44100.0f, attackMs = 0.0f, releaseMs = 0.0f, attack = 0.0f, release = 0.0f;

    static float coefficient (float ms, float rate)
    {
        // A non-positive rate or time gives 1, so the envelope jumps straight to each input.
        if (rate <= 0.0f || ms <= 0.0f)
            return 1.0f;
        // This is the one-pole coefficient for a time constant of ms: 20 ms at 44100 Hz gives 1 -
        // exp(-1/882), about 0.00113.
        return 1.0f - std::exp (-1.0f / ((ms * 0.001f) * rate));
    }

    void prepare (float newRate)
    {
        rate = newRate;
        attack = coefficient (attackMs, rate);
        release = coefficient (releaseMs, rate);
    }

    float step (float x)
    {
        // A non-finite sample is skipped and the envelope is held.
        if (!std::isfinite (x))
            return envelope;
        // The attack coefficient applies only while the input is rising; equal or falling input
        // uses release.
        const float c = x > envelope ? attack : release;
        envelope = envelope + (x - envelope) * c;
        return envelope;
    }
};

struct Settings
{
    float punch = 0.0f, speed = 0.0f, release = 5.0f, input = 0.0f, output = 0.0f;
};

// -100 dB and below is silence; 6 dB gives 10^0.3, about 1.995.
inline float dbToGain (float db) { return db > -100.0f ? std::pow (10.0f, db * 0.05f) : 0.0f; }

struct Pipeline
{
    Ramp punch, speed, release{ 5.0f, 5.0f }, input, output;
    Follower fast, slow;
    bool releaseSlowFirst = true; // flipped only to prove a test notices the order

    void prepare (float rate, const Settings& settings)
    {
        fast.prepare (rate);
        slow.prepare (rate);
        // At a non-positive rate the ramps keep their value, progress and length.
        if (rate > 0.0f)
        {
            const float starts[] = { 0.0f, 0.0f, 5.0f, 0.0f, 0.0f };
            Ramp* ramps[] = { &punch, &speed, &release, &input, &output };
            for (int i = 0; i < 5; ++i)
            {
                ramps[i]->setTarget (starts[i]);
                // 0.001f is widened to double before the multiply, and the product is floored:
                // 44100 gives 44.
                ramps[i]->length = static_cast<int> (std::floor (static_cast<double> (rate) * static_cast<double> (0.001f)));
                // The ramps now sit at their defaults with nothing left to run, so set below
                // starts fresh glides from there.
                ramps[i]->current = ramps[i]->target;
                ramps[i]->remaining = 0;
            }
        }
        set (settings);
    }

    void set (const Settings& s)
    {
        punch.setTarget (s.punch);
        speed.setTarget (s.speed);
        release.setTarget (s.release);
        input.setTarget (s.input);
        output.setTarget (s.output);
    }

    // channels: 1 or 2 vectors of equal length, processed in place as one block.
    void process (std::vector<std::vector<float>>& channels)
    {
        const size_t n = channels[0].size();
        // An empty block advances no ramp.
        if (n == 0)
            return;

        const float inGain = dbToGain (input.next());
        for (auto& channel : channels)
            for (auto& x : channel)
                x *= inGain;

        slow.attackMs = 20.0f;
        fast.attackMs = 0.0f;
        const float firstRelease = release.next();
        const float secondRelease = release.next();
        slow.releaseMs = releaseSlowFirst ? firstRelease : secondRelease;
        fast.releaseMs = releaseSlowFirst ? secondRelease : firstRelease;
        // The coefficients are recomputed every block from the new release times, at the stored
        // rate.
        slow.prepare (slow.rate);
        fast.prepare (fast.rate);

        std::vector<float> detector (n), slowEnvelope (n);
        for (size_t i = 0; i < n; ++i)
        {
            float d = channels[0][i];
            // For stereo the detector uses the average of the channels, so channels of opposite
            // sign cancel.
            if (channels.size() > 1)
                d = (channels[1][i] + d) * 0.5f;
            detector[i] = std::fabs (d);
        }
        for (size_t i = 0; i < n; ++i)
        {
            // Both followers read the same rectified sample before the fast result overwrites it.
            slowEnvelope[i] = slow.step (detector[i]);
            detector[i] = fast.step (detector[i]);
        }

        // Speed 0 to 100 scales the slow envelope by 0 to 6 dB; punch 0 to 100 gives 0 to 16 dB.
        const float slowGain = dbToGain (speed.next() / 100.0f * 6.0f);
        const float punchGain = dbToGain (punch.next() / 100.0f * 16.0f);
        // The detector is positive only where the fast envelope exceeds the scaled slow one;
        // elsewhere it is clamped to 0.
        for (size_t i = 0; i < n; ++i)
            detector[i] = std::max (detector[i] - slowEnvelope[i] * slowGain, 0.0f) * punchGain;

        for (auto& channel : channels)
            for (size_t i = 0; i < n; ++i)
            {
                const float x = channel[i];
                const float g = std::exp2 (detector[i]);
                // The output is x + 2(g - 1)x: a detector of 0 leaves x unchanged, and a detector
                // of 1 gives g = 2 and triples x.
                channel[i] = (g * x - x) * 2.0f + x;
            }

        const float outGain = dbToGain (output.next());
        for (auto& channel : channels)
            for (auto& x : channel)
                x *= outGain;
    }
};
} // namespace model
