// corvane-render --studio: Corvane Studio's renders equal to the bit what its engine
// gives a host, its flags and named values, the limiter's look-ahead taken out, its
// own saved states, and refusals of what belongs to the other plug-in.
#include "RenderSupport.h"

#include "StudioEngine.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

using namespace render_test;
namespace studio = corvane::studio;

namespace
{
using StudioSettings = std::vector<std::pair<studio::ParameterIndex, float>>;

// A host running Corvane Studio long past any glide, then the file a block at a time
// and, with the output moved back by the latency it reports, as long as the file.
juce::AudioBuffer<float> processLikeAStudioHost (const juce::AudioBuffer<float>& input, double rate, int blockSize,
                                                 const StudioSettings& settings)
{
    studio::StudioEngine engine;
    for (const auto& [index, value] : settings)
        engine.set (index, value);
    engine.prepare (rate, blockSize);

    const int numChannels = input.getNumChannels(), length = input.getNumSamples();
    juce::AudioBuffer<float> block (numChannels, blockSize);
    for (int i = 0; i < runningHostBlocks; ++i)
    {
        block.clear();
        engine.process (block.getArrayOfWritePointers(), numChannels, blockSize);
    }

    const int latency = engine.signalPath.latencySamples();
    juce::AudioBuffer<float> stream (numChannels, length + latency);
    stream.clear();
    for (int c = 0; c < numChannels; ++c)
        stream.copyFrom (c, 0, input, c, 0, length);

    for (int start = 0; start < stream.getNumSamples(); start += blockSize)
    {
        float* channels[2] = {};
        for (int c = 0; c < numChannels; ++c)
            channels[c] = stream.getWritePointer (c, start);
        engine.process (channels, numChannels, std::min (blockSize, stream.getNumSamples() - start));
    }

    juce::AudioBuffer<float> output (numChannels, length);
    for (int c = 0; c < numChannels; ++c)
        output.copyFrom (c, 0, stream, c, latency, length);
    return output;
}

juce::AudioBuffer<float> hitsAt (int numChannels, float peakDbfs)
{
    auto hits = risingHits (numChannels, 26460, 44100.0);
    hits.applyGain (juce::Decibels::decibelsToGain (peakDbfs) / hits.getMagnitude (0, hits.getNumSamples()));
    return hits;
}

struct Files
{
    ScratchFolder folder;
    juce::File in = folder / "in.wav", out = folder / "out.wav";

    explicit Files (const juce::AudioBuffer<float>& input) { writeAudio (in, input, 44100.0, 32); }

    Run render (juce::StringArray flags) const
    {
        juce::StringArray args{ "--studio", in.getFullPathName(), out.getFullPathName() };
        args.addArray (flags);
        return runRender (args);
    }
};

struct FlagCase
{
    const char* name;
    juce::StringArray flags;
    StudioSettings settings;
    int numChannels = 2;
    int blockSize = 512;
};

void PrintTo (const FlagCase& c, std::ostream* os) { *os << c.name; }

class RenderStudioFlags : public testing::TestWithParam<FlagCase>
{
};
} // namespace

// Each flag reaches its parameter, named values in any case and both spellings
// ("--flag value", "--flag=value") included; the output is the engine's, bit for bit.
TEST_P (RenderStudioFlags, GiveWhatTheEngineGivesAHost)
{
    const auto& c = GetParam();
    const Files files (hitsAt (c.numChannels, -6.0f));
    auto flags = c.flags;
    if (c.blockSize != 512)
        flags.addArray ({ "--block", juce::String (c.blockSize) });

    const auto run = files.render (flags);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto input = readAudio (files.in).samples;
    const auto expected = processLikeAStudioHost (input, 44100.0, c.blockSize, c.settings);
    EXPECT_GT (countDifferences (expected, input), 0) << "the settings should change the audio";
    EXPECT_EQ (countDifferences (readAudio (files.out).samples, expected), 0);
}

