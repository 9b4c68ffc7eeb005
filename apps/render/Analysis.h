#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <optional>
#include <vector>

namespace corvane::render
{
// Below this input level the boost is not measured: there is nothing to hear.
constexpr float boostInputFloor = 1.0e-4f; // -80 dBFS

// Peak and RMS over every sample of every channel.
struct Levels
{
    float peak = 0.0f;
    double sumOfSquares = 0.0;
    juce::int64 count = 0;
    juce::int64 beyondFullScale = 0; // samples an integer format cannot hold

    void add (const float* const* channels, int numChannels, int numSamples);
    // a.add (aChannels, …) and b.add (bChannels, …), faster.
    static void addBoth (Levels& a, const float* const* aChannels, Levels& b, const float* const* bChannels, int numChannels,
                         int numSamples);
    double rms() const;
    // Peak over RMS in dB; empty for silence.
    std::optional<double> crestFactorDb() const;
};

// What one pixel column of the plot shows: the extremes of input and output over
// all channels, and the range of the boost applied, where the input was audible.
struct PlotColumn
{
    float inMin = 0.0f, inMax = 0.0f;
    float outMin = 0.0f, outMax = 0.0f;
    float boostMinDb = 0.0f, boostMaxDb = 0.0f;
    float boostMinRatio = 0.0f, boostMaxRatio = 0.0f; // the ratios the extremes came from
    bool hasSamples = false;
    bool hasBoost = false;
    // Corvane Studio: the range of its attack and sustain gains over the blocks here.
    float attackMinDb = 0.0f, attackMaxDb = 0.0f, sustainMinDb = 0.0f, sustainMaxDb = 0.0f;
    bool hasGains = false;
};

// A gain the shaping applied, the furthest from 0 dB, and where (in samples).
struct LargestGain
{
    std::optional<float> db;
    juce::int64 sample = 0;

    void offer (float candidateDb, juce::int64 at)
    {
        if (!db || std::abs (candidateDb) > std::abs (*db))
        {
            db = candidateDb;
            sample = at;
        }
    }
};

// Gathers everything the report and the plot need while the audio streams past,
// so no file is ever held in memory whole.
class Analysis
{
public:
    Analysis (juce::int64 totalSamples, int numPlotColumns);

    // in and out hold one block before and after processing; trimsOnly is what the
    // trims alone made of in (see boostDbAt), or null where the gains come from
    // addBlockGains.
    void addBlock (const float* const* in, const float* const* out, const float* const* trimsOnly, int numChannels, int numSamples);

    // The attack and sustain gains a block applied, from its first sample on, where
    // its input (dry) rises above boostInputFloor anywhere: Corvane Studio's own
    // figures, one pair per block.
    void addBlockGains (juce::int64 start, const float* const* dry, int numChannels, int numSamples, float attackDb, float sustainDb);
    bool hasBlockGains() const { return blockGains; }
    const LargestGain& largestAttack() const { return attack; }
    const LargestGain& largestSustain() const { return sustain; }

    const Levels& inputLevels() const { return inLevels; }
    const Levels& outputLevels() const { return outLevels; }
    std::optional<float> largestBoostDb() const { return largestBoost; }
    juce::int64 largestBoostSample() const { return largestBoostAt; }
    const std::vector<PlotColumn>& columns() const { return plotColumns; }

private:
    juce::int64 total;
    juce::int64 position = 0;
    Levels inLevels, outLevels;
    std::optional<float> largestBoost;
    float largestBoostRatio = 0.0f;
    juce::int64 largestBoostAt = -1;
    bool blockGains = false;
    LargestGain attack, sustain;
    std::vector<PlotColumn> plotColumns;
};

// The shaping's own gain, |out / trimsOnly|, measured on the channel with the larger
// input (the gain is the same on every channel); empty where the input is below
// boostInputFloor.
inline std::optional<float> boostRatioAt (const float* const* in, const float* const* out, const float* const* trimsOnly, int numChannels,
                                          int sample)
{
    int loudest = 0;

    for (int c = 1; c < numChannels; ++c)
        if (std::abs (in[c][sample]) > std::abs (in[loudest][sample]))
            loudest = c;

    if (!(std::abs (in[loudest][sample]) >= boostInputFloor))
        return {};

    return std::abs (out[loudest][sample]) / std::abs (trimsOnly[loudest][sample]);
}

// A boost ratio in dB.
inline float boostDbOf (float ratio) { return 20.0f * std::log10 (ratio); }
} // namespace corvane::render
