/*
 * runCase builds a signal from a Material and sends one copy through EngineHarness::processBlock
 * and another through the FourPassPipeline oracle, using the same block cuts. Each scheduled
 * settings change is applied to both before the block it falls in. Afterwards every sample, plus
 * the envelope and ramp state, is compared bit for bit. The second test compares the whole path
 * with processTrimsOnly on input scaled far below audibility. forEachVectorPath runs each test
 * body again on each vector path.
 */
#include "EngineHarness.h"
#include "Extremes.h"
#include "FourPassPipeline.h"
#include "VectorPaths.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

// processBlock must give exactly the bits of the four-pass pipeline it replaced,
// for every layout, rate, cut of the audio and setting, and for input that drives
// the arithmetic into overflow, non-finite values and subnormals, on every vector
// path the processor has.

namespace
{
using Signal = EngineHarness::Signal;

enum class Material
{
    drums,
    hot,          // +-1e30 to 3e38 bursts: the trims and the shaping overflow and saturate
    nonFinite,    // NaN and infinities among the drums, in one channel or both
    tiny,         // subnormals and values at the edge of the normal range
    cancelling,   // right = -left: a detector of exactly zero
    silenceAfter, // loud, then a long silence for the envelopes to decay through the subnormal range
};

// Edits left and right in place on a drumSignal base. With one channel both refer to the same
// vector, so writes to right land on left: in the mono cancelling case each sample just flips
// sign.
Signal material (Material kind, int channels, int length, double rate)
{
    auto signal = drumSignal (channels, length, rate);
    auto& left = signal[0];
    auto& right = signal.back();
    // A fixed seed, so the tiny material is identical on every run and every vector path.
    juce::Random random (99);

    switch (kind)
    {
    case Material::drums:
        break;
    case Material::hot:
        // Bursts of 11 samples every 97 samples.
        for (size_t i = 0; i < left.size(); i += 97)
            for (size_t k = i; k < std::min (left.size(), i + 11); ++k)
            {
                left[k] = corvane::signals::hot (k);
                right[k] = k % 3 == 0 ? -3.0e38f : right[k];
            }
        left[5] = FLT_MAX;
        right[6] = -FLT_MAX;
        break;
    case Material::nonFinite:
        // One non-finite sample every 331, starting at index 50; at even indices the following
        // right sample gets its negation.
        for (size_t i = 50; i < left.size(); i += 331)
        {
            left[i] = corvane::signals::nonFinite (i);
            if (i % 2 == 0)
                right[i + 1] = -left[i];
        }
        break;
    case Material::tiny:
        for (size_t i = 0; i < left.size(); ++i)
        {
            // Cycles four scales: 1e-39 (subnormal), FLT_MIN, 4 * FLT_MIN and 1e-30, so the
            // products fall on both sides of the normal boundary.
            const float scale = i % 4 == 0 ? 1.0e-39f : (i % 4 == 1 ? FLT_MIN : (i % 4 == 2 ? 4.0f * FLT_MIN : 1.0e-30f));
            left[i] *= scale;
            // Right gets -0.0 every fifth sample; otherwise it gets its scaled sample times a
            // random factor between -0.5 and 0.5.
            right[i] = i % 5 == 0 ? -0.0f : right[i] * scale * (random.nextFloat() - 0.5f);
        }
        break;
    case Material::cancelling:
        for (size_t i = 0; i < left.size(); ++i)
            right[i] = -left[i];
        break;
    case Material::silenceAfter:
        for (auto& channel : signal)
            std::fill (channel.begin() + static_cast<long> (channel.size() / 8), channel.end(), 0.0f);
        break;
    }
    return signal;
}

// A change is applied at the start of the first block whose start is at or after atSample.
struct Change
{
    int atSample;
    model::Settings settings;
};

struct Case
{
    const char* name;
    int channels;
    double rate;
    int announcedBlock;
    std::vector<int> blocks; // block sizes, used in turn
    Material kind;
    std::vector<Change> changes;
};

// Compares representations, so a NaN matches the same NaN bits, and 0.0 differs from -0.0, unlike
// operator==.
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

void runCase (const Case& c)
{
    SCOPED_TRACE (c.name);
    // Half a second of audio, with 8000 as the floor rate, so the rate-0 case still gets 4000
    // samples.
    const int length = static_cast<int> (std::max (8000.0, c.rate) * 0.5);
    auto actual = material (c.kind, c.channels, length, std::max (8000.0, c.rate));

    EngineHarness harness (c.channels);
    FourPassPipeline oracle;
    harness.prepare (c.rate, c.announcedBlock);
    oracle.prepare (c.rate, c.announcedBlock);
    // The oracle copies the harness's current settings, so both start from the same values.
    oracle.set (harness.currentSettings());

    juce::AudioBuffer<float> oracleBuffer (c.channels, length);
    for (int ch = 0; ch < c.channels; ++ch)
        oracleBuffer.copyFrom (ch, 0, actual[static_cast<size_t> (ch)].data(), length);

    size_t nextChange = 0, nextBlock = 0;
    for (int start = 0; start < length;)
    {
        // Changes take effect only at block starts; a change due mid-block waits for the next
        // block.
        while (nextChange < c.changes.size() && c.changes[nextChange].atSample <= start)
        {
            harness.set (c.changes[nextChange++].settings);
            oracle.set (harness.currentSettings());
        }
        // Block sizes cycle through the list and the last block is cut to what remains. The
        // zero-length entries in ragged are passed on as they are.
        const int n = std::min (c.blocks[nextBlock++ % c.blocks.size()], length - start);
        harness.processBlock (actual, start, n);
        // A view over the oracle buffer covering the same span, so the oracle processes it in
        // place, just as the harness does.
        juce::AudioBuffer<float> view (oracleBuffer.getArrayOfWritePointers(), c.channels, start, n);
        oracle.process (view);
        start += n;
    }

    for (int ch = 0; ch < c.channels; ++ch)
        for (int i = 0; i < length; ++i)
        {
            const float got = actual[static_cast<size_t> (ch)][static_cast<size_t> (i)];
            const float want = oracleBuffer.getSample (ch, i);
            // ASSERT stops the case at the first mismatching sample.
            ASSERT_TRUE (sameBits (got, want)) << "channel " << ch << " sample " << i << ": " << got << " instead of " << want;
        }

    const auto& p = harness.path();
    // The end states of both envelopes and of the punch, release and output ramps must also match,
    // so a difference that has not yet reached the output still fails.
    EXPECT_TRUE (sameBits (p.getFastEnvelope().envelope, oracle.fastEnvelope.envelope));
    EXPECT_TRUE (sameBits (p.getSlowEnvelope().envelope, oracle.slowEnvelope.envelope));
    EXPECT_EQ (p.getFastEnvelope().releaseCoefficient, oracle.fastEnvelope.releaseCoefficient);
    EXPECT_EQ (p.getSlowEnvelope().releaseCoefficient, oracle.slowEnvelope.releaseCoefficient);
    EXPECT_EQ (p.getRamp (corvane::punchIndex).getCurrentValue(), oracle.smoothedPunch.getCurrentValue());
    EXPECT_EQ (p.getRamp (corvane::releaseIndex).getCurrentValue(), oracle.smoothedRelease.getCurrentValue());
    EXPECT_EQ (p.getRamp (corvane::outputIndex).getCurrentValue(), oracle.smoothedOutput.getCurrentValue());
}

const model::Settings punchy{ 80.0f, 20.0f, 100.0f, 0.0f, 0.0f };
const model::Settings loudest{ 100.0f, 0.0f, 300.0f, 24.0f, 24.0f };
const model::Settings quiet{ 33.3f, 66.7f, 7.0f, -24.0f, -18.0f };
const model::Settings muted{ 50.0f, 50.0f, 40.0f, 0.0f, -100.0f };
} // namespace

