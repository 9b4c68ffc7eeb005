/*
 * Runs one typed test suite over EnvelopeShaper and EnvelopeShaper2, so both follower classes have
 * to pass the same checks. Each test builds a follower with prepared(), which sets the attack and
 * release times and then calls prepareForPlayback. The checks cover the default state and the
 * one-pole coefficient rule, including the cases that fall back to 1. They also cover the step and
 * decay curves, the exact per-sample update with its choice of branch, tracking with zero times,
 * holding through non-finite input, and re-preparing without losing the envelope.
 */
#include "EnvelopeShaper.h"
#include "EnvelopeShaper2.h"
#include "Extremes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Both follower classes must behave identically; every test runs on each.
template <typename Follower>
class EnvelopeFollowerTest : public testing::Test
{
};

using FollowerTypes = testing::Types<EnvelopeShaper, EnvelopeShaper2>;
TYPED_TEST_SUITE (EnvelopeFollowerTest, FollowerTypes);

// The times have to be set before prepareForPlayback, because the tests below expect the
// coefficients to be derived there from attackTime, releaseTime and the rate.
template <typename Follower>
Follower prepared (float attackMs, float releaseMs, float rate)
{
    Follower follower;
    follower.attackTime = attackMs;
    follower.releaseTime = releaseMs;
    follower.prepareForPlayback (rate);
    return follower;
}

// Converts the time to a length in samples and takes the one-pole coefficient from it, e.g. 20 ms
// at 44100 Hz gives 882 samples and 1 - exp(-1/882), which is about 0.001133.
float expectedCoefficient (float ms, float rate)
{
    const float samples = (ms * 0.001f) * rate;
    return 1.0f - std::exp (-1.0f / samples);
}
} // namespace

TYPED_TEST (EnvelopeFollowerTest, StartsSilentAt44100WithZeroTimes)
{
    TypeParam follower;
    EXPECT_EQ (follower.envelope, 0.0f);
    EXPECT_EQ (follower.sampleRate, 44100.0f);
    EXPECT_EQ (follower.attackTime, 0.0f);
    EXPECT_EQ (follower.releaseTime, 0.0f);
    EXPECT_EQ (follower.attackCoefficient, 0.0f);
    EXPECT_EQ (follower.releaseCoefficient, 0.0f);
}

