#pragma once

#include "DetectorFilter.h"
#include "LinearRamp.h"
#include "RampHandover.h"
#include "StudioKernels.h"
#include "StudioLaw.h"
#include "StudioParameters.h"
#include "TruePeakLimiter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

namespace corvane::studio
{
// How long controls glide (ms): continuous ones, and the fades that let switches
// change without a click.
constexpr double controlGlideMs = 20.0;
constexpr double switchFadeMs = 5.0;

// What the attack and the sustain did over one block, in dB: for each, the gain
// furthest from 0 dB it applied to any channel (0 where it did nothing).
struct BlockGains
{
    float attackDb = 0.0f, sustainDb = 0.0f;
};

// Corvane Studio's sound: onsets and tails found from a level-independent ratio of
// two envelopes, cut or boosted, with a mix, a trim and a ceiling. Plain code without
// a host layer, for the plug-in, the renderer, the tests and the benchmarks alike.
//
// Threads: post() and the read-only figures from any thread; prepare() while no
// block is being processed; process() on the audio thread.
class StudioSignalPath
{
public:
    StudioSignalPath();

    // Sizes the working buffers for the largest block (allocates) and starts from the
    // newest posted values, with no glide.
    void prepare (double sampleRate, int maximumExpectedSamplesPerBlock);

    // A parameter's new plain value, on its way to the audio thread (lock-free).
    void post (ParameterIndex index, float value) noexcept;

    // One block in place. Channels from numInputChannels up to numOutputChannels are
    // cleared; the first two input channels are shaped, any others pass unchanged.
    void process (float* const* channels, int numInputChannels, int numOutputChannels, int numSamples) noexcept;

    // The delay the newest posted settings give: the limiter's look-ahead, or 0.
    int latencySamples() const noexcept;

    // The last block's attack and sustain gains, from any thread.
    BlockGains lastBlockGains() const noexcept;

    // True while a control is still gliding, a filter still moving or a switch still
    // fading, as of the last block: on the audio thread, between blocks.
    bool isGliding() const noexcept;

private:
    static constexpr int maxChannels = 2;
    static constexpr int glideStride = 4; // samples between two updates of a gliding cutoff

    using Detector = kernels::EnvelopeState;

    struct CutoffGlide
    {
        LinearRamp octaves;  // log2 of the cutoff, stepped once per stride
        bool active = false; // off and settled: the filter stands aside
        bool justActive = false;
        FilterCoefficients coefficients;
    };

    void collectTargets (bool jump) noexcept;
    void applyStereoMode (StereoMode mode) noexcept;
    void applyCeilingMode (CeilingMode mode, bool jump) noexcept;
    void retuneFollowers() noexcept;
    void updateCutoffs() noexcept;
    static void standAsideIfOff (CutoffGlide& cutoff, bool off, float offHz) noexcept;
    void applyPendingSwitches() noexcept;
    int samplesUntilSwitch() const noexcept;
    void processPiece (float* const* channels, int numChannels, int count) noexcept;
    void detect (const float* in0, const float* in1, int numChannels, int count) noexcept;
    bool computeGains (int numDetectors, int count) noexcept;
    void applyGains (float* const* channels, int numChannels, int count) noexcept;
    void finishOutput (float* const* channels, int numChannels, int count) noexcept;

    double sampleRate = 44100.0;
    int maxPiece = 0;
    std::array<ramps::TargetMailbox, numParameters> targets;
    std::array<float, numParameters> values{};
    std::atomic<int> postedCeilingMode{ 0 };
    std::atomic<int> limiterLatency{ 0 };

    LinearRamp attack, sustain, mix, trim, ceiling;
    LinearRamp depth;      // the attack and sustain's share, faded out while the stereo mode changes
    LinearRamp listenFade; // the detector's signal in place of the output
    LinearRamp clipFade;   // the soft clip's share
    LinearRamp outputFade; // the output, faded out while the latency changes
    int fadeInWait = 0;    // samples of the limiter's silent delay line still to come out before the fade in
    StereoMode stereoMode = StereoMode::linked, pendingStereoMode = StereoMode::linked;
    CeilingMode ceilingMode = CeilingMode::off, pendingCeilingMode = CeilingMode::off;

    float peakFall = 1.0f, risingAttack = 1.0f, holdingRelease = 1.0f;
    int holdSamples = 0;
    float tunedAttackMs = -1.0f, tunedReleaseMs = -1.0f;
    CutoffGlide highPass, lowPass;
    int glidePhase = 0;
    std::array<FilterState, maxChannels> highPassStates{}, lowPassStates{};
    std::array<Detector, maxChannels> detectors{};
    TruePeakLimiter limiter;

    // One piece each: the detector's channels (mid and side), their filtered signal,
    // the three envelopes and the gain per detector channel,
    // the attack and sustain shares, the dry input, and the ramps' values.
    juce::AudioBuffer<float> work;
    enum WorkRow
    {
        domain0,
        domain1,
        filtered0,
        filtered1,
        peak0,
        peak1,
        rising0,
        rising1,
        holding0,
        holding1,
        gain0,
        gain1,
        attackShare,
        sustainShare,
        dry0,
        dry1,
        rampA,
        rampB,
        rampC,
        numWorkRows
    };
    float* row (WorkRow r) noexcept { return work.getWritePointer (r); }

    float attackExtreme = 0.0f, sustainExtreme = 0.0f; // octaves, this block so far
    std::atomic<std::uint64_t> blockGains{ 0 };
};
} // namespace corvane::studio
