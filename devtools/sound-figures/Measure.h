#pragma once

#include "DrumTakes.h"
#include "Parameters.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

// Runs signals through the real processor as a host does and measures what it
// did to them. Trims stay at 0 dB, so the output over the input is the
// shaping's own gain.
namespace corvane::figures
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

struct Setting
{
    float punch, speed, release;

    juce::String describe() const; // "punch 50, speed 0, release 5 ms"
};

// The processor's own defaults for the three.
Setting defaults();

juce::String releaseText (float milliseconds); // "release 5 ms"

// Mono `input` through a fresh processor: mono layout, prepareToPlay, a second
// of silence so the settings' start-up glide is over, then processBlock block
// by block.
std::vector<float> process (const Setting& setting, const std::vector<float>& input);
// The same with every parameter set, in the parameter table's order.
std::vector<float> process (const std::array<float, numParameters>& values, const std::vector<float>& input);

// Per-sample boost in dB (signals::gainDb): NaN where the input is below -80 dBFS
// and the ratio says nothing.
std::vector<float> boostDb (const std::vector<float>& input, const std::vector<float>& output);

float peakDb (const std::vector<float>& signal);

// A kick or a snare alone at this rate (lib/signals), mono, scaled so that its peak
// sits at peakDbfs, and 0.1 s of silence after it.
using signals::Drum;
const char* drumName (Drum drum);
std::vector<float> drumHit (Drum drum, float peakDbfs);

// A steady sine: level change (RMS out over in) and THD+N (everything but the
// fundamental, over the fundamental), both in dB, measured over whole periods
// after half a second of settling.
struct SineResult
{
    double gainDb = 0.0, thdPlusNoiseDb = 0.0;
    bool unchanged = false; // the output is the input, bit for bit
};
SineResult measureSine (const Setting& setting, double frequency, float levelDbfs);

// The same measures for any output of a sine input, from sample `first` to the
// end, which must span whole periods of the frequency.
SineResult compareSine (const std::vector<float>& input, const std::vector<float>& output, double frequency, int first);
} // namespace corvane::figures
