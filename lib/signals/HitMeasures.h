#pragma once

#include "DrumTakes.h"

#include <vector>

// What a processor did to the drum takes, measured on its output: the gains of the
// hits' onsets and tails, sample peaks and true peaks. The studio tests and the
// sound figures measure with these, so that a figure and the test behind it agree.
namespace corvane::signals
{
// A hit's onset is its first 20 ms; its tail runs from 80 ms after it to the next.
constexpr double onsetSeconds = 0.02;
constexpr double tailFromSeconds = 0.08;

// Per-sample gain in dB, 20·log10 |out / in|; NaN where the input lies below
// floorDbfs and the ratio says little.
std::vector<double> gainDb (const std::vector<float>& in, const std::vector<float>& out, double floorDbfs = -80.0);

// The gain the hits starting at `onsets` (seconds, rising) got, each window cut
// short by the next onset: the largest change (furthest from 0 dB, signed) over the
// onsets and over the tails, among samples within 40 dB of the input's peak, where
// the ratio means something; and the level change (energy out over in) of each.
// Over every channel at once.
struct HitGains
{
    double onsetDb = 0, tailDb = 0, onsetLevelDb = 0, tailLevelDb = 0;
};
HitGains hitGains (const Channels& in, const Channels& out, double rate = 44100.0, const std::vector<double>& onsets = { 0.0 });
HitGains hitGains (const std::vector<float>& in, const std::vector<float>& out, double rate = 44100.0,
                   const std::vector<double>& onsets = { 0.0 });

double samplePeakDb (const Channels& signal);

// A 4× oversampled peak meter, independent of the limiter's own: a Kaiser-windowed
// sinc of tapsEachSide taps a side for each of the three points between two
// samples, in double precision. Samples outside the signal count as silence.
class TruePeakMeter
{
public:
    explicit TruePeakMeter (long tapsEachSide = 64, double kaiserBeta = 10.0);

    double peakDb (const Channels& signal) const;

private:
    long reach;
    std::vector<std::vector<double>> taps; // one row per point between two samples
};
} // namespace corvane::signals
