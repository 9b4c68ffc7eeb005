// No zipper noise: a control that moves while a tone plays changes the output
// smoothly. A jump in gain shows as a spike in the output's second difference
// (y[i+1] - 2 y[i] + y[i-1]), which for a tone is otherwise bounded by its level and
// pitch; a move that glides keeps within a few times the tone's own curvature
// before and after it, where a jump would go tens to hundreds of times over.
#include "StudioHarness.h"
#include "Tones.h"

#include <gtest/gtest.h>

namespace
{
using namespace studiotest;

constexpr double rate = 44100.0;
constexpr size_t length = 44100, moveAt = 22050;

enum class Tone
{
    steady,  // -6 dBFS throughout
    falling, // from -6 dBFS, falling 1 dB every 100 ms: a tail for the sustain
    rising,  // rising 1 dB every 50 ms from -30 dBFS: an onset for the attack
};

Signal tone (Tone kind, int channels)
{
    auto samples = corvane::signals::sine (static_cast<int> (length), 440.0, rate, 0.5);
    for (size_t i = 0; i < length; ++i)
    {
        const double seconds = static_cast<double> (i) / rate;
        const double db = kind == Tone::falling ? -10.0 * seconds : (kind == Tone::rising ? -24.0 + 20.0 * seconds : 0.0);
        samples[i] = static_cast<float> (samples[i] * std::pow (10.0, db / 20.0));
    }
    Signal signal{ samples };
    if (channels == 2)
    {
        signal.push_back (corvane::signals::sine (static_cast<int> (length), 554.0, rate, 0.3));
        for (size_t i = 0; i < length; ++i)
            signal[1][i] += samples[i] * 0.5f;
    }
    return signal;
}

double largestCurvature (const std::vector<float>& y, size_t from, size_t to)
{
    double largest = 0.0;
    for (size_t i = std::max<size_t> (from, 1); i + 1 < to; ++i)
        largest = std::max (largest, std::abs (static_cast<double> (y[i + 1]) - 2.0 * y[i] + y[i - 1]));
    return largest;
}

struct Move
{
    const char* name;
    Tone kind;
    int channels;
    Settings before, after;
};
} // namespace

TEST (StudioGlides, ControlsMoveWithoutZipperNoise)
{
    const Move moves[] = {
        { "attack 0 to +100 %", Tone::rising, 1, { { attackTime, 100.0f } }, { { attack, 100.0f } } },
        { "sustain +100 to -100 %", Tone::falling, 1, { { sustain, 100.0f } }, { { sustain, -100.0f } } },
        { "release time 2000 to 50 ms", Tone::falling, 1, { { sustain, 100.0f }, { releaseTime, 2000.0f } }, { { releaseTime, 50.0f } } },
        { "attack time 100 to 1 ms", Tone::rising, 1, { { attack, 100.0f }, { attackTime, 100.0f } }, { { attackTime, 1.0f } } },
        { "mix 100 to 0 %", Tone::falling, 1, { { sustain, 100.0f } }, { { mix, 0.0f } } },
        { "trim 0 to +12 dB", Tone::steady, 1, {}, { { trim, 12.0f } } },
        { "listen on, high-pass 500 Hz", Tone::steady, 1, { { highPass, 500.0f } }, { { listen, 1.0f } } },
        { "high-pass 50 to 400 Hz, listening", Tone::steady, 1, { { highPass, 50.0f }, { listen, 1.0f } }, { { highPass, 400.0f } } },
        { "low-pass on at 1 kHz, listening", Tone::steady, 1, { { listen, 1.0f } }, { { lowPass, 1000.0f } } },
        { "soft clip on", Tone::steady, 1, { { ceiling, -12.0f } }, { { ceilingMode, 1.0f } } },
        { "soft clip ceiling -3 to -12 dB", Tone::steady, 1, { { ceilingMode, 1.0f }, { ceiling, -3.0f } }, { { ceiling, -12.0f } } },
        { "limiter on", Tone::steady, 1, { { ceiling, -12.0f } }, { { ceilingMode, 2.0f } } },
        { "linked to mid/side", Tone::falling, 2, { { sustain, 100.0f } }, { { stereoMode, 2.0f } } },
        { "left/right to linked", Tone::falling, 2, { { sustain, 100.0f }, { stereoMode, 1.0f } }, { { stereoMode, 0.0f } } },
    };

    const auto settle = static_cast<size_t> (0.05 * rate); // glides and fades are over by then
    for (const auto& move : moves)
    {
        SCOPED_TRACE (move.name);
        auto output = tone (move.kind, move.channels);
        Harness moving (move.before);
        for (size_t start = 0; start < length; start += 256)
        {
            if (start == moveAt)
                moving.set (move.after);
            moving.processBlock (output, static_cast<int> (start), static_cast<int> (std::min<size_t> (256, length - start)));
        }

        for (size_t c = 0; c < output.size(); ++c)
        {
            const double before = largestCurvature (output[c], moveAt - settle, moveAt);
            const double after = largestCurvature (output[c], moveAt + settle, moveAt + 2 * settle);
            const double during = largestCurvature (output[c], moveAt, moveAt + settle);
            EXPECT_LE (during, 4.0 * std::max (before, after)) << "channel " << c;
        }
    }
}
