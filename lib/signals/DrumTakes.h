#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// Whole takes built from the drum voices (DrumVoices.h): the demo loop `make demo`
// renders and the lone hits of the sound figures. The tools that write them and the
// tests that measure with them take them from here, so both hear the same samples.
namespace corvane::signals
{
// Audio as one vector per channel, as the tests and the figures keep it.
using Channels = std::vector<std::vector<float>>;
Channels channelsOf (const juce::AudioBuffer<float>& audio);

// The demo loop: two bars at 110 BPM of kick, snare, hats and two bass notes,
// stereo at demoLoopRate, peaking at -1 dBFS.
constexpr double demoLoopRate = 44100.0;
constexpr double demoLoopBpm = 110.0;
constexpr int demoLoopBars = 2;
juce::AudioBuffer<float> demoLoop();
// The times its hits start, in seconds: every eighth note has a hat, and the kicks,
// snares and bass notes start on eighths too.
std::vector<double> demoLoopOnsets();

// A kick or a snare alone, mono, scaled so that its peak sits at peakDbfs, with
// 0.1 s of silence after it.
enum class Drum
{
    kick,
    snare
};
std::vector<float> drumHit (Drum drum, float peakDbfs, double sampleRate);
} // namespace corvane::signals
