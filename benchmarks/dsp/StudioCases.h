/*
 * Times Corvane Studio's signal path block by block on a shared source, in the same way as the
 * other DSP cases. Fixed settings are posted, the path is prepared, and each timed iteration
 * copies in the next whole block and processes it.
 */
#pragma once

#include "StudioSettings.h"
#include "StudioSignalPath.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <utility>

// Corvane Studio's signal path on the DSP benchmark's drums, stereo, with every
// feature on (StudioSettings.h), the soft clip or the limiter.
namespace studiobench
{
using namespace corvane::studio;

enum class Ceiling
{
    softClip,
    limiter
};

inline void studioCase (benchmark::State& state, const juce::AudioBuffer<float>& source, double rate, int block, Ceiling ceilingMode,
                        StereoMode stereo)
{
    StudioSignalPath path;
    for (const auto& [index, value] : everyFeature (ceilingMode == Ceiling::limiter, stereo))
        path.post (index, value);
    path.prepare (rate, block);

    const int channels = source.getNumChannels(), length = source.getNumSamples();
    juce::AudioBuffer<float> buffer (channels, block);
    int position = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom (c, 0, source, c, position, block);
        path.process (buffer.getArrayOfWritePointers(), channels, channels, block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        // This uses the same wrap as the other cases: another whole block must fit, or the
        // position goes back to 0.
        position = position + 2 * block <= length ? position + block : 0;
    }
    // One item is counted per frame, which the DSP benchmark's reporter turns into ns per frame.
    state.SetItemsProcessed (state.iterations() * block);
}
} // namespace studiobench
