#pragma once

#include "Instance.h"
#include "StemFormats.h"

#include <cmath>
#include <string>
#include <vector>

// A few things every host-side test needs: planar test audio, and a record of
// what the plug-in told the host about its parameters.
namespace aaxtest
{
using Channels = std::vector<std::vector<float>>;

// Decaying noise bursts every 4800 samples: onsets for the shaper to act on.
inline Channels drums (int numChannels, int numSamples)
{
    Channels audio (static_cast<size_t> (numChannels), std::vector<float> (static_cast<size_t> (numSamples)));
    juce::Random random (1234);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto envelope = std::exp (-static_cast<float> (i % 4800) / 600.0f);

        for (auto& channel : audio)
            channel[static_cast<size_t> (i)] = 0.5f * envelope * (random.nextFloat() * 2.0f - 1.0f);
    }

    return audio;
}

// Runs the audio through the instance the way a host does: separate input and
// output channels, blocks of the given size.
inline Channels processThrough (corvane::aax::Instance& instance, const Channels& input, int blockSize)
{
    Channels output (input.size(), std::vector<float> (input.front().size(), 0.0f));
    const auto total = static_cast<int> (input.front().size());

    for (int start = 0; start < total; start += blockSize)
    {
        std::vector<const float*> ins;
        std::vector<float*> outs;

        for (size_t c = 0; c < input.size(); ++c)
        {
            ins.push_back (input[c].data() + start);
            outs.push_back (output[c].data() + start);
        }

        instance.process (ins.data(), outs.data(), std::min (blockSize, total - start));
    }

    return output;
}

struct HostRecord : corvane::aax::HostParameterListener
{
    struct Update
    {
        std::string id;
        double value;
    };

    void hostValueUpdated (const std::string& id, double value) override { updates.push_back ({ id, value }); }
    void gestureBegan (const std::string& id) override { gestures.push_back ("begin " + id); }
    void gestureEnded (const std::string& id) override { gestures.push_back ("end " + id); }

    std::vector<Update> updates;
    std::vector<std::string> gestures;
};
} // namespace aaxtest
