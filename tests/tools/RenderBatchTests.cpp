// corvane-render over many files (--out-dir): the same bits as one render per file,
// folders mapped onto the output folder, failures named and contained, a report
// that lists every input, and refusals before anything is written.
#include "RenderSupport.h"
#include "Renderer.h"
#include "support/SoundFileKinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

using namespace render_test;

namespace
{
// Every file under folder, as paths relative to it, hidden ones included.
juce::StringArray treeOf (const juce::File& folder)
{
    juce::StringArray paths;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        paths.add (entry.getFile().getRelativePathFrom (folder).replaceCharacter ('\\', '/'));
    paths.sort (false);
    return paths;
}

struct Library
{
    ScratchFolder scratch;
    juce::File samples = scratch / "samples";
    juce::File loose = scratch / "loose.aiff";
    juce::File out = scratch / "rendered";

    Library()
    {
        samples.getChildFile ("kicks").createDirectory();
        samples.getChildFile ("snares").createDirectory();
        writeAudio (samples.getChildFile ("kicks/kick.wav"), risingHits (1, 9000, 44100.0), 44100.0, 24);
        writeAudio (samples.getChildFile ("kicks/deep.FLAC"), risingHits (2, 7000, 48000.0), 48000.0, 16);
        writeAudio (samples.getChildFile ("snares/snare.WAV"), risingHits (2, 8000, 44100.0), 44100.0, 16);
        writeAudio (samples.getChildFile ("hat.ogg"), risingHits (2, 6000, 44100.0), 44100.0, 16);
        samples.getChildFile ("README.txt").replaceWithText ("not audio");
        writeAudio (loose, risingHits (1, 5000, 96000.0), 96000.0, 24);
    }
};

juce::StringArray batchArgs (const Library& library, juce::StringArray extra)
{
    juce::StringArray args{ "--out-dir", library.out.getFullPathName() };
    args.addArray (extra);
    args.addArray ({ library.samples.getFullPathName(), library.loose.getFullPathName() });
    return args;
}
} // namespace

TEST (RenderBatch, EachOutputEqualsTheSingleRenderOfItsFile)
{
    Library library;
    const auto report = library.scratch / "report.json";
    const auto run =
        runRender (batchArgs (library, { "--punch", "60", "--release=80", "--jobs", "2", "--report", report.getFullPathName() }));
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("rendered 5 files, 0 failed, 1 not audio")) << run.output;

    const juce::StringArray expected{ "hat.wav", "kicks/deep.wav", "kicks/kick.wav", "loose.wav", "snares/snare.wav" };
    EXPECT_EQ (treeOf (library.out), expected);

    const std::pair<const char*, const char*> pairs[] = { { "samples/kicks/kick.wav", "kicks/kick.wav" },
                                                          { "samples/kicks/deep.FLAC", "kicks/deep.wav" },
                                                          { "samples/snares/snare.WAV", "snares/snare.wav" },
                                                          { "samples/hat.ogg", "hat.wav" },
                                                          { "loose.aiff", "loose.wav" } };
    for (const auto& [input, output] : pairs)
    {
        const auto single = library.scratch / "single.wav";
        const auto one =
            runRender ({ (library.scratch / input).getFullPathName(), single.getFullPathName(), "--punch", "60", "--release", "80" });
        ASSERT_EQ (one.exitCode, 0) << one.output;
        EXPECT_EQ (countDifferences (readAudio (single).samples, readAudio (library.out.getChildFile (output)).samples), 0) << input;
        single.deleteFile();
    }

    const auto parsed = juce::JSON::parse (report);
    ASSERT_TRUE (parsed.isArray());
    ASSERT_EQ (parsed.size(), 6);
    EXPECT_EQ (parsed[5]["status"].toString(), "not audio");
    EXPECT_TRUE (parsed[5]["input"].toString().endsWith ("README.txt"));

    for (const auto& entry : *parsed.getArray())
    {
        if (entry["status"] == "not audio")
            continue;

        EXPECT_EQ (entry["status"].toString(), "rendered");
        EXPECT_TRUE (entry["error"].isVoid());
        EXPECT_GT (static_cast<double> (entry["durationSeconds"]), 0.0);
        EXPECT_TRUE (entry["out"]["peakDbfs"].isDouble());
        EXPECT_EQ (static_cast<int> (entry["clippedSamples"]), 0);
    }
}

