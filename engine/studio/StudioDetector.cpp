// The detector: the filters, the three envelopes of each detector channel, and
// their ratios turned into each sample's gain.
#include "Log2.h"
#include "ShapingKernels.h"
#include "StudioSignalPath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvane::studio
{
namespace
{
constexpr float largestFloat = 3.40282347e+38f;

// A sample that is not finite would stay in a filter's states for good.
inline float finiteOrZero (float x) noexcept { return std::abs (x) <= largestFloat ? x : 0.0f; }

// How the channels meet the detector: one channel; two, the louder of them
// detected (linked); two, each detected on its own.
enum class Fold
{
    single,
    louder,
    apart
};

struct Run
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
};

template <typename Detector, Fold fold, bool high, bool low>
void runDetector (const Run& run, Detector* detectors, int from, int to) noexcept
{
    constexpr int channels = fold == Fold::single ? 1 : 2;
    // Locals, so that the chains stay in registers rather than going through memory.
    FilterState hp[2] = { run.highPass[0], run.highPass[1] }, lp[2] = { run.lowPass[0], run.lowPass[1] };
    Detector d[2] = { detectors[0], detectors[1] };
    const auto hpc = run.highPassCoefficients;
    const auto lpc = run.lowPassCoefficients;

    for (int i = from; i < to; ++i)
    {
        float level[2] = {};
        for (int c = 0; c < channels; ++c)
        {
            float v = finiteOrZero (run.in[c][i]);
            if constexpr (high)
                v = hp[c].highPass (hpc, v);
            if constexpr (low)
                v = lp[c].lowPass (lpc, v);
            if constexpr (high || low)
                run.filtered[c][i] = v;
            level[c] = std::abs (v);
        }

        constexpr int detected = fold == Fold::apart ? 2 : 1;
        if constexpr (fold == Fold::louder)
            level[0] = level[0] < level[1] ? level[1] : level[0];

        for (int c = 0; c < detected; ++c)
        {
            // The peak envelope: up at once, held while the signal comes back near it,
            // then falling until it does. Written as selects, so that the loop does
            // not branch on the signal.
            auto& e = d[c];
            const float x = level[c];
            const bool refreshed = x >= law::refreshShare * e.peak;
            const bool holds = e.held > 0;
            const float fallen = e.peak + (x - e.peak) * run.peakFall;
            e.peak = x > e.peak ? x : (refreshed || holds ? e.peak : fallen);
            e.held = refreshed ? run.holdSamples : (holds ? e.held - 1 : 0);

            e.rising = e.peak > e.rising ? e.rising + (e.peak - e.rising) * run.risingAttack : e.peak;
            e.holding = e.peak < e.holding ? e.holding + (e.peak - e.holding) * run.holdingRelease : e.peak;
            run.peak[c][i] = e.peak;
            run.rising[c][i] = e.rising;
            run.holding[c][i] = e.holding;
        }
    }

    for (int c = 0; c < 2; ++c)
    {
        run.highPass[c] = hp[c].isFinite() ? hp[c] : FilterState{};
        run.lowPass[c] = lp[c].isFinite() ? lp[c] : FilterState{};
        detectors[c] = d[c];
    }
}

template <typename Detector, Fold fold>
void runFolded (const Run& run, Detector* detectors, bool high, bool low, int from, int to) noexcept
{
    if (high && low)
        runDetector<Detector, fold, true, true> (run, detectors, from, to);
    else if (high)
        runDetector<Detector, fold, true, false> (run, detectors, from, to);
    else if (low)
        runDetector<Detector, fold, false, true> (run, detectors, from, to);
    else
        runDetector<Detector, fold, false, false> (run, detectors, from, to);
}
} // namespace

