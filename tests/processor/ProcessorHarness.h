#pragma once

#include "DrumSignals.h"
#include "Parameters.h"
#include "PluginProcessor.h"
#include "dsp/ReferenceModel.h"

#include <functional>
#include <memory>
#include <vector>

// Drives the plug-in's processor the way a host does: layout, prepare,
// parameters through their normalised values, then blocks of a chosen size.
class ProcessorHarness
{
public:
    using Signal = std::vector<std::vector<float>>;

    explicit ProcessorHarness (int numChannels)
    {
        const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        processor.setBusesLayout (layout);
    }

    void prepare (double rate, int maximumBlock) { processor.prepareToPlay (rate, maximumBlock); }

    void set (const juce::String& id, float value)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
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
        auto value = [this] (const juce::String& id) { return processor.valueTreeState.getRawParameterValue (id)->load(); };
        return { value (punchID), value (speedID), value (releaseID), value (inputID), value (outputID) };
    }

    // Processes the signal in place, cut into blocks of blockSize samples.
    void process (Signal& signal, int blockSize)
    {
        const int total = static_cast<int> (signal[0].size());
        juce::MidiBuffer midi;

        for (int start = 0; start < total; start += blockSize)
        {
            const int n = std::min (blockSize, total - start);
            processBlock (signal, start, n, midi);
        }
    }

    void processBlock (Signal& signal, int start, int n, juce::MidiBuffer& midi)
    {
        float* pointers[2] = {};
        for (size_t c = 0; c < signal.size(); ++c)
            pointers[c] = signal[c].data() + start;
        juce::AudioBuffer<float> block (pointers, static_cast<int> (signal.size()), n);
        processor.processBlock (block, midi);
    }

    CorvaneAudioProcessor processor;
};

// The DSP tests' drum-like material (lib/signals), as the harness keeps audio.
inline ProcessorHarness::Signal drumSignal (int numChannels, int numSamples, double rate, float level = 0.8f)
{
    return corvane::signals::planar (corvane::signals::hitsOverBed (numChannels, numSamples, rate, level));
}
