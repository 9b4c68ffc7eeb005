#include "HitMeasures.h"

#include <algorithm>
#include <cmath>

namespace corvane::signals
{
std::vector<double> gainDb (const std::vector<float>& in, const std::vector<float>& out, double floorDbfs)
{
    const double floor = std::pow (10.0, floorDbfs / 20.0);
    std::vector<double> gains (in.size(), std::nan (""));
    for (size_t i = 0; i < in.size(); ++i)
        if (std::abs (in[i]) >= floor)
            gains[i] = 20.0 * std::log10 (std::abs (static_cast<double> (out[i]) / in[i]));
    return gains;
}

HitGains hitGains (const Channels& in, const Channels& out, double rate, const std::vector<double>& onsets)
{
    float peak = 0.0f;
    for (const auto& channel : in)
        for (float x : channel)
            peak = std::max (peak, std::abs (x));
    const double floorDbfs = 20.0 * std::log10 (static_cast<double> (peak)) - 40.0;
    const auto total = static_cast<long> (in[0].size());
    const auto sampleAt = [&] (double seconds) { return std::min (total, static_cast<long> (std::round (seconds * rate))); };

    HitGains result;
    double energy[2][2] = {}; // [onset, tail][in, out]
    for (size_t c = 0; c < in.size(); ++c)
    {
        const auto gains = gainDb (in[c], out[c], floorDbfs);
        const auto add = [&] (bool onset, long first, long end)
        {
            auto& furthest = onset ? result.onsetDb : result.tailDb;
            auto& sums = energy[onset ? 0 : 1];
            for (auto i = static_cast<size_t> (std::max (0L, first)); i < static_cast<size_t> (std::max (0L, end)); ++i)
            {
                if (!std::isnan (gains[i]) && std::abs (gains[i]) > std::abs (furthest))
                    furthest = gains[i];
                sums[0] += static_cast<double> (in[c][i]) * in[c][i];
                sums[1] += static_cast<double> (out[c][i]) * out[c][i];
            }
        };

        for (size_t k = 0; k < onsets.size(); ++k)
        {
            const long next = k + 1 < onsets.size() ? sampleAt (onsets[k + 1]) : total;
            add (true, sampleAt (onsets[k]), std::min (next, sampleAt (onsets[k] + onsetSeconds)));
            add (false, sampleAt (onsets[k] + tailFromSeconds), next);
        }
    }

    result.onsetLevelDb = 10.0 * std::log10 (energy[0][1] / energy[0][0]);
    result.tailLevelDb = 10.0 * std::log10 (energy[1][1] / energy[1][0]);
    return result;
}

HitGains hitGains (const std::vector<float>& in, const std::vector<float>& out, double rate, const std::vector<double>& onsets)
{
    return hitGains (Channels{ in }, Channels{ out }, rate, onsets);
}

double samplePeakDb (const Channels& signal)
{
    float peak = 0.0f;
    for (const auto& channel : signal)
        for (float x : channel)
            peak = std::max (peak, std::abs (x));
    return 20.0 * std::log10 (static_cast<double> (peak));
}

namespace
{
constexpr double pi = 3.141592653589793;

double besselI0 (double x)
{
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 60; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}
} // namespace

TruePeakMeter::TruePeakMeter (long tapsEachSide, double kaiserBeta) :
    reach (tapsEachSide), taps (3, std::vector<double> (static_cast<size_t> (2 * tapsEachSide)))
{
    for (int phase = 1; phase < 4; ++phase)
        for (long j = -reach + 1; j <= reach; ++j)
        {
            const double u = static_cast<double> (j) - phase / 4.0, r = u / static_cast<double> (reach);
            taps[static_cast<size_t> (phase - 1)][static_cast<size_t> (j + reach - 1)] =
                std::sin (pi * u) / (pi * u) * besselI0 (kaiserBeta * std::sqrt (1.0 - r * r)) / besselI0 (kaiserBeta);
        }
}

double TruePeakMeter::peakDb (const Channels& signal) const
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
} // namespace corvane::signals
