// The stereo modes on signals that tell them apart, and Listen.
#include "StudioHarness.h"
#include "Tones.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace studiotest;
using corvane::signals::Drum;

constexpr double rate = 44100.0;
const auto hitAt = static_cast<size_t> (0.5 * rate); // after the tone has settled
const auto measureFrom = static_cast<size_t> (0.4 * rate);

// A steady tone in both channels, and a kick added only to the left, or to the
// side (left plus, right minus).
Signal toneWithKick (bool inTheSide)
{
    const auto tone = corvane::signals::sine (static_cast<int> (1.5 * rate), 330.0, rate, 0.03);
    const auto kick = hit (Drum::kick, -6.0f)[0];
    Signal signal{ tone, tone };
    for (size_t i = 0; i < kick.size(); ++i)
    {
        signal[0][hitAt + i] += kick[i];
        if (inTheSide)
            signal[1][hitAt + i] -= kick[i];
    }
    return signal;
}

// The largest gain in dB, either way, of out over in from measureFrom on.
double largestChangeDb (const std::vector<float>& in, const std::vector<float>& out)
{
    const auto gains = gainDb (in, out, -60.0);
    double largest = 0.0;
    for (size_t i = measureFrom; i < gains.size(); ++i)
        if (!std::isnan (gains[i]))
            largest = std::max (largest, std::abs (gains[i]));
    return largest;
}

std::vector<float> mid (const Signal& s)
{
    std::vector<float> m (s[0].size());
    for (size_t i = 0; i < m.size(); ++i)
        m[i] = (s[0][i] + s[1][i]) * 0.5f;
    return m;
}

const Settings shaping{ { attack, 100.0f }, { sustain, 60.0f } };

Signal processedIn (float mode, const Signal& input)
{
    auto settings = shaping;
    settings[stereoMode] = mode;
    Harness harness (settings);
    return harness.processed (input);
}
} // namespace

// A kick in the left channel only: linked gives the right the left's gain, sample
// by sample; left/right leaves the right alone; mid/side, where the kick is in both
// the mid and the side, shapes the right too.
TEST (StudioStereo, AHitInTheLeftOnly)
{
    const auto input = toneWithKick (false);

    const auto linked = processedIn (0.0f, input);
    const auto leftGains = gainDb (input[0], linked[0], -60.0), rightGains = gainDb (input[1], linked[1], -60.0);
    double apart = 0.0;
    for (size_t i = measureFrom; i < input[0].size(); ++i)
        if (!std::isnan (leftGains[i]) && !std::isnan (rightGains[i]))
            apart = std::max (apart, std::abs (leftGains[i] - rightGains[i]));
    EXPECT_LE (apart, 1.0e-3) << "linked: one gain for both";
    EXPECT_GE (largestChangeDb (input[1], linked[1]), 12.0) << "linked: the right follows the left's kick";

    EXPECT_LE (largestChangeDb (input[1], processedIn (1.0f, input)[1]), 0.01) << "left/right: the right on its own";
    EXPECT_GE (largestChangeDb (input[1], processedIn (2.0f, input)[1]), 12.0) << "mid/side: the kick is in both";
}

// A kick in the side only, over a tone in the mid: mid/side leaves the mid alone
// and shapes the side; linked and left/right shape the mid's tone with the kick.
TEST (StudioStereo, AHitInTheSideOnly)
{
    const auto input = toneWithKick (true);
    const auto inputMid = mid (input);

    const auto midSide = processedIn (2.0f, input);
    EXPECT_LE (largestChangeDb (inputMid, mid (midSide)), 0.01) << "mid/side: the mid on its own";
    std::vector<float> side (input[0].size()), shapedSide (side);
    for (size_t i = 0; i < side.size(); ++i)
    {
        side[i] = (input[0][i] - input[1][i]) * 0.5f;
        shapedSide[i] = (midSide[0][i] - midSide[1][i]) * 0.5f;
    }
    EXPECT_GE (largestChangeDb (side, shapedSide), 12.0) << "mid/side: the side shaped";

    EXPECT_GE (largestChangeDb (inputMid, mid (processedIn (0.0f, input))), 12.0) << "linked";
    EXPECT_GE (largestChangeDb (inputMid, mid (processedIn (1.0f, input))), 12.0) << "left/right";
}

// With no filter on, Listen plays the detector's input itself: the input, bit for
// bit, whatever the shaping and the mix (the trim and the ceiling still apply).
TEST (StudioStereo, ListenWithoutFiltersPlaysTheInput)
{
    for (float mode : { 0.0f, 1.0f })
        for (int channels : { 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << "mode " << mode << ", " << channels << " channels");
            auto input = demoLoop();
            input.resize (static_cast<size_t> (channels));
            Harness harness ({ { listen, 1.0f }, { attack, 100.0f }, { sustain, -100.0f }, { mix, 40.0f }, { stereoMode, mode } });
            const auto output = harness.processed (input, 333);
            for (size_t c = 0; c < input.size(); ++c)
                EXPECT_EQ (std::memcmp (output[c].data(), input[c].data(), sizeof (float) * input[c].size()), 0);
        }
}