void StudioSignalPath::detect (const float* in0, const float* in1, int numChannels, int count) noexcept
{
    const Fold fold = numChannels == 1 ? Fold::single : (stereoMode == StereoMode::linked ? Fold::louder : Fold::apart);
    Run run{ { in0, in1 != nullptr ? in1 : in0 },
             { row (filtered0), row (filtered1) },
             { row (peak0), row (peak1) },
             { row (rising0), row (rising1) },
             { row (holding0), row (holding1) },
             highPassStates.data(),
             lowPassStates.data(),
             {},
             {},
             peakFall,
             risingAttack,
             holdingRelease,
             holdSamples };
    const bool listening = !listenFade.isSettledAt (0.0f);

    for (int from = 0; from < count;)
    {
        // A gliding cutoff moves on every glideStride samples, whatever the blocks.
        const bool gliding = (highPass.active && !highPass.octaves.isSettled()) || (lowPass.active && !lowPass.octaves.isSettled());
        if (gliding && glidePhase == 0)
            updateCutoffs();
        const int to = gliding ? std::min (count, from + glideStride - glidePhase) : count;
        if (gliding)
            glidePhase = (glidePhase + to - from) % glideStride;

        // A filter just switched on starts from silence, the low-pass as though it had
        // long been fed what now reaches it, so that its output does not first fall.
        if (highPass.justActive)
            highPassStates = {};
        if (lowPass.justActive)
            for (size_t c = 0; c < maxChannels; ++c)
            {
                auto ahead = highPassStates[c];
                const float first = finiteOrZero (run.in[c][from]);
                lowPassStates[c].settleLowPassAt (highPass.active ? ahead.highPass (highPass.coefficients, first) : first);
            }
        highPass.justActive = lowPass.justActive = false;

        run.highPassCoefficients = highPass.coefficients;
        run.lowPassCoefficients = lowPass.coefficients;
        const bool high = highPass.active, low = lowPass.active;
        if (fold == Fold::single)
            runFolded<Detector, Fold::single> (run, detectors.data(), high, low, from, to);
        else if (fold == Fold::louder)
            runFolded<Detector, Fold::louder> (run, detectors.data(), high, low, from, to);
        else
            runFolded<Detector, Fold::apart> (run, detectors.data(), high, low, from, to);

        // Listen plays the filtered rows; with no filter they hold the input itself.
        if (listening && !(high || low))
            for (int c = 0; c < numChannels; ++c)
                std::memcpy (run.filtered[c] + from, run.in[c] + from, sizeof (float) * static_cast<size_t> (to - from));

        from = to;
    }
}

bool StudioSignalPath::computeGains (int numDetectors, int count) noexcept
{
    if (attack.isSettledAt (0.0f) && sustain.isSettledAt (0.0f))
    {
        depth.advance (count);
        return false;
    }

    float* attackAmounts = row (rampA);
    float* sustainAmounts = row (rampB);
    attack.fill (attackAmounts, count);
    sustain.fill (sustainAmounts, count);
    if (!depth.isSettledAt (1.0f))
    {
        float* depths = row (rampC);
        depth.fill (depths, count);
        for (int i = 0; i < count; ++i)
        {
            attackAmounts[i] = attackAmounts[i] * depths[i];
            sustainAmounts[i] = sustainAmounts[i] * depths[i];
        }
    }

    float* attackShares = row (attackShare);
    float* sustainShares = row (sustainShare);
    const auto furthest = [count] (const float* shares, float& extreme)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (shares, count);
        const float candidate = -range.getStart() > range.getEnd() ? range.getStart() : range.getEnd();
        extreme = std::abs (candidate) > std::abs (extreme) ? candidate : extreme;
    };

    for (int c = 0; c < numDetectors; ++c)
    {
        const float* peak = row (static_cast<WorkRow> (peak0 + c));
        const float* rising = row (static_cast<WorkRow> (rising0 + c));
        const float* holding = row (static_cast<WorkRow> (holding0 + c));
        float* gains = row (static_cast<WorkRow> (peak0 + c)); // over the peak envelope, sample by sample

        for (int i = 0; i < count; ++i)
        {
            const float peakLevel = peak[i] + law::envelopeFloor;
            float onsetRatio = peakLevel / (rising[i] + law::envelopeFloor);
            float tailRatio = (holding[i] + law::envelopeFloor) / peakLevel;
            // Both are 1 or more but for rounding; below 1 they count as 1.
            onsetRatio = onsetRatio > 1.0f ? (onsetRatio < law::ratioLimit ? onsetRatio : law::ratioLimit) : 1.0f;
            tailRatio = tailRatio > 1.0f ? (tailRatio < law::ratioLimit ? tailRatio : law::ratioLimit) : 1.0f;
            float rise = log2Of (onsetRatio) * law::attackSlope;
            float fall = log2Of (tailRatio) * law::sustainSlope;
            rise = rise < law::gainLimit ? rise : law::gainLimit;
            fall = fall < law::gainLimit ? fall : law::gainLimit;
            attackShares[i] = attackAmounts[i] * rise;
            sustainShares[i] = sustainAmounts[i] * fall;
            gains[i] = attackShares[i] + sustainShares[i];
        }

        furthest (attackShares, attackExtreme);
        furthest (sustainShares, sustainExtreme);
        shaping::activeKernels().exponentiate (gains, count);
    }
    return true;
}
} // namespace corvane::studio
