#pragma once

#include "Analysis.h"
#include "InputAudio.h"
#include "PendingFile.h"
#include "RenderFiles.h"
#include "RenderOptions.h"

#include <functional>
#include <optional>
#include <variant>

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
    juce::String format;   // "WAV", "FLAC", ...
    juce::String encoding; // "24-bit", "32-bit float", "u-law", ...; empty for lossy codecs
    int numChannels = 0;
    double sampleRate = 0.0;
    juce::int64 numSamples = 0;

    juce::String toString() const;
    double seconds() const { return sampleRate > 0.0 ? static_cast<double> (numSamples) / sampleRate : 0.0; }
};

// A gain the shaping applied and when, in seconds from the start.
struct TimedGain
{
    std::optional<float> db;
    double seconds = 0.0;
};

struct Report
{
    Plugin plugin = Plugin::corvane;
    juce::String product; // "Corvane"
    juce::File input, output, plot, stateOut;
    bool outputClips = false;                 // integer samples: beyond full scale is cut off
    AudioDescription inputAudio, outputAudio; // inputAudio.numSamples: the samples present
    InputCheck inputCheck;                    // declared and present length, streamed, ending early
    juce::String inputWarning;                // lengthWarning(), when the header and the audio disagree
    juce::String settings;
    float outputTrimDb = 0.0f;
    std::optional<double> finalGainDb; // --peak's gain after the processor
    int blockSize = 0;
    std::optional<double> prerollSeconds; // as Options::prerollSeconds
    Levels inLevels, outLevels;
    std::optional<float> largestBoostDb; // the shaping's own gain, trims divided out
    double largestBoostSeconds = 0.0;
    // Corvane Studio's in its place: the block gains furthest from 0 dB.
    TimedGain largestAttack, largestSustain;
    double wallSeconds = 0.0;    // reading, processing, analysing and writing
    double processSeconds = 0.0; // inside processBlock only
};

struct Outcome
{
    int exitCode = exitOk;
    juce::String error; // one line, set when exitCode != exitOk
    Report report;
    // A job that left its outputs to the caller: they are written whole but neither
    // forced to disk nor in place yet (see FileJob::leaveOutputsPending).
    std::vector<std::shared_ptr<files::PendingFile>> pendingOutputs;
};

// Called from the rendering thread once per block with the samples (per channel)
// done so far in this file and its length.
using ProgressCallback = std::function<void (juce::int64 done, juce::int64 total)>;

// One input and where its results go; plot and stateOut may be empty.
struct FileJob
{
    juce::File input, output, plot, stateOut;
    std::optional<float> finalGain; // a gain after the processor decided beforehand (--peak with --same-gain)
    // Hands the finished temporaries to the caller instead of forcing each to disk
    // and moving it into place: a batch does that for many files with one sync.
    bool leaveOutputsPending = false;
};

// Runs job.input through a fresh engine (options.plugin's) with the settings of
// options and writes the job's outputs. On failure nothing is written and no
// existing file changes.
Outcome renderFile (const FileJob& job, const Options& options, const ProgressCallback& progress = {});

// The peak (linear) of what the processor makes of job.input with options' settings,
// as renderFile would write it without a final gain; nothing is written.
std::variant<float, Failure> measureOutputPeak (const FileJob& job, const Options& options);

// The gain after the processor that puts peak at peakDbfs; 1 for silence.
float gainForPeak (float peak, double peakDbfs);

// The single render of options.input into options.output.
Outcome render (const Options& options, const ProgressCallback& progress = {});

// ", pre-roll 1 s" and the like, for reports and plots; empty by default.
juce::String describePreroll (const std::optional<double>& prerollSeconds);

// The human-readable summary printed after a render.
juce::String formatReport (const Report& report);

// One line when the output went beyond full scale (clipped in an integer format,
// or above 0 dBFS in a float one), with an output trim that would avoid it; empty
// otherwise.
juce::String clippingWarning (const Report& report);
} // namespace corvane::render
