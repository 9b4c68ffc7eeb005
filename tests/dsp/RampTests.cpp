/*
 * Checks how the engine's parameter ramps and envelope followers move between blocks, using
 * EngineHarness to prepare, set and process, and reading ramp and follower state back through
 * path(). In every test here a ramp advances one step per processed block, whatever the block
 * size. A ramp is as long as the floored number of samples in one millisecond, so at 44100 Hz a
 * change takes 44 blocks. The tests pin exact float values along the glide, the release ramp that
 * takes two steps per block, and when prepare or a new target restarts a ramp or leaves it
 * running.
 */
#include "EngineHarness.h"

#include <gtest/gtest.h>

namespace
{
using Signal = EngineHarness::Signal;

// Runs one block of a short stereo signal whose channels cancel in the detector,
// so only the trims act; returns the block's overall gain.
float trimGainOfNextBlock (EngineHarness& harness)
{
    // The detector averages the two channels, so +0.5 and -0.5 cancel and the shaping gain stays
    // at exp2(0) = 1; only the input and output trims scale the samples.
    Signal block{ std::vector<float> (4, 0.5f), std::vector<float> (4, -0.5f) };
    harness.process (block, 4);
    // Dividing the first sample by its input of 0.5 gives the product of the input and output
    // gains.
    return block[0][0] / 0.5f;
}

int blocksUntilSettled (EngineHarness& harness, const juce::SmoothedValue<float>& ramp)
{
    // Silent four-sample blocks, so processing does nothing here but advance the ramps.
    Signal block (2, std::vector<float> (4, 0.0f));
    // The do-while processes at least one block, so a ramp that is already settled returns 1. The
    // count includes the block on which the ramp finishes, and the cap of 100000 stops a ramp that
    // never settles from hanging the test.
    int blocks = 0;
    do
    {
        harness.process (block, 4);
        ++blocks;
    } while (ramp.isSmoothing() && blocks < 100000);
    return blocks;
}
} // namespace

TEST (Ramps, LengthIsTheFlooredMillisecondInSamples)
{
    struct Case
    {
        double rate;
        int steps;
    };
    // The expected steps are floor(rate / 1000): 44100 gives 44.1, floored to 44, and 1234.5 gives
    // 1. One step per block makes the block count equal the ramp length.
    const Case cases[] = { { 44100.0, 44 }, { 48000.0, 48 }, { 96000.0, 96 }, { 22050.0, 22 }, { 1234.5, 1 }, { 192000.0, 192 } };

    for (const auto& c : cases)
    {
        EngineHarness harness (2);
        harness.prepare (c.rate, 4);
        harness.set (outputID, 6.0f);
        EXPECT_EQ (blocksUntilSettled (harness, harness.path().getRamp (corvane::outputIndex)), c.steps) << c.rate;
        // The last step lands exactly on the target, with no rounding left over.
        EXPECT_EQ (harness.path().getRamp (corvane::outputIndex).getCurrentValue(), 6.0f);
    }
}

TEST (Ramps, OutputTrimGlidesOneStepPerBlock)
{
    EngineHarness harness (2);
    harness.prepare (44100.0, 4);
    harness.set (outputID, 6.0f);

    // At 44100 Hz a ramp has 44 steps, so 0 to 6 dB moves 6/44 dB per block.
    const float step = 6.0f / 44.0f;
    float expected = 0.0f;
    for (int block = 1; block <= 50; ++block)
    {
        // The step is summed block by block, the same way the ramp sums it, so exact float
        // equality holds. Block 44 snaps to exactly 6, and blocks 45 to 50 stay there.
        expected = block < 44 ? expected + step : 6.0f;
        EXPECT_EQ (trimGainOfNextBlock (harness), model::dbToGain (expected)) << block;
    }
}

TEST (Ramps, PunchReachesItsTargetOnThe44thBlock)
{
    EngineHarness harness (1);
    harness.prepare (44100.0, 64);
    harness.set (punchID, 100.0f);

    Signal block{ std::vector<float> (64, 0.0f) };
    harness.process (block, 64);
    // A 64-sample block still takes only one step of 100 / 44.
    EXPECT_EQ (harness.path().getRamp (corvane::punchIndex).getCurrentValue(), 100.0f / 44.0f);

    for (int n = 2; n <= 44; ++n)
    {
        harness.process (block, 64);
        // Equality with 100 must be false through block 43 and true only on block 44.
        EXPECT_EQ (harness.path().getRamp (corvane::punchIndex).getCurrentValue() == 100.0f, n == 44) << n;
    }
}

TEST (Ramps, ReleaseTakesTwoStepsPerBlockAndTheSlowFollowerTakesTheFirst)
{
    EngineHarness harness (1);
    harness.prepare (44100.0, 64);
    harness.set (releaseID, 300.0f);

    Signal block{ std::vector<float> (64, 0.0f) };
    int fastArrives = 0, slowArrives = 0;
    for (int n = 1; n <= 30; ++n)
    {
        harness.process (block, 64);
        if (fastArrives == 0 && harness.path().getFastEnvelope().releaseTime == 300.0f)
            fastArrives = n;
        if (slowArrives == 0 && harness.path().getSlowEnvelope().releaseTime == 300.0f)
            slowArrives = n;
        // The attack times are fixed and do not follow the release ramp.
        EXPECT_EQ (harness.path().getSlowEnvelope().attackTime, 20.0f);
        EXPECT_EQ (harness.path().getFastEnvelope().attackTime, 0.0f);
    }
    // The release ramp from 5 to 300 has 44 steps, taken two per block. The fast follower gets
    // each block's second step, so it gets step 44 on block 22. The slow follower gets step 43 on
    // block 22 and the settled target on block 23.
    EXPECT_EQ (fastArrives, 22);
    EXPECT_EQ (slowArrives, 23);
}

