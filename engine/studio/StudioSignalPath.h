#pragma once

#include "DetectorFilter.h"
#include "LinearRamp.h"
#include "RampHandover.h"
#include "StudioParameters.h"
#include "TruePeakLimiter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

namespace corvane::studio
{
// How the detector's envelopes become gain: the numbers the signal path and the
// tests' model share.
//
// The peak envelope takes each new peak at once and holds it for holdMs while the
// signal keeps coming back to within refreshShare of it; only then does it fall,
// with fallMs, and it stops falling as soon as the signal is back within
// refreshShare. So it does not ripple with a low note's cycles, and a steady tone
// gives a steady envelope. Two envelopes follow it: a rising one (the attack time,
// falling with it at once) and a holding one (rising with it at once, the release
// time). Their ratios in octaves do not depend on the level and are never negative:
//   onset = log2 ((peak + floor) / (rising + floor)), while the rising one lags an attack;
//   tail = log2 ((holding + floor) / (peak + floor)), while the peak falls faster than the hold.
// Both are 0 on a steady tone. The gain in octaves is
//   attack · min (attackSlope · onset, gainLimit) + sustain · min (sustainSlope · tail, gainLimit)
// with attack and sustain from −1 to 1, so 0 % gives exactly 2^0 = 1.
namespace law
{
constexpr float holdMs = 20.0f;
constexpr float refreshShare = 0.8f;
constexpr float fallMs = 10.0f;
constexpr float attackSlope = 2.0f;
constexpr float sustainSlope = 1.0f;
constexpr float gainLimit = 4.0f; // octaves: ±24.1 dB
// Keeps the ratios at 1 in silence; far below any level the detector can meet.
constexpr float envelopeFloor = 1.0e-30f;
// A ratio is held below 2^64 before its logarithm, far beyond where gainLimit cuts in.
constexpr float ratioLimit = 0x1p64f;
constexpr double decibelsPerOctave = 6.020599913279624;
} // namespace law

// How long controls glide (ms): continuous ones, and the fades that let switches
// change without a click.
constexpr double controlGlideMs = 20.0;
constexpr double switchFadeMs = 5.0;

// The soft clip's curve for a ceiling c: linear up to knee·c, then bending towards
// ceilingReach·c, which it never reaches: c·(k + (r − k)·v/(1 + v)) with
// v = (|x|/c − k)/(r − k). Below 1 so that what the curve flattens has room for the
// peaks between its samples.
namespace softClip
{
constexpr float knee = 0.5f;
constexpr float ceilingReach = 0.9f;
} // namespace softClip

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

    struct Detector
    {
        float peak = 0.0f, rising = 0.0f, holding = 0.0f;
        int held = 0; // samples the peak has left to hold
    };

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
