#include "TruePeakLimiter.h"

#include "StudioKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvane::studio
{
namespace
{
constexpr double pi = 3.141592653589793;
// The Kaiser window's shape: with 32 taps a phase, flat within 0.01 dB up to 0.44
// of the rate (19.4 kHz at 44.1 kHz), where noisy drums still have peaks to find.
constexpr double kaiserBeta = 6.0;

// The zeroth-order modified Bessel function, by its power series.
double besselI0 (double x)
{
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 50 && term > 1.0e-17 * sum; ++k)
    {
        const double half = x / (2.0 * k);
        term *= half * half;
        sum += term;
    }
    return sum;
}

// A released gain this close to 1 is 1: the release would otherwise stop an ulp short.
constexpr float nearlyOne = 1.0f - 0x1p-20f;
} // namespace

int TruePeakLimiter::windowFor (double sampleRate) noexcept
{
    return std::max (1, static_cast<int> (std::lround (lookAheadMs * 0.001 * sampleRate)));
}

int TruePeakLimiter::latencyFor (double sampleRate) noexcept { return reach + windowFor (sampleRate) - 1 + reach; }

void TruePeakLimiter::prepare (double sampleRate, int maximumBlock)
{
    maxBlock = std::max (1, maximumBlock);
    window = windowFor (sampleRate);
    holdLength = window + 2 * reach;
    delay = latencyFor (sampleRate);
    releaseCoefficient = static_cast<float> (1.0 - std::exp (-1.0 / (releaseMs * 0.001 * sampleRate)));
    targetRatio = static_cast<float> (std::pow (10.0, -marginDb / 20.0));

    // Phase p/4 interpolates between x[q] and x[q + 1] from x[q - reach + 1 .. q + reach].
    for (int phase = 1; phase <= 3; ++phase)
    {
        float* row = taps.data() + (phase - 1) * tapsPerPhase;
        double total = 0.0;
        std::array<double, tapsPerPhase> exact{};
        for (int j = 0; j < tapsPerPhase; ++j)
        {
            const double u = (j - reach + 1) - phase / 4.0; // distance from the point in samples
            const double sinc = std::sin (pi * u) / (pi * u);
            const double ratio = u / reach;
            const double kaiser = besselI0 (kaiserBeta * std::sqrt (std::max (0.0, 1.0 - ratio * ratio))) / besselI0 (kaiserBeta);
            exact[static_cast<size_t> (j)] = sinc * kaiser;
            total += exact[static_cast<size_t> (j)];
        }
        // Unity at DC: a steady level reads as itself between the samples too.
        for (size_t j = 0; j < exact.size(); ++j)
            row[j] = static_cast<float> (exact[j] / total);
    }

    for (auto& line : lines)
        line.assign (static_cast<size_t> (delay + maxBlock), 0.0f);
    peaks.assign (static_cast<size_t> (maxBlock), 0.0f);
    held.assign (static_cast<size_t> (holdLength + 1), Held{ 1.0f, 0 });
    averaged.assign (static_cast<size_t> (window), 1.0f);
    reset();
}

void TruePeakLimiter::reset() noexcept
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);
    heldFront = heldCount = 0;
    position = 0;
    released = 1.0f;
    std::fill (averaged.begin(), averaged.end(), 1.0f);
    averagedNext = belowOne = 0;
    sum = static_cast<double> (window);
    leastGain = 1.0f;
}

void TruePeakLimiter::estimatePeaks (int numChannels, int count) noexcept
{
    std::fill (peaks.begin(), peaks.begin() + count, 0.0f);
    const auto& table = kernels::active();

    for (int channel = 0; channel < numChannels; ++channel)
    {
        // The block's newest sample t = delay + i is the interpolator's last tap for
        // the point q = t - reach.
        const float* line = lines[static_cast<size_t> (channel)].data() + delay;
        table.truePeaks (line, taps.data(), peaks.data(), count);
    }
}

float TruePeakLimiter::gainFor (float peak, float ceiling) noexcept
{
    const float target = ceiling * targetRatio;
    const float needed = peak > target ? target / peak : 1.0f;
    ++position;

    // The least gain of the hold window, from the gains below 1 that a later, lower
    // one has not overruled.
    const int capacity = static_cast<int> (held.size());
    if (needed < 1.0f)
    {
        while (heldCount > 0 && held[static_cast<size_t> ((heldFront + heldCount - 1) % capacity)].gain >= needed)
            --heldCount;
        held[static_cast<size_t> ((heldFront + heldCount) % capacity)] = { needed, position };
        ++heldCount;
    }
    if (heldCount > 0 && held[static_cast<size_t> (heldFront)].position <= position - holdLength)
    {
        heldFront = (heldFront + 1) % capacity;
        --heldCount;
    }
    const float hold = heldCount > 0 ? held[static_cast<size_t> (heldFront)].gain : 1.0f;

    // Down at once, back up slowly.
    released = released + (1.0f - released) * releaseCoefficient;
    released = released > nearlyOne ? 1.0f : released;
    released = std::min (released, hold);

    // The moving average; exactly 1 while its whole window is.
    auto& leaving = averaged[static_cast<size_t> (averagedNext)];
    belowOne += (released < 1.0f ? 1 : 0) - (leaving < 1.0f ? 1 : 0);
    sum += static_cast<double> (released) - static_cast<double> (leaving);
    leaving = released;
    averagedNext = averagedNext + 1 == window ? 0 : averagedNext + 1;

    if (belowOne == 0)
    {
        sum = static_cast<double> (window);
        return 1.0f;
    }
    return std::min (1.0f, static_cast<float> (sum / window));
}

void TruePeakLimiter::process (float* const* channels, int numChannels, int count, const float* ceiling) noexcept
{
    numChannels = std::min (numChannels, maxChannels);
    leastGain = 1.0f;

    for (int start = 0; start < count; start += maxBlock)
    {
        const int n = std::min (maxBlock, count - start);

        for (int channel = 0; channel < numChannels; ++channel)
            std::memcpy (lines[static_cast<size_t> (channel)].data() + delay, channels[channel] + start,
                         sizeof (float) * static_cast<size_t> (n));

        estimatePeaks (numChannels, n);

        for (int i = 0; i < n; ++i)
        {
            const float gain = gainFor (peaks[static_cast<size_t> (i)], ceiling[start + i]);
            leastGain = std::min (leastGain, gain);
            for (int channel = 0; channel < numChannels; ++channel)
                channels[channel][start + i] = lines[static_cast<size_t> (channel)][static_cast<size_t> (i)] * gain;
        }

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto& line = lines[static_cast<size_t> (channel)];
            std::memmove (line.data(), line.data() + n, sizeof (float) * static_cast<size_t> (delay));
        }
    }
}
} // namespace corvane::studio
