#pragma once

#include "DrumSignals.h"
#include "Instance.h"
#include "StemFormats.h"

#include <string>
#include <vector>

// A few things every host-side test needs: planar test audio, and a record of
// what the plug-in told the host about its parameters.
namespace aaxtest
{
using Channels = std::vector<std::vector<float>>;

// Decaying noise bursts every 4800 samples, each channel its own: onsets for the
// shaper to act on.
inline Channels drums (int numChannels, int numSamples)
{
    using namespace corvane::signals;
    return planar (noiseBursts (numChannels, numSamples, 4800, 600.0f, 0.5f, 1234, NoiseChannels::separate));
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
