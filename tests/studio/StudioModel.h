#pragma once

// An independent model of Corvane Studio's signal path, written from its
// description in plain double-precision loops: cookbook biquads for the detector's
// filters, one-pole followers, the log-ratio gain law, the stereo modes, the mix,
// the trim and the soft clip. Settings stay fixed for a whole run (no glides), and
// there is no limiter: its tests check what it promises instead. The constants of
// the law come from the engine's headers, the one place they are written.

#include "StudioHarness.h"

#include <cmath>
#include <vector>

namespace studiotest
{
class Model
{
public:
    Model (const Settings& settings, double rate) : sampleRate (rate)
    {
        using namespace corvane::studio;
        const auto value = [&] (ParameterIndex index)
        {
            const auto found = settings.find (index);
            return static_cast<double> (found != settings.end() ? found->second : parameterTable[index].defaultValue);
        };
        attackAmount = value (attackIndex) / 100.0;
        sustainAmount = value (sustainIndex) / 100.0;
        risingAttack = coefficient (value (attackTimeIndex));
        holdingRelease = coefficient (value (releaseTimeIndex));
        peakFall = coefficient (static_cast<double> (law::fallMs));
        holdSamples = std::lround (static_cast<double> (law::holdMs) * 0.001 * rate);
        if (value (highPassIndex) > static_cast<double> (highPassOff))
            highPass = Biquad::butterworth (value (highPassIndex), rate, true);
        if (value (lowPassIndex) < static_cast<double> (lowPassOff))
            lowPass = Biquad::butterworth (value (lowPassIndex), rate, false);
        listen = value (listenIndex) > 0.5;
        mode = static_cast<StereoMode> (std::lround (value (stereoModeIndex)));
        mixShare = value (mixIndex) / 100.0;
        trimGain = std::pow (10.0, value (trimIndex) / 20.0);
        softClipping = std::lround (value (ceilingModeIndex)) == static_cast<long> (CeilingMode::softClip);
        ceilingGain = std::pow (10.0, value (ceilingIndex) / 20.0);
    }

    // 1 or 2 channels, in place, as one run. Not inlined: GCC 14, knowing a caller's
    // signal to be mono, warns of the second channel's reads that only stereo makes.
    [[gnu::noinline]] void process (Signal& signal)
    {
        using corvane::studio::StereoMode;
        const bool stereo = signal.size() == 2;
        const bool midSide = stereo && mode == StereoMode::midSide;
        const size_t n = signal[0].size();

        for (size_t i = 0; i < n; ++i)
        {
            double x[2] = { signal[0][i], stereo ? signal[1][i] : 0.0 };
            double u[2] = { x[0], x[1] };
            if (midSide)
            {
                u[0] = (x[0] + x[1]) * 0.5;
                u[1] = (x[0] - x[1]) * 0.5;
            }

            double heard[2] = { u[0], u[1] };
            for (int c = 0; c < (stereo ? 2 : 1); ++c)
            {
                if (highPass.active)
                    heard[c] = highPass.step (c, heard[c]);
                if (lowPass.active)
                    heard[c] = lowPass.step (c, heard[c]);
            }

            double gain[2] = { 1.0, 1.0 };
            if (!stereo || mode == StereoMode::linked)
                gain[0] = gain[1] = gainFor (0, stereo ? std::max (std::abs (heard[0]), std::abs (heard[1])) : std::abs (heard[0]));
            else
                for (int c = 0; c < 2; ++c)
                    gain[c] = gainFor (c, std::abs (heard[c]));

            double y[2] = { x[0] * gain[0], x[1] * gain[1] };
            double listened[2] = { heard[0], heard[1] };
            if (midSide)
            {
                y[0] = u[0] * gain[0] + u[1] * gain[1];
                y[1] = u[0] * gain[0] - u[1] * gain[1];
                listened[0] = heard[0] + heard[1];
                listened[1] = heard[0] - heard[1];
            }

            for (int c = 0; c < (stereo ? 2 : 1); ++c)
            {
                double out = y[c] * mixShare + x[c] * (1.0 - mixShare);
                out = listen ? listened[c] : out;
                out *= trimGain;
                if (softClipping)
                    out = softClip (out);
                signal[static_cast<size_t> (c)][i] = static_cast<float> (out);
            }
        }
    }

