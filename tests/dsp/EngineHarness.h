#pragma once

#include "CorvaneEngine.h"
#include "DrumSignals.h"
#include "ReferenceModel.h"

#include <algorithm>
#include <vector>

// Drives the engine the way the plug-in's host does: prepare, parameters from
// plain values through their ranges, then blocks of a chosen size.
class EngineHarness
{
public:
    using Signal = std::vector<std::vector<float>>;

    explicit EngineHarness (int numChannels) : channels (numChannels) {}

    void prepare (double rate, int maximumBlock) { engine.prepare (rate, maximumBlock); }

    void set (const juce::String& id, float value)
    {
        engine.set (static_cast<corvane::ParameterIndex> (engine.parameters.indexOf (id)), value);
    }

    void set (const model::Settings& s)
    {
        set (punchID, s.punch);
        set (speedID, s.speed);
        set (releaseID, s.release);
        set (inputID, s.input);
        set (outputID, s.output);
    }

    // The values the parameters actually took, after snapping to their intervals.
    model::Settings currentSettings() const
    {
        return { engine.get (corvane::punchIndex), engine.get (corvane::speedIndex), engine.get (corvane::releaseIndex),
                 engine.get (corvane::inputIndex), engine.get (corvane::outputIndex) };
    }

    // Processes the signal in place, cut into blocks of blockSize samples.
    void process (Signal& signal, int blockSize)
    {
        const int total = static_cast<int> (signal[0].size());

        for (int start = 0; start < total; start += blockSize)
            processBlock (signal, start, std::min (blockSize, total - start));
    }

    void processBlock (Signal& signal, int start, int n)
    {
        float* pointers[2] = {};
        for (size_t c = 0; c < signal.size(); ++c)
            pointers[c] = signal[c].data() + start;
        engine.process (pointers, std::min (channels, static_cast<int> (signal.size())), n);
    }

    const corvane::SignalPath& path() const noexcept { return engine.signalPath; }

    corvane::CorvaneEngine engine;
    int channels;
};

// The same run through the reference model, block by block.
inline void processModel (model::Pipeline& pipeline, EngineHarness::Signal& signal, int blockSize)
{
    const size_t total = signal[0].size();

    for (size_t start = 0; start < total; start += static_cast<size_t> (blockSize))
    {
        const size_t n = std::min (static_cast<size_t> (blockSize), total - start);
        EngineHarness::Signal block;
        for (auto& channel : signal)
            block.emplace_back (channel.begin() + static_cast<long> (start), channel.begin() + static_cast<long> (start + n));
        pipeline.process (block);
        for (size_t c = 0; c < signal.size(); ++c)
            std::copy (block[c].begin(), block[c].end(), signal[c].begin() + static_cast<long> (start));
    }
}

// The DSP tests' drum-like material (lib/signals), as the harness keeps audio.
inline EngineHarness::Signal drumSignal (int numChannels, int numSamples, double rate, float level = 0.8f)
{
    return corvane::signals::planar (corvane::signals::hitsOverBed (numChannels, numSamples, rate, level));
}