INSTANTIATE_TEST_SUITE_P (
    EachParameter, RenderStudioFlags,
    testing::Values (FlagCase{ "AttackAndSustain",
                               { "--attack", "80", "--sustain=-60" },
                               { { studio::attackIndex, 80.0f }, { studio::sustainIndex, -60.0f } } },
                     FlagCase{ "DetectorTimes",
                               { "--attack", "50", "--attack-time", "2.5", "--release-time=90" },
                               { { studio::attackIndex, 50.0f }, { studio::attackTimeIndex, 2.5f }, { studio::releaseTimeIndex, 90.0f } } },
                     FlagCase{ "DetectorFilters",
                               { "--sustain", "70", "--high-pass", "150", "--low-pass", "4000" },
                               { { studio::sustainIndex, 70.0f }, { studio::highPassIndex, 150.0f }, { studio::lowPassIndex, 4000.0f } } },
                     FlagCase{ "ListenByName",
                               { "--listen", "ON", "--high-pass=300" },
                               { { studio::listenIndex, 1.0f }, { studio::highPassIndex, 300.0f } } },
                     FlagCase{ "MidSideByName",
                               { "--attack", "-70", "--stereo-mode", "mid/side" },
                               { { studio::attackIndex, -70.0f }, { studio::stereoModeIndex, 2.0f } } },
                     FlagCase{ "LeftRightByNumber",
                               { "--attack", "60", "--stereo-mode", "1" },
                               { { studio::attackIndex, 60.0f }, { studio::stereoModeIndex, 1.0f } } },
                     FlagCase{ "MixAndTrim",
                               { "--attack", "100", "--mix", "40", "--trim", "-7.25" },
                               { { studio::attackIndex, 100.0f }, { studio::mixIndex, 40.0f }, { studio::trimIndex, -7.25f } } },
                     FlagCase{ "SoftClipByName",
                               { "--trim", "9", "--ceiling-mode", "soft clip", "--ceiling", "-3" },
                               { { studio::trimIndex, 9.0f }, { studio::ceilingModeIndex, 1.0f }, { studio::ceilingIndex, -3.0f } } },
                     FlagCase{ "LimiterMono",
                               { "--attack", "100", "--ceiling-mode=Limiter", "--ceiling", "-9" },
                               { { studio::attackIndex, 100.0f }, { studio::ceilingModeIndex, 2.0f }, { studio::ceilingIndex, -9.0f } },
                               1 },
                     FlagCase{ "LimiterOddBlocks",
                               { "--sustain", "-40", "--ceiling-mode", "limiter", "--ceiling", "-8" },
                               { { studio::sustainIndex, -40.0f }, { studio::ceilingModeIndex, 2.0f }, { studio::ceilingIndex, -8.0f } },
                               2,
                               37 }),
    [] (const testing::TestParamInfo<FlagCase>& testInfo) { return std::string (testInfo.param.name); });

// At its defaults Corvane Studio leaves the input alone, and a limiter that never
// reaches its ceiling is only a delay, which the renderer takes out.
TEST (RenderStudio, NeutralSettingsGiveTheInputBitForBit)
{
    const Files files (hitsAt (2, -20.0f));
    for (const auto& flags : { juce::StringArray(), juce::StringArray ({ "--ceiling-mode", "limiter" }) })
    {
        const auto run = files.render (flags);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (countDifferences (readAudio (files.out).samples, readAudio (files.in).samples), 0) << flags.joinIntoString (" ");
    }
}

