#include "Analysis.h"

#include <cmath>

namespace corvane::render
{
void Levels::add (const float* const* channels, int numChannels, int numSamples)
{
    for (int c = 0; c < numChannels; ++c)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = channels[c][i];
            peak = std::max (peak, std::abs (x));
            beyondFullScale += std::abs (x) > 1.0f ? 1 : 0;
            sumOfSquares += static_cast<double> (x) * static_cast<double> (x);
        }
    }

    count += static_cast<juce::int64> (numChannels) * numSamples;
}

double Levels::rms() const { return count > 0 ? std::sqrt (sumOfSquares / static_cast<double> (count)) : 0.0; }

std::optional<double> Levels::crestFactorDb() const
{
    const double r = rms();

    if (!(r > 0.0) || !(peak > 0.0f))
        return {};

    return 20.0 * std::log10 (static_cast<double> (peak) / r);
}

std::optional<float> boostDbAt (const float* const* in, const float* const* out, const float* const* trimsOnly, int numChannels, int sample)
{
    int loudest = 0;

    for (int c = 1; c < numChannels; ++c)
        if (std::abs (in[c][sample]) > std::abs (in[loudest][sample]))
            loudest = c;

    if (!(std::abs (in[loudest][sample]) >= boostInputFloor))
        return {};

    return 20.0f * std::log10 (std::abs (out[loudest][sample]) / std::abs (trimsOnly[loudest][sample]));
}

Analysis::Analysis (juce::int64 totalSamples, int numPlotColumns) :
    total (std::max<juce::int64> (totalSamples, 1)), plotColumns (static_cast<size_t> (std::max (numPlotColumns, 0)))
{
}

void Analysis::addBlock (const float* const* in, const float* const* out, const float* const* trimsOnly, int numChannels, int numSamples)
{
    inLevels.add (in, numChannels, numSamples);
    outLevels.add (out, numChannels, numSamples);
    const auto numColumns = static_cast<juce::int64> (plotColumns.size());

    for (int i = 0; i < numSamples; ++i, ++position)
    {
        const auto boost = boostDbAt (in, out, trimsOnly, numChannels, i);

        if (boost && (!largestBoost || *boost > *largestBoost))
        {
            largestBoost = boost;
            largestBoostAt = position;
        }

        if (numColumns == 0)
            continue;

        // A file may turn out longer than its header said; the overflow joins the last column.
        auto& column = plotColumns[static_cast<size_t> (std::min (position * numColumns / total, numColumns - 1))];

        for (int c = 0; c < numChannels; ++c)
        {
            const float x = in[c][i], y = out[c][i];

            if (!column.hasSamples)
            {
                column.inMin = column.inMax = x;
                column.outMin = column.outMax = y;
                column.hasSamples = true;
            }

            column.inMin = std::min (column.inMin, x);
            column.inMax = std::max (column.inMax, x);
            column.outMin = std::min (column.outMin, y);
            column.outMax = std::max (column.outMax, y);
        }

        if (boost)
        {
            column.boostMinDb = column.hasBoost ? std::min (column.boostMinDb, *boost) : *boost;
            column.boostMaxDb = column.hasBoost ? std::max (column.boostMaxDb, *boost) : *boost;
            column.hasBoost = true;
        }
    }
}
} // namespace corvane::render
