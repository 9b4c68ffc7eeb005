// From the gains to the output: shaping each channel, the mix, Listen, the trim and
// the ceiling. A stage whose control stands at its neutral value stands aside, so
// the defaults give the input back bit for bit.
#include "StudioKernels.h"
#include "StudioSignalPath.h"

#include <cstring>

namespace corvane::studio
{
namespace
{
// memcpy needs a non-negative count and rows that do not overlap; every caller here copies between
// distinct rows.
void copy (float* destination, const float* source, int count) noexcept
{
    std::memcpy (destination, source, sizeof (float) * static_cast<size_t> (count));
}

// y·(1 − share) + other·share, sample by sample.
void blend (float* y, const float* other, const float* share, int count) noexcept
{
    // A share of 0 keeps y and 1 gives other; with y = 1, other = 0 and share 0.25 the sample
    // becomes 0.75.
    for (int i = 0; i < count; ++i)
        y[i] = y[i] * (1.0f - share[i]) + other[i] * share[i];
}
} // namespace

// In mid/side the gains scale the domain rows rather than the channels, and left and right are
// rebuilt from them. For example, mid 0.5 with gain 2 and side 0.1 with gain 1 gives left 1.1 and
// right 0.9. Otherwise each channel is multiplied in place.
void StudioSignalPath::applyGains (float* const* channels, int numChannels, int count) noexcept
{
    const float* g0 = row (gain0);
    const float* g1 = row (gain1);

    if (numChannels == 2 && stereoMode == StereoMode::midSide)
    {
        const float* mid = row (domain0);
        const float* side = row (domain1);
        float* left = channels[0];
        float* right = channels[1];
        for (int i = 0; i < count; ++i)
        {
            const float m = mid[i] * g0[i];
            const float s = side[i] * g1[i];
            left[i] = m + s;
            right[i] = m - s;
        }
        return;
    }

    // Only left/right mode gives the second channel its own gain row; mono and linked stereo put
    // gain0 on every channel.
    const bool apart = numChannels == 2 && stereoMode == StereoMode::leftRight;
    for (int channel = 0; channel < numChannels; ++channel)
    {
        float* samples = channels[channel];
        const float* gains = apart && channel == 1 ? g1 : g0;
        for (int i = 0; i < count; ++i)
            samples[i] = samples[i] * gains[i];
    }
}

// The stages run in a fixed order: mix, Listen, trim, soft clip, limiter, output fade. rampA is
// the shares row of each of them in turn, so each stage fills it before reading it.
void StudioSignalPath::finishOutput (float* const* channels, int numChannels, int count) noexcept
{
    float* shares = row (rampA);

    if (!mix.isSettledAt (1.0f))
    {
        // Fully dry copies the dry rows back bit for bit instead of multiplying by zero.
        if (mix.isSettledAt (0.0f))
        {
            for (int channel = 0; channel < numChannels; ++channel)
                copy (channels[channel], row (static_cast<WorkRow> (dry0 + channel)), count);
        }
        else
        {
            mix.fill (shares, count);
            for (int channel = 0; channel < numChannels; ++channel)
            {
                float* y = channels[channel];
                const float* dry = row (static_cast<WorkRow> (dry0 + channel));
                // The weights are the reverse of blend's: the share weights the processed signal
                // and 1 − share the dry one.
                for (int i = 0; i < count; ++i)
                    y[i] = y[i] * shares[i] + dry[i] * (1.0f - shares[i]);
            }
        }
    }

    if (!listenFade.isSettledAt (0.0f))
    {
        // What the detector hears, back in left and right.
        const float* heard[2] = { row (filtered0), row (filtered1) };
        // In mid/side the filtered rows hold mid and side, so they are summed and differenced into
        // the domain rows, used here as scratch, and heard is pointed at those rows.
        if (numChannels == 2 && stereoMode == StereoMode::midSide)
        {
            float* left = row (domain0);
            float* right = row (domain1);
            for (int i = 0; i < count; ++i)
            {
                left[i] = heard[0][i] + heard[1][i];
                right[i] = heard[0][i] - heard[1][i];
            }
            heard[0] = left;
            heard[1] = right;
        }

        const bool whole = listenFade.isSettledAt (1.0f);
        if (!whole)
            listenFade.fill (shares, count);
        for (int channel = 0; channel < numChannels; ++channel)
        {
            if (whole)
                copy (channels[channel], heard[channel], count);
            else
                blend (channels[channel], heard[channel], shares, count);
        }
    }

    if (!trim.isSettledAt (1.0f))
    {
        trim.fill (shares, count);
        for (int channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::multiply (channels[channel], shares, count);
    }

    // The ceiling's gain, for the soft clip and the limiter.
    float* ceilings = row (rampC);
    // The ceiling ramp is filled only when the clip or the limiter reads it. Otherwise advance
    // moves its glide on by count samples, so it stays in step with time.
    const bool clipping = !clipFade.isSettledAt (0.0f), limiting = ceilingMode == CeilingMode::limiter;
    if (clipping || limiting)
        ceiling.fill (ceilings, count);
    else
        ceiling.advance (count);

    if (clipping)
    {
        float* clipped = row (rampB);
        const bool whole = clipFade.isSettledAt (1.0f);
        if (!whole)
            clipFade.fill (shares, count);
        for (int channel = 0; channel < numChannels; ++channel)
        {
            float* y = channels[channel];
            // When fully faded in, the clip writes in place. Part way, it writes into rampB, which
            // is then blended into the channel by the clip fade's share.
            kernels::active().softClip (y, ceilings, whole ? y : clipped, count);
            if (!whole)
                blend (y, clipped, shares, count);
        }
    }

    if (limiting)
        limiter.process (channels, numChannels, count, ceilings);

    // The output fade comes last, after the limiter, so it scales whatever the ceiling stages let
    // through.
    if (!outputFade.isSettledAt (1.0f))
    {
        outputFade.fill (shares, count);
        for (int channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::multiply (channels[channel], shares, count);
    }
}
} // namespace corvane::studio