TEST (Ramps, RetargetMidRampStartsAFullRampFromTheCurrentValue)
{
    EngineHarness harness (2);
    harness.prepare (48000.0, 4);
    harness.set (outputID, 12.0f);
    for (int block = 0; block < 10; ++block)
        trimGainOfNextBlock (harness);

    const float reached = harness.path().getRamp (corvane::outputIndex).getCurrentValue();
    // At 48000 Hz a ramp has 48 steps, so 10 steps toward 12 reach 2.5.
    EXPECT_FLOAT_EQ (reached, 12.0f * 10.0f / 48.0f);

    harness.set (outputID, -6.0f);
    // The new ramp spans all 48 steps from 2.5, not just the 38 that were left, so each step is
    // (-6 - 2.5) / 48.
    const float step = (-6.0f - reached) / 48.0f;
    trimGainOfNextBlock (harness);
    EXPECT_EQ (harness.path().getRamp (corvane::outputIndex).getCurrentValue(), reached + step);
    // One of the 48 steps was taken above, leaving 47.
    EXPECT_EQ (blocksUntilSettled (harness, harness.path().getRamp (corvane::outputIndex)), 47);
}

TEST (Ramps, UnchangedParametersKeepTheirRampsRunning)
{
    EngineHarness harness (2);
    harness.prepare (44100.0, 4);
    harness.set (inputID, 12.0f);
    for (int block = 0; block < 20; ++block)
        trimGainOfNextBlock (harness);

    // Changing speed re-reads all five; input is already heading to 12 and goes on.
    harness.set (speedID, 50.0f);
    // Setting the same target again is ignored, so the ramp is not restarted: 20 of its 44 steps
    // are gone and 24 remain.
    harness.set (inputID, 12.0f);
    EXPECT_EQ (blocksUntilSettled (harness, harness.path().getRamp (corvane::inputIndex)), 24);
}

TEST (Ramps, ATargetThatComesBackBetweenBlocksStillRestartsTheRamp)
{
    EngineHarness harness (2);
    harness.prepare (44100.0, 4);
    harness.set (outputID, 10.0f);
    for (int block = 0; block < 20; ++block)
        trimGainOfNextBlock (harness);

    // Two changes between blocks: each restarts the ramp in turn, so the glide to
    // the original target starts over at full length.
    harness.set (outputID, -10.0f);
    harness.set (outputID, 10.0f);
    EXPECT_EQ (blocksUntilSettled (harness, harness.path().getRamp (corvane::outputIndex)), 44);
}

TEST (Ramps, BeforeTheFirstPrepareAChangeArrivesAtOnce)
{
    EngineHarness harness (2);
    harness.set (outputID, 6.0f);
    // Without a prepare the ramps have no length, so the target is reached on the first block and
    // nothing is left smoothing.
    EXPECT_EQ (trimGainOfNextBlock (harness), model::dbToGain (6.0f));
    EXPECT_FALSE (harness.path().getRamp (corvane::outputIndex).isSmoothing());
}

TEST (Ramps, PrepareRestartsEveryRampFromItsDefault)
{
    EngineHarness harness (2);
    harness.set (inputID, 12.0f);
    harness.set (releaseID, 100.0f);
    // Values set before prepare are taken at once. Prepare then puts every ramp back at its
    // default, which is 0, or 5 ms for release, and starts a new glide toward the set values.
    harness.prepare (44100.0, 4);

    trimGainOfNextBlock (harness);
    EXPECT_EQ (harness.path().getRamp (corvane::inputIndex).getCurrentValue(), 12.0f / 44.0f);
    // Release takes two steps per block from 5 toward 100: 5 + 2 × 95/44.
    EXPECT_EQ (harness.path().getRamp (corvane::releaseIndex).getCurrentValue(), 5.0f + 2.0f * (95.0f / 44.0f));
}

TEST (Ramps, PrepareAtANonPositiveRateKeepsTheRampsButMakesFollowersInstant)
{
    EngineHarness harness (2);
    harness.prepare (44100.0, 4);
    harness.set (outputID, 6.0f);
    for (int block = 0; block < 10; ++block)
        trimGainOfNextBlock (harness);
    const float before = harness.path().getRamp (corvane::outputIndex).getCurrentValue();

    // A rate of zero leaves the ramps mid-glide with their length intact. It sets the follower
    // coefficients to 1, so the envelopes follow their input instantly.
    harness.prepare (0.0, 4);
    EXPECT_EQ (harness.path().getRamp (corvane::outputIndex).getCurrentValue(), before);
    EXPECT_EQ (harness.path().getFastEnvelope().attackCoefficient, 1.0f);
    EXPECT_EQ (harness.path().getSlowEnvelope().releaseCoefficient, 1.0f);
    // 10 of the 44 steps were taken before, so 34 remain.
    EXPECT_EQ (blocksUntilSettled (harness, harness.path().getRamp (corvane::outputIndex)), 34);

    // Even with instant followers, a loud block must come out finite.
    Signal block (2, std::vector<float> (64, 0.3f));
    harness.process (block, 64);
    for (const auto& channel : block)
        for (float x : channel)
            EXPECT_TRUE (std::isfinite (x));
}