TEST (RenderStudio, TheLimiterHoldsALoudInputUnderItsCeilingAtTheInputsLength)
{
    const Files files (hitsAt (2, 6.0f));
    const auto run = files.render ({ "--attack", "50", "--ceiling-mode", "limiter", "--ceiling", "-2" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto output = readAudio (files.out).samples;
    EXPECT_EQ (output.getNumSamples(), readAudio (files.in).samples.getNumSamples());
    EXPECT_LE (output.getMagnitude (0, output.getNumSamples()), juce::Decibels::decibelsToGain (-2.0f));
}

// --peak scales what the engine gives, as for Corvane.
TEST (RenderStudio, PeakScalesTheEnginesOutput)
{
    const Files files (hitsAt (2, -6.0f));
    const auto run = files.render ({ "--attack", "90", "--peak", "-3" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto output = readAudio (files.out).samples;
    EXPECT_NEAR (juce::Decibels::gainToDecibels (output.getMagnitude (0, output.getNumSamples())), -3.0f, 0.001f);
    EXPECT_TRUE (run.output.contains ("after the processor (--peak)")) << run.output;
}

TEST (RenderStudio, ASavedStateRendersTheSameAgain)
{
    const Files files (hitsAt (2, -6.0f));
    const auto state = files.folder / "studio.state", again = files.folder / "again.wav";
    ASSERT_EQ (
        files.render ({ "--attack", "75", "--stereo-mode", "mid/side", "--high-pass", "90", "--save-state", state.getFullPathName() })
            .exitCode,
        0);

    const auto run = runRender ({ "--studio", files.in.getFullPathName(), again.getFullPathName(), "--state", state.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("attack 75.0 %")) << run.output;
    EXPECT_TRUE (run.output.contains ("stereo-mode Mid/Side")) << run.output;
    EXPECT_EQ (countDifferences (readAudio (again).samples, readAudio (files.out).samples), 0);
}

// Each plug-in's states and flags are its own: the other's are refused by name,
// with one line, and nothing is written.
TEST (RenderStudio, RefusesWhatBelongsToTheOtherPlugInOrLiesOutOfRange)
{
    const Files files (hitsAt (2, -6.0f));
    const auto studioState = files.folder / "studio.state", corvaneState = files.folder / "corvane.state";
    const auto made = files.folder / "made.wav";
    ASSERT_EQ (runRender ({ "--studio", files.in.getFullPathName(), made.getFullPathName(), "--save-state", studioState.getFullPathName() })
                   .exitCode,
               0);
    ASSERT_EQ (runRender ({ files.in.getFullPathName(), made.getFullPathName(), "--save-state", corvaneState.getFullPathName() }).exitCode,
               0);
    const auto in = files.in.getFullPathName(), out = files.out.getFullPathName();

    struct Case
    {
        juce::StringArray args;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        { { "--studio", in, out, "--attack", "100.1" }, 2, "--attack must be from -100 to 100 %, got 100.1" },
        { { "--studio", in, out, "--ceiling=-30" }, 2, "--ceiling must be from -24 to 0 dBFS" },
        { { "--studio", in, out, "--high-pass", "600" }, 2, "--high-pass must be from 19 to 500 Hz" },
        { { "--studio", in, out, "--stereo-mode", "wide" },
          2,
          "--stereo-mode needs a number or one of Linked, Left/Right, Mid/Side, got 'wide'" },
        { { "--studio", in, out, "--ceiling-mode", "brickwall" }, 2, "--ceiling-mode needs a number or one of Off, Soft Clip, Limiter" },
        { { "--studio", in, out, "--mix", "half" }, 2, "--mix needs a number, got 'half'" },
        { { "--studio", in, out, "--punch", "50" }, 2, "--punch is Corvane's, not Corvane Studio's" },
        { { "--studio", in, out, "--preset", "Default" }, 2, "--preset is Corvane's, not Corvane Studio's" },
        { { in, out, "--attack-time", "5" }, 2, "--attack-time is Corvane Studio's; add --studio" },
        { { "--studio", in, out, "--state", corvaneState.getFullPathName() }, 1, "is a Corvane state; leave out --studio" },
        { { in, out, "--state", studioState.getFullPathName() }, 1, "is a Corvane Studio state; add --studio" },
    };

    for (const auto& c : cases)
    {
        const auto run = runRender (c.args);
        const auto what = c.args.joinIntoString (" ");
        EXPECT_EQ (run.exitCode, c.exitCode) << what << "\n" << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << what << "\n" << run.output;
        EXPECT_EQ (run.output.indexOfChar ('\n'), run.output.length() - 1) << "exactly one line: " << run.output;
        EXPECT_FALSE (files.out.exists()) << what;
    }
}

// A batch renders each file as the engine does, with a plot and a report entry
// giving the attack and sustain gains in place of Corvane's boost.
TEST (RenderStudio, ABatchRendersEachFileAsTheEngineDoes)
{
    ScratchFolder folder;
    const auto kit = folder / "kit", rendered = folder / "rendered", report = folder / "report.json";
    kit.createDirectory();
    writeAudio (kit.getChildFile ("a.wav"), hitsAt (2, -6.0f), 44100.0, 32);
    writeAudio (kit.getChildFile ("b.wav"), hitsAt (1, -12.0f), 44100.0, 32);

    const auto run = runRender ({ "--studio", "--out-dir", rendered.getFullPathName(), "--attack", "60", "--ceiling-mode", "limiter",
                                  "--plot", "--jobs", "2", "--report", report.getFullPathName(), kit.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("rendered 2 files, 0 failed")) << run.output;

    for (const auto* name : { "a", "b" })
    {
        const auto input = readAudio (kit.getChildFile (name + juce::String (".wav"))).samples;
        const auto expected =
            processLikeAStudioHost (input, 44100.0, 512, { { studio::attackIndex, 60.0f }, { studio::ceilingModeIndex, 2.0f } });
        EXPECT_EQ (countDifferences (readAudio (rendered.getChildFile (name + juce::String (".wav"))).samples, expected), 0) << name;
        EXPECT_TRUE (juce::ImageFileFormat::loadFrom (rendered.getChildFile (name + juce::String (".png"))).isValid()) << name;
    }

    const auto entries = juce::JSON::parse (report);
    ASSERT_EQ (entries.size(), 2);
    for (const auto& entry : *entries.getArray())
    {
        EXPECT_GT (static_cast<double> (entry["largestAttackDb"]), 0.0) << juce::JSON::toString (entry);
        EXPECT_TRUE (entry.hasProperty ("largestSustainDb"));
        EXPECT_FALSE (entry.hasProperty ("largestBoostDb"));
    }
}
