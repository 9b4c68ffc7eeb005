#pragma once

#include "Lanes.h"
#include "Log2.h"
#include "StudioKernels.h"
#include "StudioLaw.h"
#include "TruePeakLimiter.h"

// The kernels of StudioKernels.h written once, for the files that build them for
// one instruction set each (StudioKernels*.cpp): `Wide` is the vector for work
// whose samples are independent. Everything here has internal linkage, so that no
// copy built with wider instructions stands in for another at link time.
namespace corvane::studio::kernels
{
namespace
{
constexpr float largestFloat = 3.40282347e+38f;

using lanes::Floats;

// The filters of both channels go in the lanes of one vector (lanes 2 and 3 idle),
// each lane the scalar filter's arithmetic.
Floats pack (float first, float second) noexcept { return Floats{ first, second, 0.0f, 0.0f }; }

Floats pack (const FilterState* states, float FilterState::*member) noexcept { return pack (states[0].*member, states[1].*member); }

bool isFiniteValue (float x) noexcept { return __builtin_isfinite (x); }

void unpack (const FilterStateOf<Floats>& packed, FilterState* states) noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        const FilterState state{ packed.ic1[c], packed.ic2[c] };
        states[c] = isFiniteValue (state.ic1) && isFiniteValue (state.ic2) ? state : FilterState{};
    }
}

template <Fold fold, bool high, bool low>
void runDetector (const DetectorRun& run, EnvelopeState* states, int from, int to) noexcept
{
    // Locals, so that the chains stay in registers rather than going through memory.
    FilterStateOf<Floats> hp{ pack (run.highPass, &FilterState::ic1), pack (run.highPass, &FilterState::ic2) };
    FilterStateOf<Floats> lp{ pack (run.lowPass, &FilterState::ic1), pack (run.lowPass, &FilterState::ic2) };
    const EnvelopeState d[2] = { states[0], states[1] };
    const auto hpc = run.highPassCoefficients;
    const auto lpc = run.lowPassCoefficients;
    const Floats largest = lanes::broadcast (largestFloat), zero = lanes::broadcast (0.0f);
    const Floats holdSamples = lanes::broadcast (static_cast<float> (run.holdSamples));
    Floats peak = pack (d[0].peak, d[1].peak);
    Floats held = pack (static_cast<float> (d[0].held), static_cast<float> (d[1].held));

    // The rising and the holding envelope follow the peak in one vector, the holding
    // one negated (lanes 2 and 3): then both rise with the peak at once and follow it
    // with their coefficient where it lies below them. Negation is exact and rounding
    // symmetric, so each lane holds the bits of its own envelope, negated.
    Floats followers{ d[0].rising, d[1].rising, -d[0].holding, -d[1].holding };
    const Floats followCoefficients{ run.risingAttack, run.risingAttack, run.holdingRelease, run.holdingRelease };
    const lanes::Ints negateUpper{ 0, 0, static_cast<std::int32_t> (0x80000000u), static_cast<std::int32_t> (0x80000000u) };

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
        const auto holding = held > zero;
        const Floats fallen = peak + (x - peak) * run.peakFall;
        peak = lanes::select (x > peak, x, lanes::select (refreshed | holding, peak, fallen));
        held = lanes::select (refreshed, holdSamples, lanes::select (holding, held - 1.0f, zero));

        const Floats target = lanes::floatsOf (lanes::bitsOf (lanes::lowPairTwice (peak)) ^ negateUpper);
        followers = lanes::select (target > followers, followers + (target - followers) * followCoefficients, target);

        // 0 − h rather than −h: a zero comes back as +0, as the envelope itself has it.
        const Floats back = zero - followers;
        constexpr int detected = fold == Fold::apart ? 2 : 1;
        for (int c = 0; c < detected; ++c)
        {
            run.peak[c][i] = peak[c];
            run.rising[c][i] = followers[c];
            run.holding[c][i] = back[2 + c];
        }
    }

    for (int c = 0; c < 2; ++c)
        states[c] = EnvelopeState{ peak[c], followers[c], 0.0f - followers[2 + c], static_cast<int> (held[c]) };

    unpack (hp, run.highPass);
    unpack (lp, run.lowPass);
}

template <Fold fold>
void runFolded (const DetectorRun& run, EnvelopeState* states, bool high, bool low, int from, int to) noexcept
{
    if (high && low)
        runDetector<fold, true, true> (run, states, from, to);
    else if (high)
        runDetector<fold, true, false> (run, states, from, to);
    else if (low)
        runDetector<fold, false, true> (run, states, from, to);
    else
        runDetector<fold, false, false> (run, states, from, to);
}

void detect (const DetectorRun& run, EnvelopeState* states, Fold fold, bool high, bool low, int from, int to) noexcept
{
    if (fold == Fold::single)
        runFolded<Fold::single> (run, states, high, low, from, to);
    else if (fold == Fold::louder)
        runFolded<Fold::louder> (run, states, high, low, from, to);
    else
        runFolded<Fold::apart> (run, states, high, low, from, to);
}

