#pragma once

#include <cmath>

// Base of the per-sample effects. Followers are held by value, never deleted
// through a base pointer, so there is deliberately no virtual destructor.
class AudioDevEffect
{
public:
    virtual void prepareForPlayback (float sampleRate) = 0;
    virtual void processAudioSample (float& sample) = 0;

protected:
    AudioDevEffect() = default;
    AudioDevEffect (const AudioDevEffect&) = default;
    AudioDevEffect& operator= (const AudioDevEffect&) = default;
    ~AudioDevEffect() = default;
};

namespace follower
{
// Time in ms and rate in Hz to a one-pole coefficient; 1 means "reach the
// input in one sample", used whenever the time or the rate is not positive.
inline float coefficientFor (float timeMs, float sampleRate) noexcept
{
    if (!(sampleRate > 0.0f) || !(timeMs > 0.0f))
        return 1.0f;

    const float samples = (timeMs * 0.001f) * sampleRate;
    return 1.0f - std::exp (-1.0f / samples);
}

// One follower step. A non-finite input (NaN or infinity) leaves the envelope
// untouched: otherwise one infinite sample would poison it with inf, then NaN.
inline float step (float& envelope, float input, float attackCoefficient, float releaseCoefficient) noexcept
{
    if (!(std::abs (input) <= 3.40282347e+38f))
        return envelope;

    // Above the envelope: attack; at or below: release. A NaN envelope takes the
    // release branch and stays NaN, as leaving it unchanged would. Written as a
    // select so the audio loop does not branch on the signal.
    const float coefficient = input > envelope ? attackCoefficient : releaseCoefficient;
    envelope = envelope + (input - envelope) * coefficient;
    return envelope;
}

} // namespace follower
