#pragma once

#include "RenderFiles.h"
#include "Renderer.h"

#include <functional>
#include <variant>
#include <vector>

// Many inputs at once (--out-dir): files and folders mapped onto outputs, rendered
// in parallel, each exactly as a single render of the same file would be.
namespace corvane::render
{
// The files a folder holds for rendering: .wav .aif .aiff .flac .ogg in any letter
// case, searched recursively, in a stable order.
juce::Array<juce::File> audioFilesIn (const juce::File& folder);

// Every input with its outputs. Refused (exit status 2) before anything is
// rendered: an output folder inside an input folder, two inputs that would write
// the same output, an input that would be overwritten.
std::variant<std::vector<FileJob>, Failure> planBatch (const Options& options);

struct BatchSummary
{
    std::vector<Outcome> outcomes; // one per job, in the jobs' order
    double wallSeconds = 0.0;
    double audioSeconds = 0.0; // of the files rendered
    int failed = 0;
};

// Messages as they happen: a failed file, a clipping warning. Called from worker
// threads, one call at a time.
using MessageCallback = std::function<void (const juce::String&)>;

// Renders the jobs on `jobs` threads (0: one per core). progress is called on the
// calling thread, a few times a second, with the fraction of the audio done.
BatchSummary runBatch (const std::vector<FileJob>& jobs, const Options& options, const MessageCallback& message,
                       const std::function<void (double)>& progress = {});

// "rendered 12 files, 2 failed: 34.5 s of audio in 1.2 s (28x real time)"
juce::String describeBatch (const BatchSummary& summary);

// One entry per job: paths, status and error, and the levels of a rendered file.
juce::String reportJson (const std::vector<FileJob>& jobs, const BatchSummary& summary);

// Writes text to file, appearing whole or not at all.
std::optional<Failure> writeTextFile (const juce::File& file, const juce::String& text);
} // namespace corvane::render
