#pragma once

#include "DrumSignals.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <utility>
#include <vector>

namespace render_test
{
// A fresh folder for one test, removed with everything in it afterwards.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    juce::File operator/ (const juce::String& name) const { return folder.getChildFile (name); }
    juce::StringArray listing() const;
    const juce::File& path() const { return folder; }

private:
    juce::File folder;
};

struct Audio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool floatingPoint = false;
    juce::String format;
};

// The input files' material: drum-like hits for the shaper to act on.
using corvane::signals::risingHits;

// Writes with the format that owns the file's extension (wav, aiff, flac, ogg).
void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, int bitsPerSample);
Audio readAudio (const juce::File& file);

struct Run
{
    int exitCode = -1;
    juce::String output; // stdout and stderr together
};
Run runRender (const juce::StringArray& args);

using Settings = std::vector<std::pair<juce::String, float>>;

// Silent blocks after which a host has been running long past any start-up glide.
constexpr int runningHostBlocks = 1000;

// What a host does with the plug-in, through the engine (which the processor tests
// hold to the plug-in bit for bit): (state,) parameters, prepare, then a block at
// a time, the last one shorter; silent pre-roll blocks first.
juce::AudioBuffer<float> processLikeAHost (const juce::AudioBuffer<float>& input, double sampleRate, int blockSize,
                                           const Settings& settings, int prerollBlocks = 0, const juce::MemoryBlock* state = nullptr);

// Number of samples that differ; 0 means equal to the bit.
int countDifferences (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);
} // namespace render_test
