// --state reads a saved block exactly as the processor reads a host's: every seed
// of the saved-state fuzzer is either taken (and its values used) or refused with
// one line and exit status 1, never run on the defaults in silence.
#include "RenderSupport.h"

#include "CorvaneEngine.h"
#include "Renderer.h"

#include <gtest/gtest.h>

#include <set>

using namespace render_test;

#include <clocale>

namespace
{
const juce::File corpus (CORVANE_FUZZ_CORPUS);

// As corvane-render does: the framework's XML parser classifies non-ASCII letters
// in names by the C library's locale.
const bool utf8Locale = std::setlocale (LC_CTYPE, "C.UTF-8") != nullptr;

// Seeds whose blocks Corvane's restore takes (the state fuzzer's seeds, which it
// feeds both plug-ins; Corvane Studio's own are refused here).
const char* const acceptedSeeds[] = {
    "valid-duplicates", "valid-fresh",         "valid-long-exponent", "valid-long-length", "valid-lower-case-root",
    "valid-nested",     "valid-no-terminator", "valid-no-value",      "valid-odd-values",  "valid-partial",
    "valid-set",        "valid-unicode",       "valid-unknown-nodes",
};

// Seeds a host's restore ignores as a whole.
const char* const refusedSeeds[] = {
    "damaged-bad-utf8",
    "damaged-cut-reference",
    "damaged-cut-text",
    "damaged-doctype",
    "damaged-entity-markup",
    "damaged-header-only",
    "damaged-instruction-in-root",
    "damaged-length-negative",
    "damaged-length-zero",
    "damaged-magic",
    "damaged-markup-after-additions",
    "damaged-other-root",
    "damaged-raw-xml",
    "damaged-repeated-attribute",
    "damaged-short-length",
    "damaged-too-deep",
    "damaged-utf8-in-text",
    "studio-newer-version",
    "studio-saved",
};

struct StateRender
{
    corvane::render::Outcome outcome;
    bool plugInTakesIt = false;
};

StateRender renderWithSeed (const ScratchFolder& folder, const juce::String& seed)
{
    corvane::render::Options options;
    options.input = folder / "in.wav";
    options.output = folder / "out.wav";
    options.stateIn = corpus.getChildFile (seed);

    juce::MemoryBlock block;
    EXPECT_TRUE (options.stateIn.loadFileAsData (block)) << seed;
    corvane::CorvaneEngine engine;
    return { corvane::render::render (options), engine.parameters.restore (block.getData(), static_cast<int> (block.getSize())) };
}

class StateSeeds : public testing::Test
{
protected:
    void SetUp() override { writeAudio (folder / "in.wav", risingHits (2, 2205, 44100.0), 44100.0, 32); }

    ScratchFolder folder;
};
} // namespace

TEST_F (StateSeeds, EverySeedIsInOneTable)
{
    (void)utf8Locale; // where C.UTF-8 is missing (Windows), the C library knows Unicode letters anyway
    std::set<juce::String> listed;
    for (const auto* seed : acceptedSeeds)
        listed.insert (seed);
    for (const auto* seed : refusedSeeds)
        EXPECT_TRUE (listed.insert (seed).second) << seed << " is in both tables";

    std::set<juce::String> present;
    for (const auto& file : corpus.findChildFiles (juce::File::findFiles, false))
        present.insert (file.getFileName());

    EXPECT_EQ (present, listed);
}

TEST_F (StateSeeds, AcceptedSeedsRenderWithTheirValues)
{
    for (const auto* seed : acceptedSeeds)
    {
        const auto result = renderWithSeed (folder, seed);
        EXPECT_TRUE (result.plugInTakesIt) << seed;
        EXPECT_EQ (result.outcome.exitCode, corvane::render::exitOk) << seed << ": " << result.outcome.error;
    }
}

TEST_F (StateSeeds, RefusedSeedsStopTheRenderWithOneLine)
{
    for (const auto* seed : refusedSeeds)
    {
        const auto result = renderWithSeed (folder, seed);
        EXPECT_FALSE (result.plugInTakesIt) << seed;
        EXPECT_EQ (result.outcome.exitCode, corvane::render::exitFailed) << seed;
        // A block Corvane Studio takes is named as its own.
        const auto says =
            juce::String (seed) == "studio-saved" ? "is a Corvane Studio state; add --studio" : "is damaged or not a Corvane state";
        EXPECT_TRUE (result.outcome.error.contains (says)) << seed << ": " << result.outcome.error;
        EXPECT_FALSE (result.outcome.error.containsChar ('\n')) << seed;
        EXPECT_FALSE ((folder / "out.wav").exists()) << seed;
    }
}

// A valid block with values the flags do not touch: they reach the render.
TEST_F (StateSeeds, ValuesOfAnAcceptedBlockReachTheRender)
{
    const auto result = renderWithSeed (folder, "valid-set");
    ASSERT_EQ (result.outcome.exitCode, corvane::render::exitOk) << result.outcome.error;

    juce::MemoryBlock block;
    ASSERT_TRUE (corpus.getChildFile ("valid-set").loadFileAsData (block));
    const auto expected = processLikeAHost (readAudio (folder / "in.wav").samples, 44100.0, 512, {}, runningHostBlocks, &block);
    EXPECT_EQ (countDifferences (readAudio (folder / "out.wav").samples, expected), 0);
}
