// corvane-render as a user meets it: the files it writes, compared with what a
// host gets from the same processor.
#include "RenderSupport.h"

#include "GainPlot.h"
#include "Parameters.h"
#include "Renderer.h"

#include <gtest/gtest.h>

using namespace render_test;

namespace
{
juce::StringArray flagsFor (const Settings& settings)
{
    // Both spellings a user may type: "--punch 70" and "--speed=30".
    juce::StringArray args;
    for (size_t i = 0; i < settings.size(); ++i)
    {
        const auto flag = "--" + settings[i].first;
        const auto value = juce::String (settings[i].second);

        if (i % 2 == 0)
            args.addArray ({ flag, value });
        else
            args.add (flag + "=" + value);
    }
    return args;
}

struct MatchCase
{
    const char* name;
    const char* inputName;
    int numChannels;
    double sampleRate;
    int bitsPerSample;
    int blockSize; // 0: leave the default
    Settings settings;
    double prerollSeconds = -1.0;          // below 0: no --preroll flag
    int prerollBlocks = runningHostBlocks; // what the render must equal: a host running that long
};

void PrintTo (const MatchCase& c, std::ostream* os) { *os << c.name; }

class RenderMatchesHost : public testing::TestWithParam<MatchCase>
{
};

TEST_P (RenderMatchesHost, WritesTheProcessorsOutputSampleForSample)
{
    const auto& c = GetParam();
    ScratchFolder folder;
    const auto in = folder / c.inputName, out = folder / "out.wav", plot = folder / "plot.png";
    writeAudio (in, risingHits (c.numChannels, static_cast<int> (c.sampleRate * 0.6), c.sampleRate), c.sampleRate, c.bitsPerSample);

    auto args = juce::StringArray (in.getFullPathName(), out.getFullPathName(), "--plot", plot.getFullPathName());
    args.addArray (flagsFor (c.settings));
    if (c.blockSize > 0)
        args.addArray ({ "--block", juce::String (c.blockSize) });
    if (c.prerollSeconds >= 0.0)
        args.addArray ({ "--preroll", juce::String (c.prerollSeconds) });

    const auto run = runRender (args);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // The renderer decodes the input exactly as the framework's reader does here.
    const auto input = readAudio (in);
    const auto expected =
        processLikeAHost (input.samples, input.sampleRate, c.blockSize > 0 ? c.blockSize : 512, c.settings, c.prerollBlocks);
    ASSERT_GT (countDifferences (expected, input.samples), 0) << "the settings should change the audio";

    const auto written = readAudio (out);
    EXPECT_EQ (written.format, "WAV file");
    EXPECT_EQ (written.bitsPerSample, 32);
    EXPECT_TRUE (written.floatingPoint);
    EXPECT_EQ (written.sampleRate, c.sampleRate);
    EXPECT_EQ (countDifferences (written.samples, expected), 0);

    const auto image = juce::ImageFileFormat::loadFrom (plot);
    EXPECT_EQ (image.getWidth(), corvane::render::plotWidth);
    EXPECT_EQ (image.getHeight(), corvane::render::plotHeight);
    EXPECT_TRUE (run.output.contains ("crest factor")) << run.output;
}

INSTANTIATE_TEST_SUITE_P (
    FormatsRatesAndBlocks, RenderMatchesHost,
    testing::Values (
        MatchCase{ "StereoFloatWavDefaultBlock",
                   "in.wav",
                   2,
                   44100.0,
                   32,
                   0,
                   { { punchID, 70.0f }, { speedID, 30.0f }, { releaseID, 40.0f }, { inputID, 3.0f }, { outputID, -2.0f } } },
        MatchCase{ "Mono16BitWavOddBlock", "in.wav", 1, 48000.0, 16, 100, { { punchID, 100.0f }, { releaseID, 300.0f } } },
        MatchCase{ "Stereo24BitAiff96kLargeBlock", "in.aiff", 2, 96000.0, 24, 4096, { { speedID, 100.0f }, { outputID, -24.0f } } },
        MatchCase{ "MonoFlacOneSampleBlocks", "in.flac", 1, 22050.0, 16, 1, { { punchID, 50.0f }, { inputID, -24.0f } } },
        MatchCase{ "StereoOgg", "in.ogg", 2, 44100.0, 16, 333, { { punchID, 20.0f }, { speedID, 60.0f }, { releaseID, 5.0f } } },
        MatchCase{ "PrerollInWholeBlocks", "in.wav", 2, 44100.0, 32, 64, { { punchID, 60.0f }, { outputID, -6.0f } }, 0.01, 7 },
        MatchCase{ "PrerollZeroKeepsTheStartUpGlide", "in.wav", 2, 44100.0, 32, 256, { { punchID, 60.0f }, { outputID, -6.0f } }, 0.0, 0 }),
    [] (const testing::TestParamInfo<MatchCase>& testInfo) { return std::string (testInfo.param.name); });

struct KeepCase
{
    const char* name;
    const char* inputName;
    const char* outputName;
    int bitsPerSample;
    const char* formatName;
    bool lossless;
};

void PrintTo (const KeepCase& c, std::ostream* os) { *os << c.name; }

class RenderKeepsFormat : public testing::TestWithParam<KeepCase>
{
};

TEST_P (RenderKeepsFormat, WritesTheInputsFormatAndDepth)
{
    const auto& c = GetParam();
    ScratchFolder folder;
    const auto in = folder / c.inputName, out = folder / c.outputName;
    const double rate = 44100.0;
    writeAudio (in, risingHits (2, 22050, rate), rate, c.bitsPerSample);
    const Settings settings{ { punchID, 40.0f }, { outputID, -12.0f } };

    auto args = juce::StringArray (in.getFullPathName(), out.getFullPathName(), "--keep-format");
    args.addArray (flagsFor (settings));
    const auto run = runRender (args);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto written = readAudio (out);
    EXPECT_EQ (written.format, c.formatName);
    EXPECT_EQ (written.samples.getNumChannels(), 2);
    EXPECT_EQ (written.sampleRate, rate);

    if (!c.lossless)
    {
        EXPECT_NEAR (written.samples.getNumSamples(), 22050, 2048);
        EXPECT_GT (written.samples.getMagnitude (0, written.samples.getNumSamples()), 0.01f);
        return;
    }

    EXPECT_EQ (written.bitsPerSample, c.bitsPerSample);
    const auto input = readAudio (in);
    const auto expected = processLikeAHost (input.samples, rate, 512, settings, runningHostBlocks);
    ASSERT_LT (expected.getMagnitude (0, expected.getNumSamples()), 1.0f) << "no clipping, so only rounding may differ";
    ASSERT_EQ (written.samples.getNumSamples(), expected.getNumSamples());

    const float step = 1.0f / static_cast<float> (1 << (c.bitsPerSample - 1));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_NEAR (written.samples.getSample (ch, i), expected.getSample (ch, i), step) << "channel " << ch << " sample " << i;
}

INSTANTIATE_TEST_SUITE_P (LosslessAndLossy, RenderKeepsFormat,
                          testing::Values (KeepCase{ "Wav16", "in.wav", "out.wav", 16, "WAV file", true },
                                           KeepCase{ "Aiff24", "in.aiff", "out.aif", 24, "AIFF file", true },
                                           KeepCase{ "Flac24", "in.flac", "out.flac", 24, "FLAC file", true },
                                           KeepCase{ "Ogg", "in.ogg", "out.ogg", 16, "Ogg-Vorbis file", false }),
                          [] (const testing::TestParamInfo<KeepCase>& testInfo) { return std::string (testInfo.param.name); });

TEST (RenderState, SavedStateReproducesTheRenderAndFlagsOverrideIt)
{
    ScratchFolder folder;
    const auto in = folder / "in.wav", state = folder / "settings.corvane";
    writeAudio (in, risingHits (2, 26460, 44100.0), 44100.0, 32);

    auto first = runRender ({ in.getFullPathName(), (folder / "a.wav").getFullPathName(), "--punch", "55", "--speed", "10", "--release",
                              "120", "--input", "-3", "--output", "2", "--save-state", state.getFullPathName() });
    ASSERT_EQ (first.exitCode, 0) << first.output;
    auto again = runRender ({ in.getFullPathName(), (folder / "b.wav").getFullPathName(), "--state", state.getFullPathName() });
    ASSERT_EQ (again.exitCode, 0) << again.output;
    EXPECT_EQ (countDifferences (readAudio (folder / "a.wav").samples, readAudio (folder / "b.wav").samples), 0);

    // Flags on the command line are applied after the state and win.
    auto overridden =
        runRender ({ in.getFullPathName(), (folder / "c.wav").getFullPathName(), "--state", state.getFullPathName(), "--punch", "0" });
    ASSERT_EQ (overridden.exitCode, 0) << overridden.output;
    juce::MemoryBlock block;
    ASSERT_TRUE (state.loadFileAsData (block));
    const auto expected = processLikeAHost (readAudio (in).samples, 44100.0, 512, { { punchID, 0.0f } }, runningHostBlocks, &block);
    const auto written = readAudio (folder / "c.wav").samples;
    EXPECT_EQ (countDifferences (written, expected), 0);
    EXPECT_GT (countDifferences (written, readAudio (folder / "a.wav").samples), 0);
}

TEST (RenderReport, CrestFactorRisesWithPunch)
{
    ScratchFolder folder;
    const auto in = folder / "in.wav";
    writeAudio (in, risingHits (2, 44100, 44100.0), 44100.0, 32);

    const auto crestAt = [&] (float punch)
    {
        corvane::render::Options options;
        options.input = in;
        options.output = folder / ("punch" + juce::String (punch) + ".wav");
        options.parameters[corvane::punchIndex] = punch;
        options.prerollSeconds = 1.0;
        const auto outcome = corvane::render::render (options);
        EXPECT_EQ (outcome.exitCode, 0) << outcome.error;
        return std::make_pair (*outcome.report.inLevels.crestFactorDb(), *outcome.report.outLevels.crestFactorDb());
    };

    const auto [inputCrest, gentle] = crestAt (0.0f);
    const auto strong = crestAt (100.0f).second;
    EXPECT_GT (gentle, inputCrest);
    EXPECT_GT (strong, gentle + 3.0);
}

TEST (RenderReport, LargestBoostIsTheShapingAloneWhileTheTrimsStillGlide)
{
    // A step from silence to 1 after 0.1 s: on its first sample the fast envelope
    // is 1 and the slow one a (its 20 ms attack coefficient), so at punch and speed
    // 0 the shaping multiplies by 2^(1 - a + 1) - 1. The output trim is still
    // gliding from 0 dB towards -12 dB then, and must not count as boost.
    ScratchFolder folder;
    const double rate = 44100.0;
    juce::AudioBuffer<float> step (1, 13230);
    step.clear();
    for (int i = 4410; i < step.getNumSamples(); ++i)
        step.setSample (0, i, 1.0f);
    writeAudio (folder / "step.wav", step, rate, 32);

    corvane::render::Options options;
    options.input = folder / "step.wav";
    options.output = folder / "out.wav";
    options.parameters[corvane::outputIndex] = -12.0f;
    options.prerollSeconds = 0.0; // keep the glide
    const auto outcome = corvane::render::render (options);
    ASSERT_EQ (outcome.exitCode, 0) << outcome.error;

    const double a = 1.0 - std::exp (-1.0 / (0.02 * rate));
    ASSERT_TRUE (outcome.report.largestBoostDb.has_value());
    EXPECT_NEAR (*outcome.report.largestBoostDb, 20.0 * std::log10 (std::pow (2.0, 2.0 - a) - 1.0), 0.01);
    EXPECT_NEAR (outcome.report.largestBoostSeconds, 0.1, 0.5 / rate);
}
// Beyond full scale: an integer file clips, and says so with a count and a trim
// that avoids it; a float file keeps every sample but warns that players will clip.
TEST (RenderReport, SamplesBeyondFullScaleAreCountedAndWarnedOf)
{
    ScratchFolder folder;
    const auto in = folder / "in.wav";
    writeAudio (in, risingHits (2, 22050, 44100.0), 44100.0, 16);
    const juce::StringArray loud{ "--punch", "0" };

    auto toInteger = juce::StringArray (in.getFullPathName(), (folder / "out16.wav").getFullPathName(), "--keep-format");
    toInteger.addArray (loud);
    const auto clipped = runRender (toInteger);
    ASSERT_EQ (clipped.exitCode, 0) << clipped.output;

    const auto expected = processLikeAHost (readAudio (in).samples, 44100.0, 512, { { punchID, 0.0f } }, runningHostBlocks);
    int beyond = 0;
    float peak = 0.0f;
    for (int c = 0; c < expected.getNumChannels(); ++c)
        for (int i = 0; i < expected.getNumSamples(); ++i)
        {
            beyond += std::abs (expected.getSample (c, i)) > 1.0f ? 1 : 0;
            peak = std::max (peak, std::abs (expected.getSample (c, i)));
        }
    ASSERT_GT (beyond, 0);
    ASSERT_LT (peak, 10.0f) << "a trim within range must be able to bring it down";

    const auto count = juce::String (beyond);
    EXPECT_TRUE (clipped.output.contains ("clipped   " + count + " samples beyond full scale")) << clipped.output;
    const auto suggested = juce::String (std::floor (-20.0 * std::log10 (peak) * 10.0) / 10.0, 1);
    EXPECT_TRUE (clipped.output.contains ("corvane-render: warning: out16.wav: " + count + " samples clipped")) << clipped.output;
    EXPECT_TRUE (clipped.output.contains ("try --output " + suggested)) << clipped.output;

    auto toFloat = juce::StringArray (in.getFullPathName(), (folder / "out.wav").getFullPathName());
    toFloat.addArray (loud);
    const auto kept = runRender (toFloat);
    ASSERT_EQ (kept.exitCode, 0) << kept.output;
    EXPECT_FALSE (kept.output.contains ("clipped")) << kept.output;
    EXPECT_TRUE (kept.output.contains ("corvane-render: warning: out.wav peaks at +")) << kept.output;
    EXPECT_EQ (countDifferences (readAudio (folder / "out.wav").samples, expected), 0);

    // The suggested trim brings the peak under full scale.
    auto trimmed = toFloat;
    trimmed.set (1, (folder / "trimmed.wav").getFullPathName());
    trimmed.addArray ({ "--output", suggested });
    const auto quiet = runRender (trimmed);
    ASSERT_EQ (quiet.exitCode, 0) << quiet.output;
    EXPECT_FALSE (quiet.output.contains ("warning")) << quiet.output;
}
} // namespace
