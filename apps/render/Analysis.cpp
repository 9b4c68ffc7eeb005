#include "Analysis.h"

#include <cmath>

namespace corvane::render
{
namespace
{
// One Levels' sums, kept in registers while a block goes by (through the Levels
// themselves, each addition would wait on a store and a load).
struct Running
{
    explicit Running (const Levels& levels) : peak (levels.peak), sumOfSquares (levels.sumOfSquares), beyond (levels.beyondFullScale) {}

    void add (float x)
    {
        peak = std::max (peak, std::abs (x));
        beyond += std::abs (x) > 1.0f ? 1 : 0;
        sumOfSquares += static_cast<double> (x) * static_cast<double> (x);
    }

    void storeInto (Levels& levels, juce::int64 samples) const
    {
        levels.peak = peak;
        levels.sumOfSquares = sumOfSquares;
        levels.beyondFullScale = beyond;
        levels.count += samples;
    }

    float peak;
    double sumOfSquares;
    juce::int64 beyond;
};
} // namespace

void Levels::add (const float* const* channels, int numChannels, int numSamples)
{
    Running running (*this);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            running.add (channels[c][i]);

    running.storeInto (*this, static_cast<juce::int64> (numChannels) * numSamples);
}

// The sums go in the same order as add() would take them; the two run side by
// side, as each is a chain of dependent additions.
void Levels::addBoth (Levels& a, const float* const* aChannels, Levels& b, const float* const* bChannels, int numChannels, int numSamples)
{
    Running runningA (a), runningB (b);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
        {
            runningA.add (aChannels[c][i]);
            runningB.add (bChannels[c][i]);
        }

    runningA.storeInto (a, static_cast<juce::int64> (numChannels) * numSamples);
    runningB.storeInto (b, static_cast<juce::int64> (numChannels) * numSamples);
}

double Levels::rms() const { return count > 0 ? std::sqrt (sumOfSquares / static_cast<double> (count)) : 0.0; }

std::optional<double> Levels::crestFactorDb() const
{
    const double r = rms();

    if (!(r > 0.0) || !(peak > 0.0f))
        return {};

    return 20.0 * std::log10 (static_cast<double> (peak) / r);
}

Analysis::Analysis (juce::int64 totalSamples, int numPlotColumns) :
    total (std::max<juce::int64> (totalSamples, 1)), plotColumns (static_cast<size_t> (std::max (numPlotColumns, 0)))
{
}

void Analysis::addBlock (const float* const* in, const float* const* out, const float* const* trimsOnly, int numChannels, int numSamples)
{
    Levels::addBoth (inLevels, in, outLevels, out, numChannels, numSamples);
    const auto numColumns = static_cast<juce::int64> (plotColumns.size());

    // The logarithm rises with the ratio, so a ratio no further out than the one an
    // extreme came from cannot change that extreme: the dB are worked out only for
    // ratios beyond it (the first ratio, NaN included, sets the extreme as it is).
    // The running figures are kept in locals while the block goes by.
    auto largest = largestBoost;
    auto largestRatio = largestBoostRatio;
    auto largestAt = largestBoostAt;
    const auto first = position;
    position += numSamples;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto ratio = trimsOnly != nullptr ? boostRatioAt (in, out, trimsOnly, numChannels, i) : std::nullopt;

        if (ratio && (!largest || *ratio > largestRatio))
        {
            const float boost = boostDbOf (*ratio);

            if (!largest || boost > *largest)
            {
                largest = boost;
                largestAt = first + i;
            }
            largestRatio = *ratio;
        }

        if (numColumns == 0)
            continue;

        // A file may turn out longer than its header said; the overflow joins the last column.
        auto& column = plotColumns[static_cast<size_t> (std::min ((first + i) * numColumns / total, numColumns - 1))];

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

        if (!ratio)
            continue;

        if (!column.hasBoost)
        {
            column.boostMinDb = column.boostMaxDb = boostDbOf (*ratio);
            column.boostMinRatio = column.boostMaxRatio = *ratio;
            column.hasBoost = true;
        }
        else if (*ratio < column.boostMinRatio)
        {
            column.boostMinDb = std::min (column.boostMinDb, boostDbOf (*ratio));
            column.boostMinRatio = *ratio;
        }
        else if (*ratio > column.boostMaxRatio)
        {
            column.boostMaxDb = std::max (column.boostMaxDb, boostDbOf (*ratio));
            column.boostMaxRatio = *ratio;
        }
    }

    largestBoost = largest;
    largestBoostRatio = largestRatio;
    largestBoostAt = largestAt;
}

void Analysis::addBlockGains (juce::int64 start, const float* const* dry, int numChannels, int numSamples, float attackDb, float sustainDb)
{
    blockGains = true;
    bool audible = false;

    for (int c = 0; c < numChannels && !audible; ++c)
        for (int i = 0; i < numSamples && !audible; ++i)
            audible = std::abs (dry[c][i]) >= boostInputFloor;

    // Silence has no gain to speak of (the blocks after the file that bring out the
    // limiter's look-ahead among them).
    if (!audible)
        return;

    attack.offer (attackDb, start);
    sustain.offer (sustainDb, start);

    const auto numColumns = static_cast<juce::int64> (plotColumns.size());
    if (numColumns == 0)
        return;

    // A file may turn out longer than its header said; the overflow joins the last column.
    const auto columnOf = [&] (juce::int64 sample) { return std::min (sample * numColumns / total, numColumns - 1); };
    const auto first = columnOf (start), last = columnOf (start + numSamples - 1);

    for (auto x = first; x <= last; ++x)
    {
        auto& column = plotColumns[static_cast<size_t> (x)];

        if (!column.hasGains)
        {
            column.attackMinDb = column.attackMaxDb = attackDb;
            column.sustainMinDb = column.sustainMaxDb = sustainDb;
            column.hasGains = true;
            continue;
        }

        column.attackMinDb = std::min (column.attackMinDb, attackDb);
        column.attackMaxDb = std::max (column.attackMaxDb, attackDb);
        column.sustainMinDb = std::min (column.sustainMinDb, sustainDb);
        column.sustainMaxDb = std::max (column.sustainMaxDb, sustainDb);
    }
}
} // namespace corvane::render
