/*
 * Runs one- or two-channel signals through a fresh StudioEngine with chosen values, and writes
 * those settings out in words. processStudio sets the values before prepare, runs a second of
 * silence, pads each channel with zeros to the engine's reported latency, processes in blocks,
 * then cuts that many samples from the front. studioLatency repeats the same setup only to read
 * the latency.
 */
#include "StudioMeasure.h"

#include "DrumTakes.h"
#include "Measure.h"
#include "PlotStyle.h"
#include "StudioEngine.h"

#include <cmath>

namespace corvane::figures
{
juce::String StudioSetting::describe() const
{
    juce::StringArray parts;
    for (const auto& [index, value] : values)
    {
        const auto& info = studio::parameterInfo (index);
        auto text = juce::String (info.name).toLowerCase() + " ";
        bool named = false;
        // Every label whose value equals the setting exactly is appended; when none matches, the
        // number is written out.
        for (const auto& label : studio::valueLabels (index))
            if (label.value == value)
            {
                text += label.label;
                named = true;
            }
        if (!named)
        {
            // A plus sign is added only for ranges that span zero; negative values get the utf8
            // prefix in place of a minus sign.
            const bool signedRange = info.minimum < 0.0f && info.maximum > 0.0f;
            text += (value < 0.0f ? plot::utf8 ("\xe2\x88\x92") : juce::String (signedRange && value > 0.0f ? "+" : "")) +
                    juce::String (std::abs (value)) + " " + info.unit;
        }
        parts.add (text);
    }
    return parts.isEmpty() ? juce::String ("defaults") : parts.joinIntoString (", ");
}

Channels processStudio (const StudioSetting& setting, const Channels& input)
{
    studio::StudioEngine engine;
    // Values are set before prepare, in the vector's order.
    for (const auto& [index, value] : setting.values)
        engine.set (index, value);
    engine.prepare (sampleRate, blockSize);

    const auto channels = static_cast<int> (input.size());
    const int latency = engine.signalPath.latencySamples();
    juce::AudioBuffer<float> block (channels, blockSize);
    const auto prerollBlocks = static_cast<int> (std::ceil (sampleRate / blockSize));
    for (int i = 0; i < prerollBlocks; ++i)
    {
        block.clear();
        engine.process (block.getArrayOfWritePointers(), channels, blockSize);
    }

    // The input and as much silence as the look-ahead holds back.
    Channels output;
    for (const auto& channel : input)
    {
        output.push_back (channel);
        // Adding latency zeros lets the delayed tail of the input get through the engine.
        output.back().resize (channel.size() + static_cast<size_t> (latency), 0.0f);
    }

    const auto total = static_cast<int> (output[0].size());
    for (int position = 0; position < total; position += blockSize)
    {
        // Room for two pointers, so the input may have at most two channels.
        float* pointers[2] = {};
        for (int c = 0; c < channels; ++c)
            pointers[c] = output[static_cast<size_t> (c)].data() + position;
        engine.process (pointers, channels, std::min (blockSize, total - position));
    }

    for (auto& channel : output)
        channel.erase (channel.begin(), channel.begin() + latency);
    return output;
}

int studioLatency (const StudioSetting& setting)
{
    studio::StudioEngine engine;
    for (const auto& [index, value] : setting.values)
        engine.set (index, value);
    engine.prepare (sampleRate, blockSize);
    return engine.signalPath.latencySamples();
}

Channels studioHit (signals::Drum drum, float peakDbfs) { return { drumHit (drum, peakDbfs) }; }

Channels demoLoopChannels() { return signals::channelsOf (signals::demoLoop()); }
} // namespace corvane::figures
