#pragma once

#include "DrumTakes.h"
#include "HitMeasures.h"
#include "StudioSignalPath.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

// Drives Corvane Studio's signal path as a host would: values posted by
// identifier's index, then blocks of a chosen size. Audio is kept as one vector
// per channel.
namespace studiotest
{
using Signal = corvane::signals::Channels;
using corvane::studio::ParameterIndex;
using Settings = std::map<ParameterIndex, float>; // what differs from the defaults

class Harness
{
public:
    explicit Harness (const Settings& settings = {}, double rate = 44100.0, int maximumBlock = 512) :
        sampleRate (rate), maxBlock (maximumBlock)
    {
        set (settings);
        path.prepare (rate, maximumBlock);
    }

    void set (const Settings& settings)
    {
        for (const auto& [index, value] : settings)
            path.post (index, value);
    }

    void set (ParameterIndex index, float value) { path.post (index, value); }

    // In place, in blocks of blockSize (the largest prepared unless given).
    void process (Signal& signal, int blockSize = 0)
    {
        blockSize = blockSize > 0 ? blockSize : maxBlock;
        const int total = static_cast<int> (signal[0].size());
        for (int start = 0; start < total; start += blockSize)
            processBlock (signal, start, std::min (blockSize, total - start));
    }

    void processBlock (Signal& signal, int start, int count)
    {
        float* pointers[2] = {};
        int channels = 0;
        for (auto& samples : signal)
            if (channels < 2)
                pointers[channels++] = samples.data() + start;
        path.process (pointers, channels, channels, count);
    }

    Signal processed (Signal signal, int blockSize = 0)
    {
        process (signal, blockSize);
        return signal;
    }

    double sampleRate;
    int maxBlock;
    corvane::studio::StudioSignalPath path;
};

// A drum hit of the sound figures, mono, its peak at peakDbfs.
inline Signal hit (corvane::signals::Drum drum, float peakDbfs, double rate = 44100.0)
{
    return { corvane::signals::drumHit (drum, peakDbfs, rate) };
}

inline Signal demoLoop() { return corvane::signals::channelsOf (corvane::signals::demoLoop()); }

inline Signal scaled (Signal signal, float decibels)
{
    const auto gain = static_cast<float> (std::pow (10.0, decibels / 20.0));
    for (auto& channel : signal)
        for (auto& x : channel)
            x *= gain;
    return signal;
}

// The measures of the drum takes (lib/signals/HitMeasures.h), shared with the
// sound figures.
using corvane::signals::gainDb;
using corvane::signals::HitGains;
using corvane::signals::hitGains;
using corvane::signals::samplePeakDb;
using corvane::signals::TruePeakMeter;

// Where the rows of a settings table name their parameters.
inline constexpr auto attack = corvane::studio::attackIndex;
inline constexpr auto sustain = corvane::studio::sustainIndex;
inline constexpr auto attackTime = corvane::studio::attackTimeIndex;
inline constexpr auto releaseTime = corvane::studio::releaseTimeIndex;
inline constexpr auto highPass = corvane::studio::highPassIndex;
inline constexpr auto lowPass = corvane::studio::lowPassIndex;
inline constexpr auto listen = corvane::studio::listenIndex;
inline constexpr auto stereoMode = corvane::studio::stereoModeIndex;
inline constexpr auto mix = corvane::studio::mixIndex;
inline constexpr auto trim = corvane::studio::trimIndex;
inline constexpr auto ceilingMode = corvane::studio::ceilingModeIndex;
inline constexpr auto ceiling = corvane::studio::ceilingIndex;
} // namespace studiotest
