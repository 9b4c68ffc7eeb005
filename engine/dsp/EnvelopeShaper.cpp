#include "EnvelopeShaper.h"

void EnvelopeShaper::prepareForPlayback (float newSampleRate)
{
    sampleRate = newSampleRate;
    attackCoefficient = follower::coefficientFor (attackTime, sampleRate);
    releaseCoefficient = follower::coefficientFor (releaseTime, sampleRate);
}
