// Corvane Studio's signal path against the independent model (StudioModel.h) on
// drum material, and against itself cut into other blocks.
#include "StudioModel.h"
#include "dsp/VectorPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

namespace
{
using namespace studiotest;
using corvane::signals::Drum;

struct ModelCase
{
    const char* name;
    Signal (*material)();
    Settings settings;
};

Signal stereoLoop() { return demoLoop(); }
Signal monoLoop() { return { demoLoop()[0] }; }
Signal kick() { return hit (Drum::kick, -3.0f); }
Signal snare() { return hit (Drum::snare, -20.0f); }

const ModelCase modelCases[] = {
    { "kick, attack up", kick, { { attack, 100.0f } } },
    { "kick, sustain down, long release", kick, { { sustain, -100.0f }, { releaseTime, 1500.0f } } },
    { "snare, both, short times", snare, { { attack, -60.0f }, { sustain, 80.0f }, { attackTime, 2.0f }, { releaseTime, 60.0f } } },
    { "mono loop, filters", monoLoop, { { attack, 50.0f }, { sustain, -30.0f }, { highPass, 120.0f }, { lowPass, 4000.0f } } },
    { "loop linked, mix and trim", stereoLoop, { { attack, 80.0f }, { sustain, 40.0f }, { mix, 65.0f }, { trim, -7.5f } } },
    { "loop left/right", stereoLoop, { { attack, 70.0f }, { sustain, -50.0f }, { stereoMode, 1.0f }, { highPass, 60.0f } } },
    { "loop mid/side", stereoLoop, { { attack, -40.0f }, { sustain, 90.0f }, { stereoMode, 2.0f }, { lowPass, 9000.0f } } },
    { "loop mid/side listening", stereoLoop, { { attack, 100.0f }, { stereoMode, 2.0f }, { highPass, 300.0f }, { listen, 1.0f } } },
    { "loop linked listening", stereoLoop, { { sustain, 100.0f }, { highPass, 200.0f }, { lowPass, 2500.0f }, { listen, 1.0f } } },
    { "loop soft clip", stereoLoop, { { attack, 60.0f }, { trim, 6.0f }, { ceilingMode, 1.0f }, { ceiling, -3.0f } } },
};
} // namespace

// Single precision against double: each output sample within 1e-4 of the model's
// largest sample of the run (-80 dB; the worst case measured is 2.7e-5), on every
// channel. The model computes
// its filters another way (cookbook biquads) and its logarithms with the library.
TEST (StudioModel, ProcessorFollowsTheModelOnDrumMaterial)
{
    for (const auto& c : modelCases)
    {
        SCOPED_TRACE (c.name);
        const auto input = c.material();
        Harness harness (c.settings);
        const auto actual = harness.processed (input, 512);
        auto expected = input;
        Model (c.settings, harness.sampleRate).process (expected);

        double largest = 0.0, worst = 0.0;
        size_t worstAt = 0;
        for (const auto& channel : expected)
            for (float x : channel)
                largest = std::max (largest, std::abs (static_cast<double> (x)));
        for (size_t ch = 0; ch < expected.size(); ++ch)
            for (size_t i = 0; i < expected[ch].size(); ++i)
            {
                const double error = std::abs (static_cast<double> (actual[ch][i]) - expected[ch][i]);
                if (error > worst)
                {
                    worst = error;
                    worstAt = i;
                }
            }
        EXPECT_LE (worst / largest, 1.0e-4) << "worst at sample " << worstAt;
    }
}

// Settings held still, the output does not depend on how the host cuts the blocks,
// even past the prepared size.
TEST (StudioModel, TheSameBitsWhateverTheBlockSizes)
{
    for (const auto& c : modelCases)
    {
        SCOPED_TRACE (c.name);
        const auto input = c.material();
        Harness reference (c.settings, 44100.0, 512);
        const auto expected = reference.processed (input, 512);

        for (int block : { 1, 37, 480, 2000 })
        {
            Harness harness (c.settings, 44100.0, 480);
            const auto actual = harness.processed (input, block);
            for (size_t ch = 0; ch < expected.size(); ++ch)
                ASSERT_EQ (std::memcmp (actual[ch].data(), expected[ch].data(), sizeof (float) * expected[ch].size()), 0)
                    << "blocks of " << block << ", channel " << ch;
        }
    }
}

// Controls moved as the host starts and again later, switches included: each glide,
// fade and switch lands on the same sample however the blocks fall around it.
TEST (StudioModel, MovedControlsAndSwitchesGiveTheSameBitsWhateverTheBlockSizes)
{
    const Settings atStart{ { stereoMode, 2.0f }, { ceilingMode, 2.0f }, { highPass, 100.0f }, { attack, 50.0f }, { sustain, -20.0f } };
    const Settings later{ { stereoMode, 1.0f }, { ceilingMode, 1.0f }, { lowPass, 3000.0f }, { highPass, corvane::studio::highPassOff } };
    constexpr int laterAt = 11264; // a block boundary for every size below
    const auto input = demoLoop();

    const auto run = [&] (int block)
    {
        Harness harness ({}, 44100.0, 512);
        harness.set (atStart);
        auto signal = input;
        const int total = static_cast<int> (signal[0].size());
        for (int start = 0; start < total; start += block)
        {
            if (start == laterAt)
                harness.set (later);
            harness.processBlock (signal, start, std::min (block, total - start));
        }
        return signal;
    };

    const auto expected = run (512);
    for (int block : { 1, 16, 176, 704 })
    {
        const auto actual = run (block);
        for (size_t ch = 0; ch < expected.size(); ++ch)
            ASSERT_EQ (std::memcmp (actual[ch].data(), expected[ch].data(), sizeof (float) * expected[ch].size()), 0)
                << "blocks of " << block << ", channel " << ch;
    }
}

// The detector, the gain law, 2^x, the soft clip and the limiter's interpolator are
// built for each instruction set: every path gives the scalar path's output, in
// every stereo mode, with and without filters, Listen and the ceilings, in blocks
// that leave the wider vectors a remainder.
TEST (StudioModel, TheSameBitsOnEveryVectorPath)
{
    std::vector<ModelCase> cases (std::begin (modelCases), std::end (modelCases));
    cases.push_back ({ "loop limiter", stereoLoop, { { attack, 80.0f }, { trim, 9.0f }, { ceilingMode, 2.0f }, { ceiling, -2.0f } } });
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto input = c.material();
        shaping::forcePath (shaping::VectorPath::scalar);
        const auto expected = Harness (c.settings).processed (input, 509);

        forEachVectorPath (
            [&]
            {
                const auto actual = Harness (c.settings).processed (input, 509);
                for (size_t ch = 0; ch < expected.size(); ++ch)
                    EXPECT_EQ (std::memcmp (actual[ch].data(), expected[ch].data(), sizeof (float) * expected[ch].size()), 0);
            });
    }
}