// More outputs than one sync takes at once, on two workers: every one arrives whole
// under its name, with no temporary left behind.
TEST (RenderBatch, ManyOutputsAllArriveWholeAfterTheirSyncs)
{
    ScratchFolder scratch;
    const auto samples = scratch / "many", out = scratch / "out";
    samples.createDirectory();
    constexpr int numFiles = 300;
    for (int i = 0; i < numFiles; ++i)
        writeAudio (samples.getChildFile ("hit" + juce::String (i).paddedLeft ('0', 3) + ".wav"), risingHits (1, 200 + i, 44100.0), 44100.0,
                    16);

    const auto run = runRender ({ "--out-dir", out.getFullPathName(), "--jobs", "2", samples.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("rendered 300 files, 0 failed")) << run.output;

    const auto tree = treeOf (out);
    ASSERT_EQ (tree.size(), numFiles);
    for (int i = 0; i < numFiles; i += 37)
        EXPECT_EQ (readAudio (out.getChildFile (tree[i])).samples.getNumSamples(), 200 + i) << tree[i];
}

TEST (RenderBatch, BadFilesAreNamedAndTheRestRendered)
{
    Library library;
    library.samples.getChildFile ("broken").createDirectory();
    library.samples.getChildFile ("broken/text.wav").replaceWithText ("not audio at all");
    writeAudio (library.samples.getChildFile ("broken/quad.wav"), risingHits (4, 1000, 44100.0), 44100.0, 16);
    const auto report = library.scratch / "report.json";

    const auto run = runRender (batchArgs (library, { "--report", report.getFullPathName() }));
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains ("rendered 5 files, 2 failed, 1 not audio")) << run.output;

    const auto lines = juce::StringArray::fromLines (run.output.trim());
    int failures = 0;
    for (const auto& line : lines)
    {
        if (line.startsWith ("corvane-render: failed: "))
        {
            ++failures;
            EXPECT_TRUE (line.contains ("text.wav") || line.contains ("quad.wav")) << line;
        }
    }
    EXPECT_EQ (failures, 2) << run.output;

    // Nothing of the failed files, not even their folder.
    EXPECT_EQ (treeOf (library.out), (juce::StringArray{ "hat.wav", "kicks/deep.wav", "kicks/kick.wav", "loose.wav", "snares/snare.wav" }));
    EXPECT_FALSE (library.out.getChildFile ("broken").exists());

    const auto parsed = juce::JSON::parse (report);
    ASSERT_EQ (parsed.size(), 8);
    int failed = 0;
    for (const auto& entry : *parsed.getArray())
    {
        if (entry["status"].toString() == "failed")
        {
            ++failed;
            EXPECT_TRUE (entry["error"].toString().isNotEmpty());
        }
    }
    EXPECT_EQ (failed, 2);
}

TEST (RenderBatch, KeepFormatAndPlotsBesideEachOutput)
{
    Library library;
    const auto run = runRender (batchArgs (library, { "--keep-format", "--plot" }));
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (treeOf (library.out),
               (juce::StringArray{ "hat.ogg", "hat.png", "kicks/deep.FLAC", "kicks/deep.png", "kicks/kick.png", "kicks/kick.wav",
                                   "loose.aiff", "loose.png", "snares/snare.WAV", "snares/snare.png" }));
    EXPECT_EQ (readAudio (library.out.getChildFile ("kicks/deep.FLAC")).bitsPerSample, 16);
}

namespace
{
struct Refusal
{
    const char* name;
    std::function<juce::StringArray (Library&)> arrange;
    const char* message;
};

void PrintTo (const Refusal& c, std::ostream* os) { *os << c.name; }

class RenderBatchRefuses : public testing::TestWithParam<Refusal>
{
};
} // namespace

TEST_P (RenderBatchRefuses, BeforeWritingAnything)
{
    Library library;
    const auto args = GetParam().arrange (library);
    const auto before = treeOf (library.scratch.path());

    const auto run = runRender (args);
    EXPECT_EQ (run.exitCode, 2) << run.output;
    EXPECT_TRUE (run.output.startsWith ("corvane-render: ")) << run.output;
    EXPECT_TRUE (run.output.contains (GetParam().message)) << run.output;
    EXPECT_EQ (run.output.indexOfChar ('\n'), run.output.length() - 1) << "exactly one line: " << run.output;
    EXPECT_EQ (treeOf (library.scratch.path()), before);
}

