#pragma once

#include "AudioDevEffect.h"

// Peak envelope follower with separate attack and release times (ms).
class EnvelopeShaper2 final : public AudioDevEffect
{
public:
    void prepareForPlayback (float newSampleRate) override;
    void processAudioSample (float& sample) override { sample = follower::step (envelope, sample, attackCoefficient, releaseCoefficient); }

    float envelope = 0.0f;
    float sampleRate = 44100.0f;
    float attackTime = 0.0f;
    float releaseTime = 0.0f;
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;
};
