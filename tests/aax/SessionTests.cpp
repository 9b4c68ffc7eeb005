#include "AaxHost.h"

#include <gtest/gtest.h>

using namespace corvane::aax;

namespace
{
const ComponentDescription* stereoComponentOf (const Collection& collection)
{
    for (const auto& component : collection.effects.front().description.components)
        if (component.inputStemFormat == stems::stereo && component.outputStemFormat == stems::stereo)
            return &component;

    return nullptr;
}

ChunkRecord saveState (Instance& instance)
{
    std::uint32_t size = 0;
    EXPECT_EQ (instance.getChunkSize (stateChunkId, size), errors::none);
    ChunkRecord chunk;
    chunk.chunkId = stateChunkId;
    chunk.data.resize (size);
    EXPECT_EQ (instance.getChunk (stateChunkId, chunk), errors::none);
    return chunk;
}
} // namespace

// A whole session as a host runs it: describe, instantiate, initialise, automate
// while playing, save, reopen in a second instance, play again.
TEST (AaxSession, ARestoredInstanceSoundsLikeTheSavedOne)
{
    Collection collection;
    ASSERT_EQ (describePlugIn (collection), errors::none);
    ASSERT_EQ (collection.effects.size(), 1u);
    const auto* component = stereoComponentOf (collection);
    ASSERT_NE (component, nullptr);

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480;
    const auto music = aaxtest::drums (2, 48000);

    Instance original (*component);
    ASSERT_EQ (original.initialise (sampleRate, blockSize), errors::none);
    EXPECT_EQ (original.getLatencySamples(), 0);

    // Automation: every parameter moves between blocks, ending on these values.
    const std::pair<std::string, double> finalSettings[] = {
        { "punch", 0.8 }, { "speed", 0.35 }, { "release", 0.2 }, { "input", 0.6 }, { "output", 0.45 },
    };
    const auto blocks = static_cast<int> (music.front().size()) / blockSize;

    for (int block = 0; block < blocks; ++block)
    {
        const auto progress = static_cast<double> (block + 1) / blocks;

        for (const auto& [id, target] : finalSettings)
            ASSERT_EQ (
                original.setParameterNormalised (id, target * progress + (id == "input" || id == "output" ? 0.5 * (1.0 - progress) : 0.0)),
                errors::none);

        aaxtest::Channels slice (2);
        for (size_t c = 0; c < 2; ++c)
            slice[c].assign (music[c].begin() + block * blockSize, music[c].begin() + (block + 1) * blockSize);
        aaxtest::processThrough (original, slice, blockSize);
    }

    const auto chunk = saveState (original);

    // The project is reopened: a second instance of the same component.
    Instance restored (*component);
    ASSERT_EQ (restored.initialise (sampleRate, blockSize), errors::none);
    ASSERT_EQ (restored.setChunk (stateChunkId, chunk), errors::none);

    // A third instance given the final values directly is what the restored one
    // must sound like.
    Instance reference (*component);
    ASSERT_EQ (reference.initialise (sampleRate, blockSize), errors::none);
    for (const auto& [id, value] : finalSettings)
        ASSERT_EQ (reference.setParameterNormalised (id, value), errors::none);

    for (const auto& [id, value] : finalSettings)
    {
        double saved = -1.0, reopened = -2.0;
        ASSERT_EQ (original.getParameterNormalised (id, saved), errors::none);
        ASSERT_EQ (restored.getParameterNormalised (id, reopened), errors::none);
        EXPECT_NEAR (reopened, saved, 1e-6) << id;
        EXPECT_NEAR (reopened, value, 1e-4) << id;
    }

    // Saving the reopened instance gives the same chunk back.
    EXPECT_EQ (saveState (restored).data, chunk.data);

    const auto played = aaxtest::processThrough (restored, music, blockSize);
    EXPECT_EQ (played, aaxtest::processThrough (reference, music, blockSize));
    EXPECT_NE (played, music);
}
