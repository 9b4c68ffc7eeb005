// No zipper noise: a control that moves while a tone plays changes the output
// smoothly. A jump in gain shows as a spike in the output's second difference
// (y[i+1] - 2 y[i] + y[i-1]), which for a tone is otherwise bounded by its level and
// pitch; a move that glides keeps within a few times the tone's own curvature
// before and after it, where a jump would go tens to hundreds of times over. In the
// spectrum, steps spread energy far above the tone, which the same tone played
// with either setting and no move at all does not have.
#include "StudioHarness.h"
#include "Tones.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

namespace
{
using namespace studiotest;

constexpr double rate = 44100.0;
constexpr size_t length = 44100, moveAt = 86 * 256; // a block boundary, as a host moves controls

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

const std::vector<Move>& everyMove()
{
    static const std::vector<Move> moves{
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
    return moves;
}

// The output of a tone played with `before`, moved to `after` at moveAt (or at
// the start, or never), in blocks of 256 as a host plays it.
Signal played (const Move& move, size_t changeAt)
{
    auto output = tone (move.kind, move.channels);
    Harness harness (move.before);
    for (size_t start = 0; start < length; start += 256)
    {
        if (start == changeAt)
            harness.set (move.after);
        harness.processBlock (output, static_cast<int> (start), static_cast<int> (std::min<size_t> (256, length - start)));
    }
    return output;
}
} // namespace

TEST (StudioGlides, ControlsMoveWithoutZipperNoise)
{
    const auto& moves = everyMove();

    const auto settle = static_cast<size_t> (0.05 * rate); // glides and fades are over by then
    for (const auto& move : moves)
    {
        SCOPED_TRACE (move.name);
        const auto output = played (move, moveAt);

        for (size_t c = 0; c < output.size(); ++c)
        {
            const double before = largestCurvature (output[c], moveAt - settle, moveAt);
            const double after = largestCurvature (output[c], moveAt + settle, moveAt + 2 * settle);
            const double during = largestCurvature (output[c], moveAt, moveAt + settle);
            EXPECT_LE (during, 4.0 * std::max (before, after)) << "channel " << c;
        }
    }
}

// A continuous control (not a switch, whose fades the test above covers) swept
// while a tone plays: the stretch around the move against the same tone with no
// move at all, played with either setting throughout. Steps would spread energy
// far above the tones and their first harmonics; above 4 kHz the move adds no more
// than the larger of the two has (twice, for the window's leakage), or stays below
// -80 dB of the tone.
TEST (StudioGlides, ContinuousControlsAddNothingToTheSpectrumThatTheirSettingsDoNotHave)
{
    constexpr size_t window = 8192, from = moveAt - 1024;
    const auto isSwitch = [] (ParameterIndex index) { return index == listen || index == stereoMode || index == ceilingMode; };

    for (const auto& move : everyMove())
    {
        if (std::any_of (move.after.begin(), move.after.end(), [&] (const auto& setting) { return isSwitch (setting.first); }))
            continue;

        SCOPED_TRACE (move.name);
        const auto moving = played (move, moveAt), before = played (move, length), after = played (move, 0);

        for (size_t c = 0; c < moving.size(); ++c)
        {
            const auto high = [&] (const Signal& s)
            { return spectrum::powerAbove (spectrum::power (s[c].data() + from, window), 4000.0, rate); };
            const auto tonePower = spectrum::powerAbove (spectrum::power (before[c].data() + from, window), 0.0, rate);
            const double withoutMove = std::max (high (before), high (after));
            EXPECT_LE (high (moving), std::max (2.0 * withoutMove, 1.0e-8 * tonePower))
                << "channel " << c << ": " << 10.0 * std::log10 (high (moving) / tonePower) << " dB against "
                << 10.0 * std::log10 (withoutMove / tonePower) << " dB without the move, relative to the tone";
        }
    }
}