INSTANTIATE_TEST_SUITE_P (
    Batches, RenderBatchRefuses,
    testing::Values (
        Refusal{ "OutputFolderInsideAnInputFolder",
                 [] (Library& l) {
                     return juce::StringArray{ "--out-dir", l.samples.getChildFile ("out").getFullPathName(), l.samples.getFullPathName() };
                 },
                 "lies inside the input folder" },
        Refusal{ "OutputFolderIsTheInputFolder",
                 [] (Library& l) {
                     return juce::StringArray{ "--out-dir", l.samples.getFullPathName() + "/kicks/..", l.samples.getFullPathName() };
                 },
                 "lies inside the input folder" },
        Refusal{ "TwoInputsOneOutput",
                 [] (Library& l)
                 {
                     writeAudio (l.scratch / "loose.wav", risingHits (1, 500, 44100.0), 44100.0, 16);
                     return juce::StringArray{ "--out-dir", l.out.getFullPathName(), l.loose.getFullPathName(),
                                               (l.scratch / "loose.wav").getFullPathName() };
                 },
                 "would both be written to" },
        Refusal{ "SameFileTwice",
                 [] (Library& l) {
                     return juce::StringArray{ "--out-dir", l.out.getFullPathName(), l.loose.getFullPathName(), l.loose.getFullPathName() };
                 },
                 "would both be written to" },
        Refusal{ "SaveStateInABatch",
                 [] (Library& l) {
                     return batchArgs (l, { "--save-state", (l.scratch / "s.corvane").getFullPathName() });
                 },
                 "--save-state records one render" },
        Refusal{ "NoInputs",
                 [] (Library& l) {
                     return juce::StringArray{ "--out-dir", l.out.getFullPathName() };
                 },
                 "missing IN" },
        Refusal{ "JobsNotANumber",
                 [] (Library& l) {
                     return batchArgs (l, { "--jobs", "0" });
                 },
                 "--jobs needs a whole number" },
        Refusal{ "JobsWithoutOutDir",
                 [] (Library& l) {
                     return juce::StringArray{ l.loose.getFullPathName(), (l.scratch / "o.wav").getFullPathName(), "--jobs", "2" };
                 },
                 "--jobs is for batches" }),
    [] (const testing::TestParamInfo<Refusal>& testInfo) { return std::string (testInfo.param.name); });

//==============================================================================
// --peak: each output scaled after the processor so that its peak lies at the
// level asked for; --same-gain: the loudest file's gain for every file, so a kit
// keeps its balance.

namespace
{
float peakOf (const juce::AudioBuffer<float>& audio)
{
    float peak = 0.0f;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        peak = std::max (peak, audio.getMagnitude (c, 0, audio.getNumSamples()));
    return peak;
}

double dbfs (float linear) { return 20.0 * std::log10 (static_cast<double> (linear)); }
} // namespace

