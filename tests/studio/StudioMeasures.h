#pragma once

// What the studio tests measure on the processor's output, written once.

#include "StudioHarness.h"

#include <cmath>
#include <vector>

namespace studiotest
{
// The gain a hit got, in dB: the largest change (furthest from 0 dB, signed) over
// its onset (the first 20 ms) and over its tail (from 80 ms on), among samples
// within 40 dB of the hit's peak, where the ratio means something; and the level
// change (RMS out over in) of each stretch.
struct HitGains
{
    double onsetDb = 0, tailDb = 0, onsetLevelDb = 0, tailLevelDb = 0;
};

inline HitGains hitGains (const std::vector<float>& in, const std::vector<float>& out, double rate = 44100.0)
{
    float peak = 0.0f;
    for (float x : in)
        peak = std::max (peak, std::abs (x));
    const auto gains = gainDb (in, out, 20.0 * std::log10 (static_cast<double> (peak)) - 40.0);
    const auto onsetEnd = static_cast<size_t> (0.02 * rate), tailStart = static_cast<size_t> (0.08 * rate);

    HitGains result;
    double energy[2][2] = {};
    for (size_t i = 0; i < in.size(); ++i)
    {
        const bool onset = i < onsetEnd;
        if (!onset && i < tailStart)
            continue;
        auto& furthest = onset ? result.onsetDb : result.tailDb;
        if (!std::isnan (gains[i]) && std::abs (gains[i]) > std::abs (furthest))
            furthest = gains[i];
        energy[onset ? 0 : 1][0] += static_cast<double> (in[i]) * in[i];
        energy[onset ? 0 : 1][1] += static_cast<double> (out[i]) * out[i];
    }
    result.onsetLevelDb = 10.0 * std::log10 (energy[0][1] / energy[0][0]);
    result.tailLevelDb = 10.0 * std::log10 (energy[1][1] / energy[1][0]);
    return result;
}

// A 4× oversampled peak meter, independent of the limiter's own: a Kaiser-windowed
// sinc of 64 taps a side for each of the three points between two samples, in
// double precision. Samples outside the signal count as silence.
class TruePeakMeter
{
public:
    explicit TruePeakMeter (long tapsEachSide = 64, double kaiserBeta = 10.0) : reach (tapsEachSide), beta (kaiserBeta)
    {
        for (int phase = 1; phase < 4; ++phase)
            for (int j = -reach + 1; j <= reach; ++j)
            {
                const double u = j - phase / 4.0, r = u / reach;
                taps[static_cast<size_t> (phase - 1)][static_cast<size_t> (j + reach - 1)] =
                    std::sin (pi * u) / (pi * u) * besselI0 (beta * std::sqrt (1.0 - r * r)) / besselI0 (beta);
            }
    }

    double peakDb (const Signal& signal) const
    {
        double peak = 0.0;
        for (const auto& channel : signal)
        {
            const auto n = static_cast<long> (channel.size());
            for (long i = 0; i < n; ++i)
            {
                peak = std::max (peak, std::abs (static_cast<double> (channel[static_cast<size_t> (i)])));
                for (const auto& row : taps)
                {
                    double sum = 0.0;
                    for (long j = std::max (-reach + 1L, -i); j <= reach && i + j < n; ++j)
                        sum += channel[static_cast<size_t> (i + j)] * row[static_cast<size_t> (j + reach - 1)];
                    peak = std::max (peak, std::abs (sum));
                }
            }
        }
        return 20.0 * std::log10 (peak);
    }

private:
    long reach;
    double beta;
    static constexpr double pi = 3.141592653589793;

    static double besselI0 (double x)
    {
        double term = 1.0, sum = 1.0;
        for (int k = 1; k < 60; ++k)
        {
            term *= (x / (2.0 * k)) * (x / (2.0 * k));
            sum += term;
        }
        return sum;
    }

    std::vector<std::vector<double>> taps = std::vector<std::vector<double>> (3, std::vector<double> (static_cast<size_t> (2 * reach)));
};

inline double samplePeakDb (const Signal& signal)
{
    float peak = 0.0f;
    for (const auto& channel : signal)
        for (float x : channel)
            peak = std::max (peak, std::abs (x));
    return 20.0 * std::log10 (static_cast<double> (peak));
}
} // namespace studiotest