TYPED_TEST (EnvelopeFollowerTest, CoefficientRule)
{
    struct Case
    {
        float ms, rate, expected;
    };
    // The first three cases follow the rule. The other five require exactly 1 when the time or the
    // rate is zero or negative, so the follower jumps straight to its input, and sampleRate must
    // still keep the rate it was given.
    const Case cases[] = {
        { 20.0f, 44100.0f, expectedCoefficient (20.0f, 44100.0f) },
        { 300.0f, 96000.0f, expectedCoefficient (300.0f, 96000.0f) },
        { 5.0f, 1234.5f, expectedCoefficient (5.0f, 1234.5f) },
        { 0.0f, 44100.0f, 1.0f },
        { -3.0f, 44100.0f, 1.0f },
        { 20.0f, 0.0f, 1.0f },
        { 20.0f, -48000.0f, 1.0f },
        { 0.0f, 0.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        auto follower = prepared<TypeParam> (c.ms, c.ms, c.rate);
        EXPECT_EQ (follower.attackCoefficient, c.expected) << c.ms << " ms at " << c.rate;
        EXPECT_EQ (follower.releaseCoefficient, c.expected) << c.ms << " ms at " << c.rate;
        EXPECT_EQ (follower.sampleRate, c.rate);
    }

    // 20 ms at 44.1 kHz is an 882-sample time constant.
    EXPECT_EQ (prepared<TypeParam> (20.0f, 20.0f, 44100.0f).attackCoefficient, 1.0f - std::exp (-1.0f / 882.0f));
}

TYPED_TEST (EnvelopeFollowerTest, StepResponseAndDecayFollowThePowersOfTheCoefficients)
{
    auto follower = prepared<TypeParam> (20.0f, 50.0f, 44100.0f);
    const double a = follower.attackCoefficient;
    const double r = follower.releaseCoefficient;

    // Starting from a zero envelope, each attack step closes a fraction a of the gap, so after k
    // samples of 1.0 the envelope is 1 - (1 - a)^k. The follower also writes the envelope back
    // into the sample.
    for (int k = 1; k <= 200; ++k)
    {
        float sample = 1.0f;
        follower.processAudioSample (sample);
        EXPECT_NEAR (sample, 1.0 - std::pow (1.0 - a, k), 1.0e-5) << k;
        EXPECT_EQ (sample, follower.envelope);
    }

    const double peak = follower.envelope;

    // Once the input drops to zero, each release step keeps (1 - r) of the envelope, so the value
    // is peak times (1 - r)^k.
    for (int k = 1; k <= 200; ++k)
    {
        float sample = 0.0f;
        follower.processAudioSample (sample);
        EXPECT_NEAR (sample, peak * std::pow (1.0 - r, k), 1.0e-5) << k;
    }
}

TYPED_TEST (EnvelopeFollowerTest, ExactStepArithmetic)
{
    auto follower = prepared<TypeParam> (20.0f, 100.0f, 48000.0f);
    follower.envelope = 0.25f;

    float rising = 0.75f; // above: attack
    follower.processAudioSample (rising);
    // This is the same float expression the follower is expected to use: 0.25 + 0.5 * a, with
    // nothing rounded in a different order.
    const float afterAttack = 0.25f + (0.75f - 0.25f) * follower.attackCoefficient;
    EXPECT_EQ (rising, afterAttack);

    float falling = 0.1f; // below: release
    follower.processAudioSample (falling);
    EXPECT_EQ (falling, afterAttack + (0.1f - afterAttack) * follower.releaseCoefficient);

    float equal = follower.envelope; // equality takes the release branch, which moves nothing
    const float before = follower.envelope;
    follower.processAudioSample (equal);
    EXPECT_EQ (follower.envelope, before);
}

TYPED_TEST (EnvelopeFollowerTest, ZeroTimesTrackTheInputWithinAnUlp)
{
    auto follower = prepared<TypeParam> (0.0f, 0.0f, 44100.0f);

    for (float x : { 0.3f, 0.7f, 0.1f, 0.0f, 1.0e-3f, 12.5f })
    {
        const float previous = follower.envelope;
        float sample = x;
        follower.processAudioSample (sample);
        // With a coefficient of 1, previous + (x - previous) can round away from x by an ulp. That
        // is why only this form has to match exactly. The 1e-30 term keeps the tolerance non-zero
        // when x is 0.
        EXPECT_EQ (sample, previous + (x - previous));
        EXPECT_NEAR (sample, x, std::abs (x) * 1.0e-6f + 1.0e-30f);
    }
}

TYPED_TEST (EnvelopeFollowerTest, NonFiniteInputLeavesTheEnvelopeAndRecovers)
{
    auto follower = prepared<TypeParam> (20.0f, 50.0f, 44100.0f);
    float warm = 0.5f;
    follower.processAudioSample (warm);
    const float held = follower.envelope;

    // Each infinity or NaN must leave the envelope where it was, and the sample must come out as
    // that held value instead of the bad one.
    for (float bad : corvane::signals::nonFiniteValues)
    {
        float sample = bad;
        follower.processAudioSample (sample);
        EXPECT_EQ (follower.envelope, held);
        EXPECT_EQ (sample, held);
    }

    float next = 0.5f;
    follower.processAudioSample (next);
    EXPECT_TRUE (std::isfinite (next));
    // The held value is one attack step up from zero, 0.5 * a, so a further 0.5 must move the
    // envelope higher.
    EXPECT_GT (next, held);
}

TYPED_TEST (EnvelopeFollowerTest, NewTimesChangeCoefficientsButNotTheEnvelope)
{
    auto follower = prepared<TypeParam> (20.0f, 50.0f, 44100.0f);
    float sample = 0.8f;
    follower.processAudioSample (sample);
    const float envelope = follower.envelope;

    follower.releaseTime = 300.0f;
    // Re-preparing at the same rate recomputes both coefficients from the new times while the
    // envelope keeps its value.
    follower.prepareForPlayback (follower.sampleRate);

    EXPECT_EQ (follower.envelope, envelope);
    EXPECT_EQ (follower.releaseCoefficient, expectedCoefficient (300.0f, 44100.0f));
}
