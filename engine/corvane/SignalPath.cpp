#include "SignalPath.h"

#include "ShapingKernels.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
constexpr float slowAttackMs = 20.0f;
constexpr float fastAttackMs = 0.0f;
// The framework's ramps count steps, and ours take one step per block (the release
// ramp two): the "seconds" they are reset with only turns the sample rate into a
// step count, so each ramp lasts floor(sampleRate * 0.001) blocks (44 at 44.1 kHz,
// 48 at 48 kHz) whatever the block size, not a millisecond.
constexpr float rampBlocksPerHertz = 0.001f;
// The shaping's ranges: speed lifts the slow envelope by up to 6 dB before the
// subtraction, punch scales the difference by up to 16 dB.
constexpr float speedRangeDb = 6.0f;
constexpr float punchRangeDb = 16.0f;

// Most blocks ask for the same level or time as the block before.
inline bool sameBits (float a, float b) noexcept { return std::memcmp (&a, &b, sizeof (float)) == 0; }
} // namespace

namespace corvane
{
namespace
{
template <typename T, size_t... index>
std::array<T, sizeof...(index)> startingAtDefaults (std::index_sequence<index...>)
{
    return { T{ parameterTable[index].defaultValue }... };
}
} // namespace

SignalPath::SignalPath() :
    smoothed (startingAtDefaults<juce::SmoothedValue<float>> (std::make_index_sequence<numParameters>())),
    targets (startingAtDefaults<ramps::TargetMailbox> (std::make_index_sequence<numParameters>()))
{
}

void SignalPath::prepare (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    sampleRate = static_cast<float> (newSampleRate);
    fastEnvelope.prepareForPlayback (sampleRate);
    slowEnvelope.prepareForPlayback (sampleRate);

    if (sampleRate > 0.0f)
    {
        for (size_t i = 0; i < numParameters; ++i)
        {
            auto& ramp = smoothed[i];
            ramps::setTarget (ramp, parameterTable[i].defaultValue);
            ramp.reset (static_cast<double> (sampleRate), static_cast<double> (rampBlocksPerHertz));
            targets[i].reset (ramp.getTargetValue());
        }
    }

    slowReleaseTuned = fastReleaseTuned = std::numeric_limits<float>::quiet_NaN();

    // Storage for the largest announced block, so processing never allocates.
    const int samples = juce::jmax (1, maximumExpectedSamplesPerBlock);
    workBuffer.setSize (3, samples, false, false, true);
}

void SignalPath::post (ParameterIndex index, float value) noexcept { targets[index].post (value); }

bool SignalPath::isGliding() const noexcept
{
    return std::any_of (smoothed.begin(), smoothed.end(), [] (const auto& ramp) { return ramp.isSmoothing(); });
}

void SignalPath::collectRampTargets() noexcept
{
    float target = 0.0f;

    for (size_t i = 0; i < numParameters; ++i)
        if (targets[i].collect (target))
            ramps::restart (smoothed[i], target);
}

float SignalPath::GainOfLevel::operator() (float newDecibels) noexcept
{
    if (!sameBits (newDecibels, decibels))
    {
        decibels = newDecibels;
        gain = juce::Decibels::decibelsToGain (newDecibels);
    }
    return gain;
}

float SignalPath::largestBoost() const noexcept
{
    if (lastPieceLength <= 0)
        return 1.0f;

    // The factors are 2^d for each sample; the gain is 2·2^d − 1.
    return 2.0f * juce::FloatVectorOperations::findMaximum (workBuffer.getReadPointer (2), lastPieceLength) - 1.0f;
}

void SignalPath::process (float* const* channels, int numIn, int numOut, int numSamples) noexcept
{
    run (channels, numIn, numOut, numSamples, true);
}

void SignalPath::processTrimsOnly (float* const* channels, int numIn, int numOut, int numSamples) noexcept
{
    run (channels, numIn, numOut, numSamples, false);
}

void SignalPath::run (float* const* channels, int numIn, int numOut, int numSamples, bool followersRun) noexcept
{
    for (int channel = numIn; channel < numOut; ++channel)
        juce::FloatVectorOperations::clear (channels[channel], numSamples);

    collectRampTargets();
    lastPieceLength = 0;

    if (numSamples <= 0 || numOut <= 0)
        return;

    const auto& kernels = shaping::activeKernels();
    auto& smoothedRelease = smoothed[releaseIndex];
    const float inputGain = inputGainOf (smoothed[inputIndex].getNextValue());

    for (int channel = 2; channel < numOut; ++channel)
        shaping::scalar::applyGain (channels[channel], numSamples, inputGain);

    float slowGain = 0.0f, punchGain = 0.0f, outputGain = 0.0f;
    {
        const juce::ScopedNoDenormals noDenormals;

        // The release ramp steps twice per block, once for each follower, the slow
        // follower first: with an even ramp length the slow one reaches the target a
        // block after the fast one. A follower's coefficients are worked out again
        // only when its release time changes.
        const auto retune = [] (auto& follower, float attackMs, float releaseMs, float& tunedFor) noexcept
        {
            follower.attackTime = attackMs;
            follower.releaseTime = releaseMs;
            if (!sameBits (releaseMs, tunedFor))
            {
                follower.prepareForPlayback (follower.sampleRate);
                tunedFor = releaseMs;
            }
        };
        retune (slowEnvelope, slowAttackMs, smoothedRelease.getNextValue(), slowReleaseTuned);
        retune (fastEnvelope, fastAttackMs, smoothedRelease.getNextValue(), fastReleaseTuned);

        // Every other ramp steps once per block: one gain per block for each trim and scale.
        slowGain = slowGainOf (smoothed[speedIndex].getNextValue() / 100.0f * speedRangeDb);
        punchGain = punchGainOf (smoothed[punchIndex].getNextValue() / 100.0f * punchRangeDb);
        outputGain = outputGainOf (smoothed[outputIndex].getNextValue());
    }

    // Unprepared, the working buffer is sized once here; prepare() sizes it otherwise.
    if (workBuffer.getNumSamples() == 0)
        workBuffer.setSize (3, numSamples, false, false, true);

    // The followers go sample by sample, each a serial chain that sets the pace.
    // The rest is vector work, done a group behind them so that the processor
    // overlaps it with the chains. The followers work on local copies, so their
    // envelopes stay in registers rather than going through memory on every sample.
    auto fast = fastEnvelope;
    auto slow = slowEnvelope;
    auto* detector = workBuffer.getWritePointer (0);
    auto* fastValues = workBuffer.getWritePointer (1);
    const shaping::Stretch stretch{ fastValues, detector,  workBuffer.getWritePointer (2), channels, numIn, 0, slowGain,
                                    punchGain,  outputGain };

    // A block longer than the working buffer (announced at preparation) goes through
    // in pieces that fit it, with this block's gains: every step works sample by
    // sample, so the pieces give the bits of the whole, and nothing is allocated.
    const int pieceLength = workBuffer.getNumSamples();

    for (int pieceStart = 0; pieceStart < numSamples; pieceStart += pieceLength)
    {
        const int length = juce::jmin (pieceLength, numSamples - pieceStart);
        lastPieceLength = length;
        auto piece = stretch;
        piece.channelOffset = pieceStart;

        // Input trim, before flush-to-zero is switched on, fused with the rectified
        // mono detector (the mean of the first two trimmed channels).
        if (numIn >= 2)
            kernels.trimStereo (channels[0] + pieceStart, channels[1] + pieceStart, detector, length, inputGain);
        else
            kernels.trimMono (channels[0] + pieceStart, detector, length, inputGain);

        // Flush-to-zero covers the followers, the shaping and the output trim only.
        const juce::ScopedNoDenormals noDenormals;

        if (!followersRun)
        {
            // Envelopes of zero make every factor exactly 1.
            std::fill (detector, detector + length, 0.0f);
            std::fill (fastValues, fastValues + length, 0.0f);
            kernels.shape (piece, 0, length);
            continue;
        }

        constexpr int group = 32;
        int start = 0;

        for (; start < length; start += group)
        {
            const int end = juce::jmin (start + group, length);

            for (int i = start; i < end; ++i)
            {
                float slowValue = detector[i];
                float fastValue = detector[i];
                slow.processAudioSample (slowValue);
                fast.processAudioSample (fastValue);
                detector[i] = slowValue;
                fastValues[i] = fastValue;
            }

            if (start > 0)
                kernels.shape (piece, start - group, group);
        }

        const int lastStart = start - group;
        kernels.shape (piece, lastStart, length - lastStart);
    }

    fastEnvelope = fast;
    slowEnvelope = slow;

    for (int channel = numIn; channel < numOut; ++channel)
        shaping::scalar::applyGain (channels[channel], numSamples, outputGain);
}
} // namespace corvane
