// What each control does to a drum hit, measured on the processor's output; the
// same whatever the level; the stereo modes told apart; Listen; the figures the
// editor will draw.
#include "StudioHarness.h"
#include "StudioModel.h"
#include "Tones.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
using namespace studiotest;
using corvane::signals::Drum;

HitGains measured (Drum drum, const Settings& settings)
{
    const auto input = hit (drum, -6.0f);
    Harness harness (settings);
    return hitGains (input[0], harness.processed (input)[0]);
}

HitGains modelled (Drum drum, const Settings& settings)
{
    const auto input = hit (drum, -6.0f);
    auto output = input;
    Model (settings, 44100.0).process (output);
    return hitGains (input[0], output[0]);
}

const char* nameOf (Drum drum) { return drum == Drum::kick ? "kick" : "snare"; }

struct ControlCase
{
    const char* name;
    Drum drum;
    Settings settings;
    // What the row promises, beyond agreeing with the model.
    std::function<void (const HitGains&)> expect;
};
} // namespace

TEST (StudioControls, EachControlDoesWhatItSaysToADrumHit)
{
    const auto leaves = [] (double value, double within, const char* what) { EXPECT_LE (std::abs (value), within) << what; };
    const auto attack50 = measured (Drum::kick, { { attack, 50.0f } });
    const auto sustain50 = measured (Drum::snare, { { sustain, 50.0f } });

    const ControlCase cases[] = {
        // The extremes reach ±18 dB where they act and leave the other part (almost) alone.
        { "attack +100",
          Drum::kick,
          { { attack, 100.0f } },
          [&] (const HitGains& g)
          {
              EXPECT_GE (g.onsetDb, 18.0);
              EXPECT_GE (g.onsetLevelDb, 12.0);
              leaves (g.tailDb, 1.5, "tail");
          } },
        { "attack -100",
          Drum::snare,
          { { attack, -100.0f } },
          [&] (const HitGains& g)
          {
              EXPECT_LE (g.onsetDb, -18.0);
              EXPECT_LE (g.onsetLevelDb, -6.0);
              leaves (g.tailDb, 0.1, "tail");
          } },
        { "sustain +100",
          Drum::kick,
          { { sustain, 100.0f } },
          [&] (const HitGains& g)
          {
              EXPECT_GE (g.tailDb, 18.0);
              EXPECT_GE (g.tailLevelDb, 6.0);
              leaves (g.onsetLevelDb, 0.1, "onset");
          } },
        { "sustain -100",
          Drum::snare,
          { { sustain, -100.0f } },
          [&] (const HitGains& g)
          {
              EXPECT_LE (g.tailDb, -18.0);
              EXPECT_LE (g.tailLevelDb, -6.0);
              leaves (g.onsetLevelDb, 0.1, "onset");
          } },
        // The law is linear in dB: half the setting, half the gain.
        { "attack +100 (twice +50)",
          Drum::kick,
          { { attack, 100.0f } },
          [&] (const HitGains& g) { EXPECT_NEAR (g.onsetDb, 2.0 * attack50.onsetDb, 0.05); } },
        { "sustain +100 (twice +50)",
          Drum::snare,
          { { sustain, 100.0f } },
          [&] (const HitGains& g) { EXPECT_NEAR (g.tailDb, 2.0 * sustain50.tailDb, 0.05); } },
        // The times: a longer attack time lifts more of the onset, a longer release
        // time more of the tail.
        { "attack +100, attack time 2 ms",
          Drum::snare,
          { { attack, 100.0f }, { attackTime, 2.0f } },
          [&] (const HitGains& g) {
              EXPECT_LT (g.onsetLevelDb, measured (Drum::snare, { { attack, 100.0f }, { attackTime, 30.0f } }).onsetLevelDb - 6.0);
          } },
        { "sustain +100, release time 50 ms",
          Drum::kick,
          { { sustain, 100.0f }, { releaseTime, 50.0f } },
          [&] (const HitGains& g) {
              EXPECT_LT (g.tailLevelDb, measured (Drum::kick, { { sustain, 100.0f }, { releaseTime, 1000.0f } }).tailLevelDb - 6.0);
          } },
        // The mix and the trim act on the level only.
        { "attack +100, mix 50 %",
          Drum::kick,
          { { attack, 100.0f }, { mix, 50.0f } },
          [&] (const HitGains& g) { EXPECT_GT (g.onsetDb, 6.0); } },
        { "trim -6 dB",
          Drum::snare,
          { { trim, -6.0f } },
          [&] (const HitGains& g)
          {
              EXPECT_NEAR (g.onsetLevelDb, -6.0, 1.0e-4);
              EXPECT_NEAR (g.tailLevelDb, -6.0, 1.0e-4);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.name << " on a " << nameOf (c.drum));
        const auto gains = measured (c.drum, c.settings);
        const auto model = modelled (c.drum, c.settings);
        // Within 0.05 dB of the model, every measure.
        EXPECT_NEAR (gains.onsetDb, model.onsetDb, 0.05);
        EXPECT_NEAR (gains.tailDb, model.tailDb, 0.05);
        EXPECT_NEAR (gains.onsetLevelDb, model.onsetLevelDb, 0.05);
        EXPECT_NEAR (gains.tailLevelDb, model.tailLevelDb, 0.05);
        c.expect (gains);
    }
}

// The detector's filters choose what it listens to: a quiet snare over a loud low
// tone is found once the high-pass takes the tone away, a quiet kick under a loud
// high tone once the low-pass does; their onsets are then lifted much more.
TEST (StudioControls, TheDetectorFiltersChooseWhatIsFound)
{
    struct FilterCase
    {
        const char* name;
        Drum drum;
        double toneHz;
        Settings filter;
    };
    const FilterCase cases[] = {
        { "high-pass 500 Hz, snare over 60 Hz", Drum::snare, 60.0, { { highPass, 500.0f } } },
        { "low-pass 1 kHz, kick under 8 kHz", Drum::kick, 8000.0, { { lowPass, 1000.0f } } },
    };
    const auto hitAt = static_cast<size_t> (0.5 * 44100.0), onsetEnd = hitAt + static_cast<size_t> (0.02 * 44100.0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto mixture = corvane::signals::sine (static_cast<int> (1.5 * 44100.0), c.toneHz, 44100.0, 0.5);
        const auto drum = hit (c.drum, -20.0f)[0];
        for (size_t i = 0; i < drum.size(); ++i)
            mixture[hitAt + i] += drum[i];
        const Signal input{ mixture };

        const auto onsetGain = [&] (Settings settings)
        {
            settings[attack] = 100.0f;
            Harness harness (settings);
            const auto gains = gainDb (mixture, harness.processed (input)[0]);
            double largest = 0.0;
            for (size_t i = hitAt; i < onsetEnd; ++i)
                largest = std::isnan (gains[i]) ? largest : std::max (largest, gains[i]);
            return largest;
        };
        const double without = onsetGain ({}), with = onsetGain (c.filter);
        EXPECT_LT (without, 3.0) << "the tone hides the hit";
        EXPECT_GT (with, without + 9.0) << "the filter finds it";
    }
}

// The same hit from 0 to -40 dBFS gets the same gain curve: sample by sample within
// 0.5 dB of the 0 dBFS hit's, wherever both hits are within 60 dB of their peaks.
TEST (StudioControls, TheGainCurveDoesNotDependOnTheLevel)
{
    const Settings settings[] = {
        { { attack, 100.0f }, { sustain, -100.0f } },
        { { attack, -70.0f }, { sustain, 60.0f }, { highPass, 100.0f }, { lowPass, 6000.0f }, { attackTime, 3.0f } },
    };

    for (const auto& s : settings)
        for (auto drum : { Drum::kick, Drum::snare })
        {
            const auto loudest = hit (drum, 0.0f);
            Harness reference (s);
            const auto curve = gainDb (loudest[0], reference.processed (loudest)[0], -60.0);

            for (float level : { -10.0f, -20.0f, -30.0f, -40.0f })
            {
                SCOPED_TRACE (testing::Message() << nameOf (drum) << " at " << level << " dBFS, settings row " << (&s - settings));
                const auto quieter = scaled (loudest, level);
                Harness harness (s);
                const auto gains = gainDb (quieter[0], harness.processed (quieter)[0], level - 60.0);
                double spread = 0.0;
                for (size_t i = 0; i < curve.size(); ++i)
                    if (!std::isnan (curve[i]) && !std::isnan (gains[i]))
                        spread = std::max (spread, std::abs (gains[i] - curve[i]));
                EXPECT_LE (spread, 0.5);
            }
        }
}

// What the editor will draw: each block's attack and sustain gains, the furthest
// from 0 dB, as the model has them for the same samples.
TEST (StudioControls, TheBlockFiguresAreTheFurthestGainsOfTheBlock)
{
    constexpr int block = 256;
    for (const auto& s : { Settings{ { attack, 100.0f }, { sustain, 100.0f } }, Settings{ { attack, -40.0f }, { sustain, -80.0f } } })
    {
        const auto input = hit (Drum::snare, -12.0f);
        Harness harness (s, 44100.0, block);
        Model model (s, 44100.0);
        auto signal = input;
        auto modelled = input;

        for (size_t start = 0; start + block <= input[0].size(); start += block)
        {
            SCOPED_TRACE (testing::Message() << "block at " << start);
            harness.processBlock (signal, static_cast<int> (start), block);
            double attackDb = 0.0, sustainDb = 0.0;
            for (size_t i = start; i < start + block; ++i)
            {
                Signal one{ { modelled[0][i] } };
                model.process (one);
                attackDb = std::abs (model.lastAttackDb) > std::abs (attackDb) ? model.lastAttackDb : attackDb;
                sustainDb = std::abs (model.lastSustainDb) > std::abs (sustainDb) ? model.lastSustainDb : sustainDb;
            }
            const auto figures = harness.path.lastBlockGains();
            ASSERT_NEAR (figures.attackDb, attackDb, 0.01);
            ASSERT_NEAR (figures.sustainDb, sustainDb, 0.01);
        }
    }

    Harness neutral;
    auto input = hit (Drum::kick, 0.0f);
    neutral.process (input);
    EXPECT_EQ (neutral.path.lastBlockGains().attackDb, 0.0f);
    EXPECT_EQ (neutral.path.lastBlockGains().sustainDb, 0.0f);
}
