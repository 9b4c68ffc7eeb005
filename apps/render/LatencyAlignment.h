#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace corvane::render
{
// Lines a delayed output up with its input, block by block: the first latency
// samples of output are dropped, and the dry input is held back by as many, so
// that each output sample is paired with the input sample it came from. The render
// loop then processes latency samples of silence after the file, and the output
// has the input's length. With no latency it passes the blocks straight through.
class LatencyAlignment
{
public:
    LatencyAlignment (int numChannels, int latencySamples, int blockSize);

    int latency() const noexcept { return delay; }

    // The part of a block that lies within the aligned output: out's samples from
    // the first one not dropped, each with its own input sample.
    struct Piece
    {
        const float* const* dry;
        float* const* out;
        int numSamples;
    };

    // dry and out: the block as it came in and as processed (in place).
    Piece align (const float* const* dry, float* const* out, int numChannels, int numSamples);

private:
    int delay;
    int toDrop;
    int lastBlock = 0;
    juce::AudioBuffer<float> held; // the last delay dry samples, then the block's
    std::array<const float*, 2> dryPointers{};
    std::array<float*, 2> outPointers{};
};
} // namespace corvane::render
