#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// Drum-like material for the tests and benchmarks: onsets for the shaping to act
// on, the same samples on every run. Each generator gives, bit for bit, the signal
// its callers' expected values and printed figures were taken with, so they stay
// separate rather than becoming one. (The synthesised voices of the demo loop and
// the sound figures are in DrumVoices.h.)
namespace corvane::signals
{
// Hits every 1/8 s, a decaying 60 Hz tone with noise, over a quiet 220 Hz bed; the
// channels after the first carry their noise at 0.6. The DSP tests' material.
juce::AudioBuffer<float> hitsOverBed (int numChannels, int numSamples, double sampleRate, float level = 0.8f);

// Kick, snare and (second channel only) hats over a 110 Hz tone; the channels
// differ and nothing is denormal. The hosting tests' material.
juce::AudioBuffer<float> drumPattern (int numChannels, int numSamples, double sampleRate);

// Stereo kick, snare and hats in eighths at 240 bpm over a 55 Hz tone, the hats on
// the right only. The peer benchmark's loop.
juce::AudioBuffer<float> drumLoop (int numSamples, double sampleRate);

// Hits every 0.2 s, a 60 Hz thump and a noise burst in turn, over a 110 Hz tone;
// the channels after the first carry the hits at 0.8. The Windows hosting test's.
juce::AudioBuffer<float> alternatingHits (int numChannels, int numSamples, double sampleRate);

// Hits every 1/8 s rising in pitch from 180 Hz and cycling through four levels,
// with a little noise, over a 55 Hz bed; the channels after the first carry 0.8 of
// the hit minus the bed. The renderer tests' input files.
juce::AudioBuffer<float> risingHits (int numChannels, int numSamples, double sampleRate);

// Whether every channel gets the same noise or noise of its own.
enum class NoiseChannels
{
    shared,
    separate
};

// White noise bursts every `period` samples at `level`, decaying by e every
// decaySamples: the AAX tests' (4800, 600, 0.5, seed 1234, separate) and the DSP
// benchmark's (6000, 1500, 0.8, seed 7, shared).
juce::AudioBuffer<float> noiseBursts (int numChannels, int numSamples, int period, float decaySamples, float level, juce::int64 seed,
                                      NoiseChannels channels);

// The buffer's channels as vectors, for callers that keep audio that way.
std::vector<std::vector<float>> planar (const juce::AudioBuffer<float>& buffer);
} // namespace corvane::signals
