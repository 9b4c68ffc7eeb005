#pragma once

#include "EnvelopeShaper.h"
#include "EnvelopeShaper2.h"
#include "Parameters.h"
#include "RampHandover.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>

namespace corvane
{
// Corvane's sound: a fast and a slow envelope of the mono detector, their positive
// difference turned into a per-sample gain of at least 1. Plain code without a host
// layer, so that the plug-in, the renderer, the tests and the benchmarks run the
// same instructions.
//
// Threads: post() from any thread; prepare() while no block is being processed;
// process() and the read-only views on the audio thread.
class SignalPath
{
public:
    SignalPath();

    // Hands the followers the rate, sizes the working buffer for the largest block
    // and restarts every ramp from its parameter's default towards the newest target.
    void prepare (double sampleRate, int maximumExpectedSamplesPerBlock);

    // A parameter's new plain value, on its way to the audio thread (lock-free).
    void post (ParameterIndex index, float value) noexcept;

    // One block in place. Channels from numInputChannels up to numOutputChannels
    // are cleared; the first two input channels feed the detector.
    void process (float* const* channels, int numInputChannels, int numOutputChannels, int numSamples) noexcept;

    // What process() gives where every shaping factor is exactly 1, as for input far
    // too quiet to shape anything: the ramps step and the trims apply to the bit as
    // there, but the followers do not run (their envelopes stay as they are).
    void processTrimsOnly (float* const* channels, int numInputChannels, int numOutputChannels, int numSamples) noexcept;

    // The largest gain the last block applied to the signal, trims aside: 1 where it
    // boosted nothing. Read on the audio thread after process(), from the factors
    // the block left in the working buffer, so that only a caller who asks pays for
    // it; of a block longer than the buffer, only its last piece.
    float largestBoost() const noexcept;

    // True while any ramp has not reached its target.
    bool isGliding() const noexcept;

    const EnvelopeShaper& getFastEnvelope() const noexcept { return fastEnvelope; }
    const EnvelopeShaper2& getSlowEnvelope() const noexcept { return slowEnvelope; }
    const juce::SmoothedValue<float>& getRamp (ParameterIndex index) const noexcept { return smoothed[index]; }

private:
    void collectRampTargets() noexcept;
    void run (float* const* channels, int numIn, int numOut, int numSamples, bool followersRun) noexcept;

    // A level's gain, worked out again only when the level changes.
    struct GainOfLevel
    {
        float decibels = std::numeric_limits<float>::quiet_NaN();
        float gain = 0.0f;
        float operator() (float newDecibels) noexcept;
    };

    float sampleRate = 44100.0f;
    // One ramp per parameter, in parameter order, each starting at its default.
    std::array<juce::SmoothedValue<float>, numParameters> smoothed;
    // Targets on their way from parameter changes to the ramps.
    std::array<ramps::TargetMailbox, numParameters> targets;
    EnvelopeShaper fastEnvelope;
    EnvelopeShaper2 slowEnvelope;
    // The release times the followers' coefficients were last worked out for.
    float slowReleaseTuned = std::numeric_limits<float>::quiet_NaN();
    float fastReleaseTuned = std::numeric_limits<float>::quiet_NaN();
    GainOfLevel inputGainOf, slowGainOf, punchGainOf, outputGainOf;
    // The detector (then the slow envelope), the fast envelope and 2^d, one block
    // each. The shaping forms (2^d·x − x)·2 + x in registers, so no separate wet
    // and dry copies are kept; the result is the same to the bit.
    juce::AudioBuffer<float> workBuffer;
    int lastPieceLength = 0; // samples of the last block whose 2^d the buffer holds
};
} // namespace corvane
