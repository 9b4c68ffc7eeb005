#pragma once

#include <array>
#include <vector>

// A look-ahead limiter that keeps the true peak (between samples too, as a 4×
// oversampled meter reads it) at or below a ceiling. One gain for every channel.
//
// Each sample's peak over the next quarter, half and three quarters of a sample is
// estimated with a windowed-sinc interpolator (taps per phase: tapsPerPhase); where
// it lies above the ceiling, the gain that brings it down is held for the look-ahead
// plus a margin on each side, released slowly, and smoothed by a moving average as
// long as the look-ahead: the gain is down before the peak arrives and stays flat
// across the interpolator's reach around it, so what it multiplies peaks where the
// estimate said. The audio is delayed by latency().
//
// Below the ceiling the gain is exactly 1 and the output is the input delayed, bit
// for bit. Every step is plain arithmetic, the same on every platform; the
// interpolator's taps are worked out once per preparation.
namespace corvane::studio
{
class TruePeakLimiter
{
public:
    static constexpr int tapsPerPhase = 32;
    static constexpr int maxChannels = 2;
    static constexpr double lookAheadMs = 1.5;
    static constexpr double releaseMs = 60.0;
    // The estimate is held a little under the ceiling: a gain that still falls
    // towards a deeper peak nearby lets a little more through between the samples.
    static constexpr double marginDb = 0.1;

    // Allocates; not on the audio thread.
    void prepare (double sampleRate, int maximumBlock);
    // Forgets the past: silence in the delay, the gain at 1. Audio thread, no allocation.
    void reset() noexcept;

    int latency() const noexcept { return delay; }
    // The delay prepare() gives at a rate.
    static int latencyFor (double sampleRate) noexcept;

    // The delay at the highest rate hosts run at (384 kHz), for the range they are told of.
    static constexpr int maximumLatencySamples = 2 * (tapsPerPhase / 2) + static_cast<int> (lookAheadMs * 384.0 + 0.5) - 1;

    // count samples (up to the prepared block) of numChannels channels in place;
    // ceiling holds each sample's ceiling as a gain (1 = 0 dBFS).
    void process (float* const* channels, int numChannels, int count, const float* ceiling) noexcept;

    // The least gain the last call applied (1 where it left everything alone).
    float lastLeastGain() const noexcept { return leastGain; }

private:
    static int windowFor (double sampleRate) noexcept;
    void estimatePeaks (int numChannels, int count) noexcept;
    float gainFor (float peak, float ceiling) noexcept;

    static constexpr int reach = tapsPerPhase / 2; // samples the interpolator looks ahead and behind

    std::array<float, 3 * tapsPerPhase> taps{}; // phases 1/4, 2/4, 3/4, one after another
    int window = 1;                             // the moving average's length, the look-ahead
    int holdLength = 1;
    int delay = 0;
    float releaseCoefficient = 1.0f;
    float targetRatio = 1.0f;
    int maxBlock = 0;

    // Per channel: the delayed past (delay samples), then the block.
    std::array<std::vector<float>, maxChannels> lines;
    std::vector<float> peaks;

    // The gains of the hold window that lie below 1, rising from front to back.
    struct Held
    {
        float gain;
        long long position;
    };
    std::vector<Held> held;
    int heldFront = 0, heldCount = 0;
    long long position = 0;

    float released = 1.0f;
    std::vector<float> averaged; // the moving average's window, a ring
    int averagedNext = 0, belowOne = 0;
    double sum = 0.0;
    float leastGain = 1.0f;
};
} // namespace corvane::studio