// The gain law of StudioLaw.h, `Wide` samples at a time (the padding gives ratios of 1).
template <typename Wide>
void gainLaw (const GainRun& run, int count) noexcept
{
    const float* const inputs[] = { run.peak, run.rising, run.holding, run.attackAmounts, run.sustainAmounts };
    float* const outputs[] = { run.attackShares, run.sustainShares, run.exponents };
    lanes::forEach<Wide> (inputs, outputs, count, 1.0f,
                          [] (const Wide (&in)[5], Wide (&out)[3])
                          {
                              using lanes::broadcast, lanes::select;
                              const Wide floor = broadcast<Wide> (law::envelopeFloor), one = broadcast<Wide> (1.0f);
                              const Wide limit = broadcast<Wide> (law::ratioLimit), gainLimit = broadcast<Wide> (law::gainLimit);
                              const Wide peakLevel = in[0] + floor;
                              Wide onsetRatio = peakLevel / (in[1] + floor);
                              Wide tailRatio = (in[2] + floor) / peakLevel;
                              // Both are 1 or more but for rounding; below 1 they count as 1.
                              onsetRatio = select (onsetRatio > one, onsetRatio, one);
                              tailRatio = select (tailRatio > one, tailRatio, one);
                              onsetRatio = select (onsetRatio < limit, onsetRatio, limit);
                              tailRatio = select (tailRatio < limit, tailRatio, limit);
                              Wide rise = log2Of (onsetRatio) * law::attackSlope;
                              Wide fall = log2Of (tailRatio) * law::sustainSlope;
                              rise = select (rise < gainLimit, rise, gainLimit);
                              fall = select (fall < gainLimit, fall, gainLimit);
                              out[0] = in[3] * rise;
                              out[1] = in[4] * fall;
                              out[2] = out[0] + out[1];
                          });
}

// See softClip in StudioLaw.h: one division, no library call.
template <typename Wide>
void softClip (const float* in, const float* ceilings, float* out, int count) noexcept
{
    const float* const inputs[] = { in, ceilings };
    float* const outputs[] = { out };
    lanes::forEach<Wide> (inputs, outputs, count, 0.0f,
                          [] (const Wide (&v)[2], Wide (&result)[1])
                          {
                              using lanes::broadcast, lanes::select;
                              const Wide x = v[0], ceilingGain = v[1];
                              const Wide knee = softClip::knee * ceilingGain;
                              const Wide reach = softClip::ceilingReach * ceilingGain;
                              const Wide magnitude = lanes::abs (x);
                              const Wide above = magnitude - knee;
                              Wide bent = knee + above * (reach - knee) / (above + (reach - knee));
                              bent = select (magnitude <= broadcast<Wide> (largestFloat), bent, reach);
                              result[0] = select (magnitude > knee, select (x < broadcast<Wide> (0.0f), -bent, bent), x);
                          });
}

// Each point's sum runs over the taps in order, `Wide` points at a time or one, so
// every point gets the same bits either way.
template <typename Wide>
void truePeaks (const float* line, const float* taps, float* peaks, int count) noexcept
{
    constexpr int tapsPerPhase = TruePeakLimiter::tapsPerPhase, reach = tapsPerPhase / 2;
    constexpr int step = lanes::lanesOf<Wide>;

    const float* first = line - 2 * reach + 1;
    int i = 0;
    for (; i + step <= count; i += step)
    {
        Wide sums[3] = {};
        for (int j = 0; j < tapsPerPhase; ++j)
        {
            const auto x = lanes::load<Wide> (first + i + j);
            for (int phase = 0; phase < 3; ++phase)
                sums[phase] = sums[phase] + taps[phase * tapsPerPhase + j] * x;
        }
        auto peak = lanes::load<Wide> (peaks + i);
        for (const auto candidate :
             { lanes::abs (lanes::load<Wide> (line + i - reach)), lanes::abs (sums[0]), lanes::abs (sums[1]), lanes::abs (sums[2]) })
            peak = lanes::select (candidate > peak, candidate, peak);
        lanes::store (peaks + i, peak);
    }

    for (; i < count; ++i)
    {
        float sums[3] = {};
        for (int j = 0; j < tapsPerPhase; ++j)
            for (int phase = 0; phase < 3; ++phase)
                sums[phase] = sums[phase] + taps[phase * tapsPerPhase + j] * first[i + j];
        float& peak = peaks[i];
        for (const float candidate :
             { __builtin_fabsf (line[i - reach]), __builtin_fabsf (sums[0]), __builtin_fabsf (sums[1]), __builtin_fabsf (sums[2]) })
            peak = candidate > peak ? candidate : peak;
    }
}

template <typename Wide>
constexpr Table tableWith (const char* name) noexcept
{
    return { name, detect, gainLaw<Wide>, softClip<Wide>, truePeaks<Wide> };
}
} // namespace
} // namespace corvane::studio::kernels
