#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace corvane::render
{
// Below this input level the out/in ratio says nothing useful about the gain.
constexpr float gainInputFloor = 1.0e-4f; // -80 dBFS

// Peak and RMS over every sample of every channel.
struct Levels
{
    float peak = 0.0f;
    double sumOfSquares = 0.0;
    juce::int64 count = 0;

    void add (const float* const* channels, int numChannels, int numSamples);
    double rms() const;
    // Peak over RMS in dB; empty for silence.
    std::optional<double> crestFactorDb() const;
};

// What one pixel column of the plot shows: the extremes of input and output over
// all channels, and the range of the gain applied, where the input was audible.
struct PlotColumn
{
    float inMin = 0.0f, inMax = 0.0f;
    float outMin = 0.0f, outMax = 0.0f;
    float gainMinDb = 0.0f, gainMaxDb = 0.0f;
    bool hasSamples = false;
    bool hasGain = false;
};

// Gathers everything the report and the plot need while the audio streams past,
// so no file is ever held in memory whole.
class Analysis
{
public:
    Analysis (juce::int64 totalSamples, int numPlotColumns);

    // in and out hold the same block before and after processing.
    void addBlock (const float* const* in, const float* const* out, int numChannels, int numSamples);

    const Levels& inputLevels() const { return inLevels; }
    const Levels& outputLevels() const { return outLevels; }
    std::optional<float> largestGainDb() const { return largestGain; }
    juce::int64 largestGainSample() const { return largestGainAt; }
    const std::vector<PlotColumn>& columns() const { return plotColumns; }

private:
    juce::int64 total;
    juce::int64 position = 0;
    Levels inLevels, outLevels;
    std::optional<float> largestGain;
    juce::int64 largestGainAt = -1;
    std::vector<PlotColumn> plotColumns;
};

// 20·log10 |out/in| measured on the channel with the larger input; empty where the
// input is below gainInputFloor. The shaper's gain is the same on every channel.
std::optional<float> gainDbAt (const float* const* in, const float* const* out, int numChannels, int sample);
} // namespace corvane::render
