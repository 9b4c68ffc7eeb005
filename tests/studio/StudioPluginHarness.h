/*
 * Wraps the plug-in's processor so tests can give it a mono or stereo bus layout, plain parameter
 * values and fixed-size blocks cut from a planar signal. The constructor sets the layout and
 * prepares at once, so values set afterwards take effect without another prepare, though a test
 * may still prepare again. taken reads back the values the parameters hold as Settings, for
 * building a reference Harness, and sameBits compares outputs by their bytes.
 */
#pragma once

#include "StudioHarness.h"
#include "StudioProcessor.h"

#include <cstring>

// Corvane Studio's processor driven as a host drives it: a layout, prepare, values
// through the parameters, then blocks.
namespace studiotest
{
class PluginHarness
{
public:
    explicit PluginHarness (int numChannels, double rate = 44100.0, int maximumBlock = 512)
    {
        // Any channel count other than 1 gets a stereo layout, and the input and output buses
        // always match.
        const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        processor.setBusesLayout (layout);
        processor.prepareToPlay (rate, maximumBlock);
    }

    void set (ParameterIndex index, float plainValue)
    {
        auto& parameter = processor.parameter (index);
        // Goes through the normalised range with notification, so the value reaches the processor
        // by the same conversion a host's automation would take.
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
    }

    // The values the parameters took, snapped to their steps, for the signal path.
    Settings taken() const
    {
        Settings values;
        for (size_t i = 0; i < corvane::studio::numParameters; ++i)
        {
            const auto index = static_cast<ParameterIndex> (i);
            // Reads the raw atomic value stored under each table id by table position, so
            // ParameterIndex i must name parameterTable[i].
            values[index] = processor.valueTreeState.getRawParameterValue (corvane::studio::parameterTable[i].id)->load();
        }
        return values;
    }

    Signal processed (Signal signal, int blockSize)
    {
        juce::MidiBuffer midi;
        const int total = static_cast<int> (signal[0].size());

        for (int start = 0; start < total; start += blockSize)
        {
            // The signal must have one or two channels to fit this array of pointers.
            float* pointers[2] = {};
            for (size_t c = 0; c < signal.size(); ++c)
                pointers[c] = signal[c].data() + start;
            // The buffer refers to the signal's own memory, so processBlock overwrites the
            // by-value copy in place; the last block is shorter when the length isn't a multiple,
            // e.g. 1000 samples in blocks of 333 end with a block of 1.
            juce::AudioBuffer<float> block (pointers, static_cast<int> (signal.size()), std::min (blockSize, total - start));
            processor.processBlock (block, midi);
        }

        return signal;
    }

    StudioAudioProcessor processor;
};

// Bit for bit, NaN included.
inline bool sameBits (const Signal& a, const Signal& b)
{
    // Comparing bytes rather than floats counts two identical NaNs as equal, which operator==
    // would not, and tells 0 from -0.
    if (a.size() != b.size())
        return false;
    for (size_t c = 0; c < a.size(); ++c)
        if (a[c].size() != b[c].size() || std::memcmp (a[c].data(), b[c].data(), a[c].size() * sizeof (float)) != 0)
            return false;
    return true;
}
} // namespace studiotest
