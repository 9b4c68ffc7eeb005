#pragma once

#include "Analysis.h"
#include "RenderOptions.h"

#include <functional>
#include <optional>

namespace corvane::render
{
enum ExitCode
{
    exitOk = 0,
    exitFailed = 1, // files, formats, state
    exitUsage = 2,  // the command line itself
};

struct AudioDescription
{
    juce::String format; // "WAV", "FLAC", ...
    int bitsPerSample = 0;
    bool floatingPoint = false;
    int numChannels = 0;
    double sampleRate = 0.0;
    juce::int64 numSamples = 0;

    juce::String toString() const;
    double seconds() const { return sampleRate > 0.0 ? static_cast<double> (numSamples) / sampleRate : 0.0; }
};

struct Report
{
    juce::File input, output, plot, stateOut;
    AudioDescription inputAudio, outputAudio;
    juce::String settings;
    int blockSize = 0;
    double prerollSeconds = 0.0;
    Levels inLevels, outLevels;
    std::optional<float> largestBoostDb; // the shaping's own gain, trims divided out
    double largestBoostSeconds = 0.0;
    double wallSeconds = 0.0;    // reading, processing, analysing and writing
    double processSeconds = 0.0; // inside processBlock only
};

struct Outcome
{
    int exitCode = exitOk;
    juce::String error; // one line, set when exitCode != exitOk
    Report report;
};

// Called with the fraction done, from the rendering thread, once per block.
using ProgressCallback = std::function<void (double)>;

// Runs IN through a fresh CorvaneAudioProcessor and writes OUT (and the plot and
// state when asked). On failure nothing is written and no existing file changes.
Outcome render (const Options& options, const ProgressCallback& progress = {});

// The human-readable summary printed after a render.
juce::String formatReport (const Report& report);
} // namespace corvane::render