TEST (BitIdentity, ProcessBlockGivesTheBitsOfTheFourPassPipeline)
{
    // Changes at 3000, 9000, 15000 and 20000 fall past the end for short signals: at 8000 Hz only
    // the changes at 0 and 3000 apply within 4000 samples.
    const std::vector<Change> automation{ { 0, punchy }, { 3000, loudest }, { 9000, quiet }, { 15000, muted }, { 20000, punchy } };
    // Mixes zero-length blocks with sizes up to 600, the block announced in the cases that use
    // this list.
    const std::vector<int> ragged{ 1, 0, 37, 512, 3, 256, 0, 129, 600 };

    const Case cases[] = {
        { "stereo 48k 512 drums", 2, 48000.0, 512, { 512 }, Material::drums, { { 0, punchy } } },
        { "mono 48k 512 drums", 1, 48000.0, 512, { 512 }, Material::drums, { { 0, punchy } } },
        { "stereo 44.1k ragged automation", 2, 44100.0, 600, ragged, Material::drums, automation },
        { "mono 44.1k ragged automation", 1, 44100.0, 600, ragged, Material::drums, automation },
        { "stereo 96k 4096", 2, 96000.0, 4096, { 4096 }, Material::drums, automation },
        { "stereo 8k 32", 2, 8000.0, 32, { 32 }, Material::drums, automation },
        { "stereo blocks larger than announced", 2, 44100.0, 64, { 640, 64, 1000 }, Material::drums, automation },
        { "stereo hot", 2, 44100.0, 64, { 64, 17 }, Material::hot, { { 0, loudest }, { 9000, punchy }, { 15000, muted } } },
        { "mono hot", 1, 44100.0, 64, { 64, 17 }, Material::hot, { { 0, loudest }, { 9000, punchy }, { 15000, muted } } },
        { "stereo non-finite", 2, 48000.0, 256, { 256, 5 }, Material::nonFinite, automation },
        { "mono non-finite", 1, 48000.0, 256, { 256, 5 }, Material::nonFinite, automation },
        { "stereo tiny", 2, 44100.0, 512, { 512, 7 }, Material::tiny, { { 0, loudest }, { 11000, quiet } } },
        { "mono tiny", 1, 44100.0, 512, { 512, 7 }, Material::tiny, { { 0, loudest }, { 11000, quiet } } },
        { "stereo cancelling", 2, 44100.0, 512, { 512 }, Material::cancelling, automation },
        { "stereo silence after loud", 2, 44100.0, 512, { 512 }, Material::silenceAfter, { { 0, loudest } } },
        { "mono silence after loud", 1, 44100.0, 512, { 512 }, Material::silenceAfter, { { 0, loudest } } },
        { "stereo rate 0", 2, 0.0, 512, { 512 }, Material::drums, automation },
    };

    forEachVectorPath (
        [&]
        {
            for (const auto& c : cases)
                runCase (c);
        });
}

