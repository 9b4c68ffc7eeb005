// The detector: the filters, the three envelopes of each detector channel, and
// their ratios turned into each sample's gain.
#include "ShapingKernels.h"
#include "StudioKernels.h"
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
} // namespace

void StudioSignalPath::detect (const float* in0, const float* in1, int numChannels, int count) noexcept
{
    using kernels::Fold;
    const Fold fold = numChannels == 1 ? Fold::single : (stereoMode == StereoMode::linked ? Fold::louder : Fold::apart);
    const auto& table = kernels::active();
    kernels::DetectorRun run{ { in0, in1 != nullptr ? in1 : in0 },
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
        table.detect (run, detectors.data(), fold, high, low, from, to);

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
        float* gains = row (static_cast<WorkRow> (gain0 + c));
        const kernels::GainRun run{ row (static_cast<WorkRow> (peak0 + c)),
                                    row (static_cast<WorkRow> (rising0 + c)),
                                    row (static_cast<WorkRow> (holding0 + c)),
                                    attackAmounts,
                                    sustainAmounts,
                                    attackShares,
                                    sustainShares,
                                    gains };
        kernels::active().gainLaw (run, count);

        furthest (attackShares, attackExtreme);
        furthest (sustainShares, sustainExtreme);
        shaping::activeKernels().exponentiate (gains, count);
    }
    return true;
}
} // namespace corvane::studio
