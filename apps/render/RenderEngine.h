#pragma once

#include "Analysis.h"
#include "RenderOptions.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <optional>

namespace corvane::render
{
// A plug-in without a host, as the render loop (Renderer.cpp) runs it: Corvane or
// Corvane Studio, each with its own parameters, state and measure of what its
// shaping did.
class RenderEngine
{
public:
    virtual ~RenderEngine() = default;

    // "Corvane", as the report and the plot name it.
    virtual juce::String productName() const = 0;

    // A saved state file, read as the plug-in reads a host's block: an error message
    // when the file cannot be read or the plug-in would refuse the block.
    virtual juce::String loadState (const juce::File& file) = 0;
    // The values given on the command line, each set as a host sets it.
    virtual void applyParameters (const Options& options) = 0;
    virtual void saveState (juce::MemoryBlock& destData) = 0;
    // "punch 80.00 %, ..." in the parameters' own text form.
    virtual juce::String describeSettings() const = 0;
    // The trim after the shaping, for the advice when an output clips.
    virtual float outputTrimDb() const = 0;

    // As a host prepares before playback. inputWithinFullScale: no sample of the
    // file can lie beyond full scale (integer formats).
    virtual void prepare (double sampleRate, int blockSize, bool inputWithinFullScale) = 0;
    // A block of silence, processed and dropped: a host's pre-roll.
    virtual void processSilence (juce::AudioBuffer<float>& scratch) = 0;
    // Silence until every setting has glided to its target: from then on the engine
    // is where a plug-in a host has been running with these settings is.
    virtual void settle (juce::AudioBuffer<float>& scratch) = 0;
    // How far the output lags the input; the render loop takes it out.
    virtual int latencySamples() const = 0;

    // One block in place, as a host hands it over: the plug-in's processing alone.
    virtual void process (float* const* channels, int numChannels, int numSamples) noexcept = 0;
    // After process(): notes what the block's shaping did, for the block that started
    // at position in the input, whose samples were dry. Returns what the trims alone
    // made of dry, times finalGain, for the analysis to divide out of the output
    // sample by sample; or nothing, where the engine noted its gains itself.
    virtual const float* const* measureShaping (Analysis& analysis, juce::int64 position, const float* const* dry, int numChannels,
                                                int numSamples, std::optional<float> finalGain) = 0;
};

std::unique_ptr<RenderEngine> makeCorvaneEngine();
std::unique_ptr<RenderEngine> makeStudioEngine();

inline std::unique_ptr<RenderEngine> makeRenderEngine (Plugin plugin)
{
    return plugin == Plugin::studio ? makeStudioEngine() : makeCorvaneEngine();
}
} // namespace corvane::render
