#pragma once

#include "ParameterTree.h"
#include "SignalPath.h"

namespace corvane
{
// Corvane without a host: its parameters and saved state as the plug-in keeps
// them, wired to its signal path as the plug-in's are. What the renderer and the
// DSP tests and benchmarks run; a render through it is the plug-in's, bit for bit.
class CorvaneEngine
{
public:
    CorvaneEngine();

    CorvaneEngine (const CorvaneEngine&) = delete;
    CorvaneEngine& operator= (const CorvaneEngine&) = delete;

    void prepare (double sampleRate, int maximumExpectedSamplesPerBlock);
    // One block of numChannels (1 or 2) channels, in place.
    void process (float* const* channels, int numChannels, int numSamples) noexcept
    {
        signalPath.process (channels, numChannels, numChannels, numSamples);
    }
    // The same where every shaping factor is known to be 1 (see SignalPath).
    void processTrimsOnly (float* const* channels, int numChannels, int numSamples) noexcept
    {
        signalPath.processTrimsOnly (channels, numChannels, numChannels, numSamples);
    }

    // Sets a parameter from a plain value, as a host does.
    void set (ParameterIndex index, float plainValue) { parameters.setFromHost (index, plainValue); }
    // The value the signal path was given.
    float get (ParameterIndex index) const noexcept { return parameters.get (index); }

    state::ParameterTree parameters;
    SignalPath signalPath;
};
} // namespace corvane