    // The gain in dB the last sample got from the attack and from the sustain.
    double lastAttackDb = 0.0, lastSustainDb = 0.0;

private:
    struct Biquad
    {
        bool active = false;
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double x1[2] = {}, x2[2] = {}, y1[2] = {}, y2[2] = {};
        bool started[2] = {};

        // The audio EQ cookbook's high- and low-pass at Q = 1/√2, with the cutoff
        // kept below the engine's highest share of the rate.
        static Biquad butterworth (double hz, double rate, bool high)
        {
            const double pi = 3.141592653589793;
            const double w = 2.0 * pi * std::min (hz, corvane::studio::highestCutoffShare * rate) / rate;
            const double alpha = std::sin (w) / (2.0 * std::sqrt (0.5));
            const double cosw = std::cos (w);
            const double a0 = 1.0 + alpha;
            Biquad q;
            q.active = true;
            q.b0 = (high ? (1.0 + cosw) : (1.0 - cosw)) / 2.0 / a0;
            q.b1 = (high ? -(1.0 + cosw) : (1.0 - cosw)) / a0;
            q.b2 = q.b0;
            q.a1 = -2.0 * cosw / a0;
            q.a2 = (1.0 - alpha) / a0;
            q.lowPass = !high;
            return q;
        }

        double step (int c, double x)
        {
            // A low-pass starts as though it had long been fed its first input.
            if (!started[c] && lowPass)
                x1[c] = x2[c] = y1[c] = y2[c] = x;
            started[c] = true;
            const double y = b0 * x + b1 * x1[c] + b2 * x2[c] - a1 * y1[c] - a2 * y2[c];
            x2[c] = x1[c];
            x1[c] = x;
            y2[c] = y1[c];
            y1[c] = y;
            return y;
        }

        bool lowPass = false;
    };

    double coefficient (double ms) const { return 1.0 - std::exp (-1.0 / (ms * 0.001 * sampleRate)); }

    double gainFor (int c, double level)
    {
        using namespace corvane::studio;
        // The peak holds while the level comes back to within refreshShare of it.
        auto& peak = peakEnvelope[c];
        auto& rising = risingEnvelope[c];
        auto& holding = holdingEnvelope[c];
        const bool refreshed = level >= static_cast<double> (law::refreshShare) * peak;
        if (level > peak)
            peak = level;
        else if (!refreshed && held[c] == 0)
            peak += (level - peak) * peakFall;
        held[c] = refreshed ? holdSamples : std::max (held[c] - 1, 0L);

        rising = peak > rising ? rising + (peak - rising) * risingAttack : peak;
        holding = peak < holding ? holding + (peak - holding) * holdingRelease : peak;

        const double floor = static_cast<double> (law::envelopeFloor), limit = static_cast<double> (law::ratioLimit);
        const double onset = std::log2 (std::clamp ((peak + floor) / (rising + floor), 1.0, limit));
        const double tail = std::log2 (std::clamp ((holding + floor) / (peak + floor), 1.0, limit));
        const double gainLimit = static_cast<double> (law::gainLimit);
        const double up = attackAmount * std::min (onset * static_cast<double> (law::attackSlope), gainLimit);
        const double down = sustainAmount * std::min (tail * static_cast<double> (law::sustainSlope), gainLimit);
        lastAttackDb = up * law::decibelsPerOctave;
        lastSustainDb = down * law::decibelsPerOctave;
        return std::exp2 (up + down);
    }

    double softClip (double x) const
    {
        using namespace corvane::studio;
        const double k = static_cast<double> (softClip::knee) * ceilingGain;
        const double r = static_cast<double> (softClip::ceilingReach) * ceilingGain;
        if (std::abs (x) <= k)
            return x;
        const double v = (std::abs (x) - k) / (r - k);
        return std::copysign (k + (r - k) * v / (1.0 + v), x);
    }

    double sampleRate;
    double attackAmount = 0, sustainAmount = 0, risingAttack = 1, holdingRelease = 1, peakFall = 1;
    long holdSamples = 0, held[2] = {};
    Biquad highPass, lowPass;
    bool listen = false, softClipping = false;
    corvane::studio::StereoMode mode = corvane::studio::StereoMode::linked;
    double mixShare = 1, trimGain = 1, ceilingGain = 1;
    double peakEnvelope[2] = {}, risingEnvelope[2] = {}, holdingEnvelope[2] = {};
};
} // namespace studiotest
