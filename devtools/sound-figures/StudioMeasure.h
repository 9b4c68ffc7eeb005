#pragma once

#include "HitMeasures.h"
#include "StudioParameters.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// Runs signals through Corvane Studio's engine (StudioEngine, the plug-in's own
// parameters and signal path) as a host does, for the Studio figures.
namespace corvane::figures
{
using signals::Channels;

struct StudioSetting
{
    // What differs from the defaults, in the order a host would set them.
    std::vector<std::pair<studio::ParameterIndex, float>> values;

    // "attack +100 %, sustain −50 %"; "defaults" when nothing differs.
    juce::String describe() const;
};

// `input` (one or two channels) through a fresh engine: the setting applied,
// prepared, a second of silence so that its glides are over, then block by block.
// The limiter's look-ahead is taken out: the output lines up with the input and
// has its length.
Channels processStudio (const StudioSetting& setting, const Channels& input);

// The delay the setting gives: the limiter's look-ahead, or 0.
int studioLatency (const StudioSetting& setting);

// A drum hit as the figures use it (drumHit), as one channel.
Channels studioHit (signals::Drum drum, float peakDbfs);

// The demo loop (signals::demoLoop), stereo, peaking at -1 dBFS.
Channels demoLoopChannels();
} // namespace corvane::figures
