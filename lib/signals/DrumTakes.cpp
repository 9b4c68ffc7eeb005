#include "DrumTakes.h"

#include "DrumVoices.h"

#include <cmath>

namespace corvane::signals
{
namespace
{
constexpr int beatsPerBar = 4;
}

juce::AudioBuffer<float> demoLoop()
{
    const double beat = 60.0 / demoLoopBpm;
    const int totalBeats = beatsPerBar * demoLoopBars;
    juce::AudioBuffer<float> mix (2, static_cast<int> (std::round (totalBeats * beat * demoLoopRate)));
    mix.clear();
    Noise noise;

    for (int bar = 0; bar < demoLoopBars; ++bar)
    {
        const double b = bar * beatsPerBar * beat;

        for (double kick : { 0.0, 1.5, 2.0 })
            addKick (mix, demoLoopRate, b + kick * beat, noise);
        if (bar == demoLoopBars - 1)
            addKick (mix, demoLoopRate, b + 3.5 * beat, noise);

        addSnare (mix, demoLoopRate, b + 1.0 * beat, noise);
        addSnare (mix, demoLoopRate, b + 3.0 * beat, noise);

        for (int eighth = 0; eighth < beatsPerBar * 2; ++eighth)
        {
            const bool open = eighth == beatsPerBar * 2 - 1;
            addHat (mix, demoLoopRate, b + eighth * 0.5 * beat, open, eighth % 2 == 0 ? 0.25f : -0.15f, noise);
        }
    }

    addBass (mix, demoLoopRate, 0.0, 2.5 * beat, 41.2);        // E1
    addBass (mix, demoLoopRate, 6.0 * beat, 1.5 * beat, 49.0); // G1

    // Peak at -1 dBFS, as a finished loop would be.
    const float peak = mix.getMagnitude (0, mix.getNumSamples());
    mix.applyGain (juce::Decibels::decibelsToGain (-1.0f) / peak);
    return mix;
}

Channels channelsOf (const juce::AudioBuffer<float>& audio)
{
    Channels channels;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        channels.emplace_back (audio.getReadPointer (c), audio.getReadPointer (c) + audio.getNumSamples());
    return channels;
}

std::vector<double> demoLoopOnsets()
{
    const double eighth = 0.5 * 60.0 / demoLoopBpm;
    std::vector<double> onsets;
    for (int i = 0; i < demoLoopBars * beatsPerBar * 2; ++i)
        onsets.push_back (i * eighth);
    return onsets;
}

std::vector<float> drumHit (Drum drum, float peakDbfs, double sampleRate)
{
    const double seconds = drum == Drum::kick ? kickSeconds : snareSeconds;
    juce::AudioBuffer<float> hit (1, static_cast<int> (std::round ((seconds + 0.1) * sampleRate)));
    hit.clear();
    Noise noise;

    if (drum == Drum::kick)
        addKick (hit, sampleRate, 0.0, noise);
    else
        addSnare (hit, sampleRate, 0.0, noise);

    hit.applyGain (juce::Decibels::decibelsToGain (peakDbfs) / hit.getMagnitude (0, hit.getNumSamples()));
    return { hit.getReadPointer (0), hit.getReadPointer (0) + hit.getNumSamples() };
}
} // namespace corvane::signals
