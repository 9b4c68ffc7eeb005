// The renderer of another architecture's build (arm64 under qemu-user, say) against
// this build's, on the same input files and settings: the audio and the saved
// state must be the same bits (of NaNs, see bitDifferences). The other renderer's command is read from
// CORVANE_OTHER_RENDER ("qemu-aarch64 /path/to/corvane-render"); cross/arm64/test.sh runs
// this program with it.
#include "RenderSupport.h"

#include "Extremes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>

using namespace render_test;

namespace
{
// Onsets, then samples that overflow the arithmetic and samples that are not
// finite, then onsets again to show the recovery; quiet enough towards the end of
// each hit's decay for flush-to-zero to matter.
juce::AudioBuffer<float> inputFor (int numChannels, double sampleRate)
{
    const auto seconds = [sampleRate] (double s) { return static_cast<int> (sampleRate * s); };
    auto audio = risingHits (numChannels, seconds (2.5), sampleRate);
    const int extremesStart = seconds (1.0), extremesLength = seconds (0.02);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < extremesLength; ++i)
        {
            const auto index = static_cast<size_t> (i + ch);
            audio.setSample (ch, extremesStart + i,
                             i < extremesLength / 2 ? corvane::signals::hot (index) : corvane::signals::nonFinite (index));
        }

    for (int ch = 0; ch < numChannels; ++ch) // a tail far below the smallest normal float
        for (int i = seconds (2.0); i < audio.getNumSamples(); ++i)
            audio.setSample (ch, i, audio.getSample (ch, i) * 1.0e-36f);
    return audio;
}

struct Setting
{
    const char* name;
    juce::StringArray flags;
};

const Setting settings[] = {
    { "defaults", {} },
    { "demo", { "--punch", "25", "--speed", "30", "--release", "60", "--output", "-11" } },
    { "hardest", { "--punch", "100", "--speed", "100", "--release", "300", "--input", "24", "--output", "24" } },
    { "quiet", { "--punch", "70", "--speed", "10", "--release", "5", "--input", "-24", "--output", "-24" } },
    // Corvane Studio: every stage on, with the soft clip and with the limiter.
    { "studio-soft-clip", { "--studio",    "--attack", "80",         "--sustain",      "-60",           "--attack-time", "3",
                            "--high-pass", "120",      "--low-pass", "6000",           "--stereo-mode", "mid/side",      "--mix",
                            "85",          "--trim",   "6",          "--ceiling-mode", "soft clip",     "--ceiling",     "-3" } },
    { "studio-limiter",
      { "--studio", "--attack", "-70", "--sustain", "90", "--release-time", "150", "--stereo-mode", "left/right", "--trim", "12",
        "--ceiling-mode", "limiter", "--ceiling", "-1" } },
};

const int blockSizes[] = { 31, 512, 4096 };

Run runOther (const juce::StringArray& args)
{
    auto command = juce::StringArray::fromTokens (std::getenv ("CORVANE_OTHER_RENDER"), " ", "\"");
    command.addArray (args);
    juce::ChildProcess process;
    Run run;

    if (!process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (600000);
    run.exitCode = static_cast<int> (process.getExitCode());
    return run;
}

// Samples whose bits differ, and how many of those are NaN on both sides. IEEE 754
// leaves the sign and payload of a NaN an operation makes (from inf - inf, say) to
// the processor: x86-64 makes 0xffc00000, aarch64 0x7fc00000. Such samples are not
// numbers on either side and are counted apart; NaNs passed on from the input keep
// their bits on both.
struct Differences
{
    int samples = 0, bothNaN = 0;
};

Differences bitDifferences (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return { -1, 0 };
    Differences d;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const float x = a.getSample (ch, i), y = b.getSample (ch, i);
            if (std::memcmp (&x, &y, sizeof (float)) != 0)
            {
                ++d.samples;
                d.bothNaN += std::isnan (x) && std::isnan (y) ? 1 : 0;
            }
        }
    return d;
}

struct Format
{
    int numChannels;
    double sampleRate;
};

void PrintTo (const Format& f, std::ostream* os) { *os << f.numChannels << "ch_" << static_cast<int> (f.sampleRate) << "Hz"; }

class RenderOnAnotherArchitecture : public testing::TestWithParam<Format>
{
};

TEST_P (RenderOnAnotherArchitecture, GivesTheSameBits)
{
    if (std::getenv ("CORVANE_OTHER_RENDER") == nullptr)
        GTEST_SKIP() << "set CORVANE_OTHER_RENDER to the other build's renderer command";

    const auto [numChannels, sampleRate] = GetParam();
    ScratchFolder folder;
    const auto in = folder / "in.wav";
    writeAudio (in, inputFor (numChannels, sampleRate), sampleRate, 32);

    int nanSignsDiffer = 0;
    for (const auto& setting : settings)
        for (const int blockSize : blockSizes)
        {
            const juce::String name = juce::String (setting.name) + "-" + juce::String (blockSize);
            SCOPED_TRACE (name);
            auto outputs = std::make_pair (folder / (name + "-here.wav"), folder / (name + "-there.wav"));
            auto states = std::make_pair (folder / (name + "-here.state"), folder / (name + "-there.state"));

            const auto args = [&] (const juce::File& out, const juce::File& state)
            {
                juce::StringArray a{ in.getFullPathName(),     out.getFullPathName(), "--block",
                                     juce::String (blockSize), "--save-state",        state.getFullPathName() };
                a.addArray (setting.flags);
                return a;
            };
            const auto here = runRender (args (outputs.first, states.first));
            const auto there = runOther (args (outputs.second, states.second));
            ASSERT_EQ (here.exitCode, 0) << here.output;
            ASSERT_EQ (there.exitCode, 0) << there.output;

            // Both files come from the same writer, so equal bytes are equal samples,
            // NaNs and signed zeros included.
            if (!outputs.first.hasIdenticalContentTo (outputs.second))
            {
                const auto d = bitDifferences (readAudio (outputs.first).samples, readAudio (outputs.second).samples);
                EXPECT_EQ (d.samples - d.bothNaN, 0) << "samples differ";
                nanSignsDiffer += d.bothNaN;
            }
            EXPECT_TRUE (states.first.hasIdenticalContentTo (states.second)) << "the saved states differ";
        }
    std::cout << "NaN samples whose sign or payload differ: " << nanSignsDiffer << std::endl;
}

INSTANTIATE_TEST_SUITE_P (Formats, RenderOnAnotherArchitecture,
                          testing::Values (Format{ 1, 44100.0 }, Format{ 2, 44100.0 }, Format{ 1, 96000.0 }, Format{ 2, 96000.0 }));
} // namespace
