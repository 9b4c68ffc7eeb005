#pragma once

#include "DetectorFilter.h"

// The per-sample work of Corvane Studio's signal path, built once per instruction
// set: the baseline (four lanes: SSE2 on x86-64, NEON on arm64), AVX2 and AVX-512
// (eight and sixteen lanes where samples are independent; four lanes, with blends
// and more registers, on the detector's chains). Which one runs follows the shaping
// kernels' path (ShapingKernels.h), so the tests that force each path test these
// too. Every build does the same float operations in the same order lane by lane,
// without fused multiply-adds: the bits are the same on every path.
namespace corvane::studio::kernels
{
// One detector channel's envelopes between blocks.
struct EnvelopeState
{
    float peak = 0.0f, rising = 0.0f, holding = 0.0f;
    int held = 0; // samples the peak has left to hold
};

// How the channels meet the detector: one channel; two, the louder of them
// detected (linked); two, each detected on its own.
enum class Fold
{
    single,
    louder,
    apart
};

// One stretch of the detector: the filters (each one or both may stand aside) and
// the envelopes, samples from..to of the rows.
struct DetectorRun
{
    const float* in[2];
    float* filtered[2];
    float* peak[2];
    float* rising[2];
    float* holding[2];
    FilterState* highPass;
    FilterState* lowPass;
    FilterCoefficients highPassCoefficients, lowPassCoefficients;
    float peakFall, risingAttack, holdingRelease;
    int holdSamples;
    bool keepFiltered; // for Listen
};

// One detector channel's gain law over a piece: each sample's attack and sustain
// shares (octaves) and their sum, the gain's exponent.
struct GainRun
{
    const float* peak;
    const float* rising;
    const float* holding;
    const float* attackAmounts;
    const float* sustainAmounts;
    float* attackShares;
    float* sustainShares;
    float* exponents;
};

struct Table
{
    const char* name;
    void (*detect) (const DetectorRun& run, EnvelopeState* states, Fold fold, bool high, bool low, int from, int to) noexcept;
    void (*gainLaw) (const GainRun& run, int count) noexcept;
    // The soft clip (see softClip in StudioSignalPath.h) of count samples of in,
    // each against its ceiling gain, into out (which may be in).
    void (*softClip) (const float* in, const float* ceilings, float* out, int count) noexcept;
    // The true-peak limiter's estimate for one channel (TruePeakLimiter.cpp): for
    // each of count points, the largest of peaks[i], |line[i − reach]| and the three
    // interpolated phases after it, from line[i − 2·reach + 1 ..] with taps (three
    // phases of TruePeakLimiter::tapsPerPhase = 2·reach each).
    void (*truePeaks) (const float* line, const float* taps, float* peaks, int count) noexcept;
};

// The kernels of the shaping path in use.
const Table& active() noexcept;

// Each instruction set's table, defined in the file built for it.
extern const Table baselineTable;
extern const Table avx2Table;
extern const Table avx512Table;
} // namespace corvane::studio::kernels
