#include "EnvelopeShaper2.h"

void EnvelopeShaper2::prepareForPlayback (float newSampleRate)
{
    sampleRate = newSampleRate;
    attackCoefficient = follower::coefficientFor (attackTime, sampleRate);
    releaseCoefficient = follower::coefficientFor (releaseTime, sampleRate);
}
