#pragma once

#include "ParameterTree.h"
#include "StudioSignalPath.h"

namespace corvane::studio
{
// Corvane Studio without a host: its parameters and saved state as the plug-in
// keeps them, each change posted to its signal path as the plug-in posts it, and
// every value posted again on prepare. What the renderer runs; a render through it
// is the plug-in's, bit for bit.
class StudioEngine
{
public:
    StudioEngine();

    StudioEngine (const StudioEngine&) = delete;
    StudioEngine& operator= (const StudioEngine&) = delete;

    void prepare (double sampleRate, int maximumExpectedSamplesPerBlock);
    // One block of numChannels (1 or 2) channels, in place.
    void process (float* const* channels, int numChannels, int numSamples) noexcept
    {
        signalPath.process (channels, numChannels, numChannels, numSamples);
    }

    // Sets a parameter from a plain value, as a host does.
    void set (ParameterIndex index, float plainValue) { parameters.setFromHost (index, plainValue); }
    // The value the signal path was given.
    float get (ParameterIndex index) const noexcept { return parameters.get (index); }

    state::ParameterTree parameters;
    StudioSignalPath signalPath;

private:
    void postAll() noexcept;
};
} // namespace corvane::studio
