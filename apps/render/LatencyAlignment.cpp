#include "LatencyAlignment.h"

namespace corvane::render
{
LatencyAlignment::LatencyAlignment (int numChannels, int latencySamples, int blockSize) :
    delay (std::max (0, latencySamples)), toDrop (delay), held (numChannels, delay > 0 ? delay + blockSize : 0)
{
    held.clear();
}

LatencyAlignment::Piece LatencyAlignment::align (const float* const* dry, float* const* out, int numChannels, int numSamples)
{
    if (delay == 0)
        return { dry, out, numSamples };

    jassert (numChannels <= static_cast<int> (dryPointers.size()) && numSamples <= held.getNumSamples() - delay);

    // The held input moves on by the last block, then this block's joins it.
    for (int c = 0; c < numChannels; ++c)
    {
        auto* h = held.getWritePointer (c);
        std::memmove (h, h + lastBlock, sizeof (float) * static_cast<size_t> (delay));
        std::memcpy (h + delay, dry[c], sizeof (float) * static_cast<size_t> (numSamples));
    }
    lastBlock = numSamples;

    const int dropped = std::min (toDrop, numSamples);
    toDrop -= dropped;

    for (int c = 0; c < numChannels; ++c)
    {
        dryPointers[static_cast<size_t> (c)] = held.getReadPointer (c) + dropped;
        outPointers[static_cast<size_t> (c)] = out[c] + dropped;
    }

    return { dryPointers.data(), outPointers.data(), numSamples - dropped };
}
} // namespace corvane::render
