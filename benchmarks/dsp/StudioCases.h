#pragma once

#include "StudioSignalPath.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <utility>

// Corvane Studio's signal path on the DSP benchmark's drums, stereo, with every
// feature on (the detector's filters, attack and sustain, the mix, the trim and the
// soft clip), or the limiter in place of the soft clip.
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
    for (auto [index, value] : { std::pair{ attackIndex, 60.0f },
                                 { sustainIndex, -40.0f },
                                 { highPassIndex, 80.0f },
                                 { lowPassIndex, 8000.0f },
                                 { stereoModeIndex, static_cast<float> (stereo) },
                                 { mixIndex, 80.0f },
                                 { trimIndex, -3.0f },
                                 { ceilingModeIndex, ceilingMode == Ceiling::limiter ? 2.0f : 1.0f },
                                 { ceilingIndex, -1.0f } })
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
        position = position + 2 * block <= length ? position + block : 0;
    }
    state.SetItemsProcessed (state.iterations() * block);
}
} // namespace studiobench