TEST (RenderPeak, TheProcessorsBitsTimesOneGainPutThePeakWhereAsked)
{
    ScratchFolder folder;
    const auto in = folder / "kick.wav", plain = folder / "plain.wav", peaked = folder / "peaked.wav";
    writeAudio (in, risingHits (2, 20000, 44100.0), 44100.0, 24);
    ASSERT_EQ (runRender ({ in.getFullPathName(), plain.getFullPathName(), "--punch", "60" }).exitCode, 0);
    const auto run = runRender ({ in.getFullPathName(), peaked.getFullPathName(), "--punch", "60", "--peak", "-1" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("after the processor (--peak)")) << run.output;
    EXPECT_FALSE (run.output.contains ("clip")) << run.output;

    auto expected = readAudio (plain).samples;
    expected.applyGain (corvane::render::gainForPeak (peakOf (expected), -1.0));
    const auto written = readAudio (peaked).samples;
    EXPECT_EQ (countDifferences (written, expected), 0);
    EXPECT_NEAR (dbfs (peakOf (written)), -1.0, 1.0e-4);
}

TEST (RenderPeak, SameGainKeepsAKitsBalanceAndEachFileAloneReachesThePeak)
{
    ScratchFolder folder;
    const auto kit = folder / "kit", sameOut = folder / "same", eachOut = folder / "each";
    kit.createDirectory();
    auto loud = risingHits (2, 15000, 44100.0), quiet = risingHits (1, 12000, 44100.0);
    quiet.applyGain (0.1f);
    writeAudio (kit.getChildFile ("kick.wav"), loud, 44100.0, 24);
    writeAudio (kit.getChildFile ("hat.flac"), quiet, 44100.0, 24);

    const auto same = runRender ({ "--out-dir", sameOut.getFullPathName(), "--peak", "-3", "--same-gain", kit.getFullPathName() });
    ASSERT_EQ (same.exitCode, 0) << same.output;
    EXPECT_TRUE (same.output.contains ("same gain for every file")) << same.output;
    const auto each = runRender ({ "--out-dir", eachOut.getFullPathName(), "--peak", "-3", kit.getFullPathName() });
    ASSERT_EQ (each.exitCode, 0) << each.output;

    const auto sameKick = peakOf (readAudio (sameOut.getChildFile ("kick.wav")).samples);
    const auto sameHat = peakOf (readAudio (sameOut.getChildFile ("hat.wav")).samples);
    EXPECT_NEAR (dbfs (std::max (sameKick, sameHat)), -3.0, 1.0e-4);
    EXPECT_LT (dbfs (std::min (sameKick, sameHat)), -10.0) << "the quiet file stays quiet";

    for (const auto* name : { "kick.wav", "hat.wav" })
        EXPECT_NEAR (dbfs (peakOf (readAudio (eachOut.getChildFile (name)).samples)), -3.0, 1.0e-4) << name;

    EXPECT_EQ (runRender ({ "--out-dir", sameOut.getFullPathName(), "--same-gain", kit.getFullPathName() }).exitCode, 2)
        << "--same-gain without --peak";
}

// A folder as sample libraries hold them: audio of several kinds, whatever the
// names say, beside notes and pictures and a broken file.
TEST (RenderBatch, EveryKindOfAudioRendersTheRestIsNamedOrCounted)
{
    ScratchFolder folder;
    const auto library = folder / "library", out = folder / "out", report = folder / "report.json";
    library.createDirectory();
    const auto signal = risingHits (2, 6000, 44100.0);

    for (const auto& [kind, name] : { std::pair{ "wav-16", "a.wav" },
                                      { "caf-alac-16", "b.caf" },
                                      { "w64-float", "c.w64" },
                                      { "wav-u-law", "d.wav" },
                                      { "wav-double", "e.wav" },
                                      { "wav-24", "f.bwf" } })
    {
        const auto& all = sound_file_kinds::kinds();
        const auto found = std::find_if (all.begin(), all.end(), [k = kind] (const auto& each) { return juce::String (each.name) == k; });
        ASSERT_NE (found, all.end());
        const auto bytes = sound_file_kinds::write (*found, signal);
        library.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize());
    }

    library.getChildFile ("notes.txt").replaceWithText ("kick: 2nd take");
    library.getChildFile ("cover.png").replaceWithData ("\x89PNG\r\n\x1a\n0000", 12);
    library.getChildFile ("broken.flac").replaceWithData ("fLaC\0\0\0\0garbage", 15);

    const auto run = runRender ({ "--out-dir", out.getFullPathName(), "--report", report.getFullPathName(), library.getFullPathName() });
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains ("rendered 6 files, 1 failed, 2 not audio")) << run.output;
    EXPECT_TRUE (run.output.contains ("failed: '" + library.getChildFile ("broken.flac").getFullPathName() + "': cannot decode"))
        << run.output;
    EXPECT_EQ (treeOf (out), (juce::StringArray{ "a.wav", "b.wav", "c.wav", "d.wav", "e.wav", "f.wav" }));

    std::map<juce::String, int> statuses;
    const auto parsed = juce::JSON::parse (report);
    ASSERT_TRUE (parsed.isArray());
    for (const auto& entry : *parsed.getArray())
        ++statuses[entry["status"].toString()];
    EXPECT_EQ (statuses, (std::map<juce::String, int>{ { "failed", 1 }, { "not audio", 2 }, { "rendered", 6 } }));
}
