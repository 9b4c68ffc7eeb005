// The detector: the filters, the three envelopes of each detector channel, and
// their ratios turned into each sample's gain.
#include "Lanes.h"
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
    bool keepFiltered; // for Listen
};

// The filters of both channels go in the lanes of one vector (lanes 2 and 3 idle),
// each lane the scalar filter's arithmetic.
lanes::Floats pack (float first, float second) noexcept { return lanes::Floats{ first, second, 0.0f, 0.0f }; }

lanes::Floats pack (const FilterState* states, float FilterState::*member) noexcept { return pack (states[0].*member, states[1].*member); }

void unpack (const FilterStateOf<lanes::Floats>& packed, FilterState* states) noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        const FilterState state{ packed.ic1[c], packed.ic2[c] };
        states[c] = isFinite (state) ? state : FilterState{};
    }
}

template <typename Detector, Fold fold, bool high, bool low>
void runDetector (const Run& run, Detector* detectors, int from, int to) noexcept
{
    using lanes::Floats;
    // Locals, so that the chains stay in registers rather than going through memory.
    FilterStateOf<Floats> hp{ pack (run.highPass, &FilterState::ic1), pack (run.highPass, &FilterState::ic2) };
    FilterStateOf<Floats> lp{ pack (run.lowPass, &FilterState::ic1), pack (run.lowPass, &FilterState::ic2) };
    Detector d[2] = { detectors[0], detectors[1] };
    const auto hpc = run.highPassCoefficients;
    const auto lpc = run.lowPassCoefficients;
    const Floats largest = lanes::broadcast (largestFloat), zero = lanes::broadcast (0.0f);
    const Floats holdSamples = lanes::broadcast (static_cast<float> (run.holdSamples));
    Floats peak = pack (d[0].peak, d[1].peak), rising = pack (d[0].rising, d[1].rising), holding = pack (d[0].holding, d[1].holding);
    Floats held = pack (static_cast<float> (d[0].held), static_cast<float> (d[1].held));

    for (int i = from; i < to; ++i)
    {
        Floats v = pack (run.in[0][i], fold == Fold::single ? 0.0f : run.in[1][i]);
        // A sample that is not finite would stay in the filters and envelopes for good.
        v = lanes::select (lanes::abs (v) <= largest, v, zero);
        if constexpr (high || low)
        {
            if constexpr (high)
                v = hp.highPass (hpc, v);
            if constexpr (low)
                v = lp.lowPass (lpc, v);
            if (run.keepFiltered)
            {
                run.filtered[0][i] = v[0];
                if constexpr (fold != Fold::single)
                    run.filtered[1][i] = v[1];
            }
        }
        // Linked: the louder channel, in lane 0. The envelopes of each detected lane.
        Floats x = lanes::abs (v);
        if constexpr (fold == Fold::louder)
            x = lanes::select (x > Floats{ x[1] }, x, Floats{ x[1] });

        // The peak envelope: up at once, held while the signal comes back near it,
        // then falling until it does. Selects, lane by lane, so that the loop does not
        // branch on the signal.
        const auto refreshed = x >= law::refreshShare * peak;
        const auto keeps = refreshed | (held > zero);
        const Floats fallen = peak + (x - peak) * run.peakFall;
        peak = lanes::select (x > peak, x, lanes::select (keeps, peak, fallen));
        held = lanes::select (refreshed, holdSamples, lanes::select (held > zero, held - 1.0f, zero));

        rising = lanes::select (peak > rising, rising + (peak - rising) * run.risingAttack, peak);
        holding = lanes::select (peak < holding, holding + (peak - holding) * run.holdingRelease, peak);

        constexpr int detected = fold == Fold::apart ? 2 : 1;
        for (int c = 0; c < detected; ++c)
        {
            run.peak[c][i] = peak[c];
            run.rising[c][i] = rising[c];
            run.holding[c][i] = holding[c];
        }
    }

    for (int c = 0; c < 2; ++c)
        d[c] = Detector{ peak[c], rising[c], holding[c], static_cast<int> (held[c]) };

    unpack (hp, run.highPass);
    unpack (lp, run.lowPass);
    detectors[0] = d[0];
    detectors[1] = d[1];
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
             holdSamples,
             !listenFade.isSettledAt (0.0f) };
    const bool listening = run.keepFiltered;

    for (int from = 0; from < count;)
    {
        // A gliding cutoff moves on every glideStride samples, whatever the blocks.
        const bool gliding = (highPass.active && !highPass.octaves.isSettled()) || (lowPass.active && !lowPass.octaves.isSettled());
        if (gliding && glidePhase == 0)
            updateCutoffs();
        const int to = gliding ? std::min (count, from + glideStride - glidePhase) : count;
        // Each glide starts its strides afresh, wherever the blocks ended the last one.
        glidePhase = gliding ? (glidePhase + to - from) % glideStride : 0;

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
        const float* const inputs[] = { row (static_cast<WorkRow> (peak0 + c)), row (static_cast<WorkRow> (rising0 + c)),
                                        row (static_cast<WorkRow> (holding0 + c)), attackAmounts, sustainAmounts };
        float* const outputs[] = { attackShares, sustainShares, row (static_cast<WorkRow> (gain0 + c)) };

        // Four samples at a time (the padding gives ratios of 1).
        lanes::forEach (inputs, outputs, count, 1.0f,
                        [] (const lanes::Floats (&in)[5], lanes::Floats (&out)[3])
                        {
                            using namespace lanes;
                            const Floats floor = broadcast (law::envelopeFloor), one = broadcast (1.0f);
                            const Floats limit = broadcast (law::ratioLimit), gainLimit = broadcast (law::gainLimit);
                            const Floats peakLevel = in[0] + floor;
                            Floats onsetRatio = peakLevel / (in[1] + floor);
                            Floats tailRatio = (in[2] + floor) / peakLevel;
                            // Both are 1 or more but for rounding; below 1 they count as 1.
                            onsetRatio = select (onsetRatio > one, onsetRatio, one);
                            tailRatio = select (tailRatio > one, tailRatio, one);
                            onsetRatio = select (onsetRatio < limit, onsetRatio, limit);
                            tailRatio = select (tailRatio < limit, tailRatio, limit);
                            Floats rise = log2Of (onsetRatio) * law::attackSlope;
                            Floats fall = log2Of (tailRatio) * law::sustainSlope;
                            rise = select (rise < gainLimit, rise, gainLimit);
                            fall = select (fall < gainLimit, fall, gainLimit);
                            out[0] = in[3] * rise;
                            out[1] = in[4] * fall;
                            out[2] = out[0] + out[1];
                        });
        float* gains = outputs[2];

        furthest (attackShares, attackExtreme);
        furthest (sustainShares, sustainExtreme);
        shaping::activeKernels().exponentiate (gains, count);
    }
    return true;
}
} // namespace corvane::studio
