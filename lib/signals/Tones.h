#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// Steady and decaying sines, computed in double and rounded once to float.
namespace corvane::signals
{
// amplitude · sin (2π · frequency · i / sampleRate + phase), mono: the sound
// figures' steady tones.
std::vector<float> sine (int numSamples, double frequency, double sampleRate, double amplitude, double phase = 0.0);

// A stereo sine that starts at 0.9 and decays by e every 1/18 s, the right channel
// at 0.8 of the left: the batch benchmark's one-shots.
juce::AudioBuffer<float> decayingSine (int numSamples, double frequency, double sampleRate);
} // namespace corvane::signals