// The renderer's trims probe runs the input 2^-60 down without the followers: for
// input within full scale every shaping factor is then exactly 1, and the output
// must be what the whole path gives, with every setting and trim moving.
TEST (BitIdentity, TrimsOnlyGivesTheWholePathsBitsOnInputFarTooQuietToShape)
{
    const std::vector<Change> automation{ { 0, loudest }, { 5000, punchy }, { 9000, quiet }, { 15000, muted }, { 20000, loudest } };

    forEachVectorPath (
        [&]
        {
            for (const int channels : { 1, 2 })
            {
                SCOPED_TRACE (channels);
                auto whole = material (Material::drums, channels, 24000, 44100.0);
                for (auto& channel : whole)
                    for (auto& x : channel)
                        x = (x / 0.8f) * 0x1p-60f; // peaks at full scale, then far down

                // trimsOnly starts as an exact copy, so any difference comes from the two
                // processing calls.
                auto trimsOnly = whole;
                EngineHarness a (channels), b (channels);
                // Both harnesses get identical preparation and the same settings at the same
                // points.
                for (auto* h : { &a, &b })
                    h->prepare (44100.0, 512);

                size_t nextChange = 0;
                // In 300-sample blocks a change takes effect at the next multiple of 300, for
                // example at 5100 for the change at 5000.
                for (int start = 0; start < 24000; start += 300)
                {
                    while (nextChange < automation.size() && automation[nextChange].atSample <= start)
                    {
                        a.set (automation[nextChange].settings);
                        b.set (automation[nextChange++].settings);
                    }
                    const int n = std::min (300, 24000 - start);
                    a.processBlock (whole, start, n);
                    // processTrimsOnly takes raw channel pointers offset to the block start; for
                    // mono the second slot stays null.
                    float* pointers[2] = {};
                    for (size_t c = 0; c < trimsOnly.size(); ++c)
                        pointers[c] = trimsOnly[c].data() + start;
                    b.engine.processTrimsOnly (pointers, channels, n);
                }

                for (size_t c = 0; c < whole.size(); ++c)
                    for (size_t i = 0; i < whole[c].size(); ++i)
                        ASSERT_TRUE (sameBits (whole[c][i], trimsOnly[c][i])) << "channel " << c << " sample " << i;
            }
        });
}
