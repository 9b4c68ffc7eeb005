/*
 * Tests the chunk interface an Instance offers its host: listing the chunks, saving in two steps,
 * keeping a save buffer for each thread, and restoring from either chunk. A save is a size
 * request, which takes the state into a buffer for the calling thread, then a data request, which
 * copies that buffer out. The helpers build a stereo instance, take the processor's own saved
 * block as the reference, and save the way a host does. Restores are checked through the values
 * the instance reports, and through a HostRecord listener for what it pushes to the host.
 */
#include "AaxHost.h"

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <thread>

using namespace corvane::aax;

namespace
{
// Copies the processor's own saved block into bytes. A state chunk's data must equal this byte for
// byte.
std::vector<char> savedState (Instance& instance)
{
    juce::MemoryBlock block;
    instance.getProcessor().getStateInformation (block);
    return { static_cast<const char*> (block.getData()), static_cast<const char*> (block.getData()) + block.getSize() };
}

// Size request then data request, on the calling thread, as a host saves.
ChunkRecord saveChunk (Instance& instance, FourCC id)
{
    // Both requests run on this thread because a data request only finds a buffer that a size
    // request on its own thread prepared.
    std::uint32_t size = 0;
    EXPECT_EQ (instance.getChunkSize (id, size), errors::none);
    ChunkRecord chunk;
    chunk.chunkId = id;
    EXPECT_EQ (instance.getChunk (id, chunk), errors::none);
    // The size reported up front must match the data handed over, or the calling test fails.
    EXPECT_EQ (static_cast<std::uint32_t> (chunk.size), size);
    return chunk;
}

// Every test starts from a stereo-in, stereo-out instance at 48000 Hz with 256-sample blocks.
// EXPECT rather than ASSERT, since gtest's ASSERT only works in functions returning void.
std::unique_ptr<Instance> initialisedInstance()
{
    auto instance = std::make_unique<Instance> (stems::stereo, stems::stereo);
    EXPECT_EQ (instance->initialise (48000.0, 256), errors::none);
    return instance;
}
} // namespace

TEST (AaxChunks, TwoChunksElckThenJuce)
{
    const auto instance = initialisedInstance();
    // Exactly indices 0 and 1 exist, in this order.
    EXPECT_EQ (instance->getNumChunks(), 2);

    FourCC id = 0;
    EXPECT_EQ (instance->getChunkIdFromIndex (0, id), errors::none);
    EXPECT_EQ (toString (id), "elck");
    EXPECT_EQ (instance->getChunkIdFromIndex (1, id), errors::none);
    EXPECT_EQ (toString (id), "juce");

    // Out-of-range indices, negative included, fail with the code below. The sentinel shows the
    // caller's id is left untouched.
    for (const int index : { -1, 2, 100 })
    {
        id = 0x12345678;
        EXPECT_EQ (instance->getChunkIdFromIndex (index, id), -20006) << index;
        EXPECT_EQ (id, 0x12345678u);
    }
}

TEST (AaxChunks, TheSizeRequestSavesAndTheDataRequestCopiesOnlySizeAndData)
{
    const auto instance = initialisedInstance();
    // Non-default values, so the saved state is not simply the defaults.
    ASSERT_EQ (instance->setParameterNormalised ("punch", 0.3), errors::none);
    ASSERT_EQ (instance->setParameterNormalised ("release", 0.6), errors::none);

    std::uint32_t size = 0;
    // The size request takes the state. With no change since, it must match the processor's block
    // taken straight after it.
    ASSERT_EQ (instance->getChunkSize (stateChunkId, size), errors::none);
    const auto expected = savedState (*instance);
    EXPECT_EQ (size, expected.size());

    ChunkRecord chunk;
    chunk.chunkId = stateChunkId;
    // Version and name are preset to arbitrary values. They must come back unchanged: the data
    // request fills in only size and data.
    chunk.version = 7;
    chunk.name = "host's name";
    ASSERT_EQ (instance->getChunk (stateChunkId, chunk), errors::none);
    EXPECT_EQ (chunk.size, static_cast<std::int32_t> (expected.size()));
    EXPECT_EQ (chunk.data, expected);
    EXPECT_EQ (chunk.chunkId, stateChunkId);
    EXPECT_EQ (chunk.version, 7);
    EXPECT_EQ (chunk.name, "host's name");
}

TEST (AaxChunks, DataWithoutAReadyBufferOnTheCallingThreadIs20700)
{
    const auto instance = initialisedInstance();
    ChunkRecord chunk;

    // Never asked for the size.
    EXPECT_EQ (instance->getChunk (stateChunkId, chunk), 20700);
    // A failed data request leaves the record empty: size zero and no data.
    EXPECT_EQ (chunk.size, 0);
    EXPECT_TRUE (chunk.data.empty());

    // Asked on another thread only.
    std::uint32_t size = 0;
    // The size request succeeds on the other thread but prepares nothing for this one.
    std::thread ([&] { EXPECT_EQ (instance->getChunkSize (stateChunkId, size), errors::none); }).join();
    EXPECT_GT (size, 0u);
    EXPECT_EQ (instance->getChunk (stateChunkId, chunk), 20700);
    EXPECT_TRUE (chunk.data.empty());

    // A buffer serves one data request.
    ASSERT_EQ (instance->getChunkSize (stateChunkId, size), errors::none);
    EXPECT_EQ (instance->getChunk (stateChunkId, chunk), errors::none);
    // The second data request fails. The first one used up the buffer, so every save needs its own
    // size request.
    EXPECT_EQ (instance->getChunk (stateChunkId, chunk), 20700);
}

TEST (AaxChunks, EachThreadKeepsItsOwnSaveBuffer)
{
    const auto instance = initialisedInstance();
    ASSERT_EQ (instance->setParameterNormalised ("punch", 0.1), errors::none);
    // What thread A must receive: the state at the moment of its size request, with punch at 0.1.
    const auto stateA = savedState (*instance);
    ChunkRecord chunkA, chunkB;

    // Thread A asks for the size, then waits while the settings change and
    // thread B saves, then takes its data.
    std::promise<void> sizeTaken, goOn;
    // The two promises order the steps. A takes its size, signals sizeTaken, then waits on goOn
    // while the main thread moves punch to 0.9 and a third thread runs a whole save.
    std::thread a (
        [&]
        {
            std::uint32_t size = 0;
            EXPECT_EQ (instance->getChunkSize (stateChunkId, size), errors::none);
            sizeTaken.set_value();
            goOn.get_future().wait();
            EXPECT_EQ (instance->getChunk (stateChunkId, chunkA), errors::none);
        });
    sizeTaken.get_future().wait();

    ASSERT_EQ (instance->setParameterNormalised ("punch", 0.9), errors::none);
    const auto stateB = savedState (*instance);
    // That whole save runs on its own thread and ends before A is released. Its buffer must not
    // replace A's.
    std::thread ([&] { chunkB = saveChunk (*instance, stateChunkId); }).join();

    goOn.set_value();
    a.join();

    // The states must differ, or the check could not tell the two buffers apart.
    EXPECT_NE (stateA, stateB);
    EXPECT_EQ (chunkA.data, stateA);
    EXPECT_EQ (chunkB.data, stateB);
}

TEST (AaxChunks, RestoringJucePushesEveryParameterButTheBypassToTheHost)
{
    const auto source = initialisedInstance();
    // Same order as the processor's parameters, because the check below reads getParameters() by
    // the same index.
    const std::pair<std::string, double> settings[] = {
        { "punch", 0.42 }, { "speed", 0.2 }, { "release", 0.5 }, { "input", 0.25 }, { "output", 0.75 },
    };

    for (const auto& [id, value] : settings)
        ASSERT_EQ (source->setParameterNormalised (id, value), errors::none);

    const auto chunk = saveChunk (*source, stateChunkId);

    const auto target = initialisedInstance();
    // Bypass is switched on before the restore, to show that restoring the state chunk leaves it
    // alone.
    ASSERT_EQ (target->setParameterNormalised (masterBypassId, 1.0), errors::none);
    aaxtest::HostRecord host;
    // The listener is attached after bypass is set, so it records only what the restore pushes.
    target->setHostListener (&host);
    ASSERT_EQ (target->setChunk (stateChunkId, chunk), errors::none);

    // The processor holds the saved values, and so does every host copy.
    EXPECT_EQ (savedState (*target), chunk.data);
    // Keeps only the last value pushed for each id, in case a parameter is pushed more than once.
    std::map<std::string, double> lastUpdate;

    for (const auto& update : host.updates)
        lastUpdate[update.id] = update.value;

    EXPECT_EQ (lastUpdate.size(), 5u);
    EXPECT_EQ (lastUpdate.count (masterBypassId), 0u);

    // The pushed values are the parameters' own, snapped to their steps (release
    // moves in whole milliseconds), not the ones the source's host asked for.
    for (size_t i = 0; i < std::size (settings); ++i)
    {
        const auto& id = settings[i].first;
        // The value the source parameter really holds after snapping. The host asked for the value
        // in settings.
        const auto snapped = static_cast<double> (source->getProcessor().getParameters()[static_cast<int> (i)]->getValue());
        double hostValue = -1.0;
        ASSERT_EQ (target->getParameterNormalised (id, hostValue), errors::none);
        EXPECT_NEAR (snapped, settings[i].second, 0.002) << id;
        EXPECT_EQ (hostValue, snapped) << id;
        EXPECT_EQ (lastUpdate[id], snapped) << id;
    }

    double bypass = 0.0;
    ASSERT_EQ (target->getParameterNormalised (masterBypassId, bypass), errors::none);
    EXPECT_EQ (bypass, 1.0);

    // A block in another form changes nothing, and the host copies stay as they are.
    const auto before = savedState (*target);
    ChunkRecord foreign;
    // Plain XML text with no binary wrapper around it. The restore still reports no error.
    const std::string xml = "<?xml version=\"1.0\"?><PARAMETERS/>";
    foreign.data.assign (xml.begin(), xml.end());
    foreign.size = static_cast<std::int32_t> (foreign.data.size());
    ASSERT_EQ (target->setChunk (stateChunkId, foreign), errors::none);
    EXPECT_EQ (savedState (*target), before);
    double punch = -1.0;
    ASSERT_EQ (target->getParameterNormalised ("punch", punch), errors::none);
    // Compared within 1e-4 because the kept value is the snapped one, not exactly 0.42.
    EXPECT_NEAR (punch, 0.42, 1e-4);
}

TEST (AaxChunks, TheHostSideRecordRestoresEveryHostParameterIncludingBypass)
{
    const auto source = initialisedInstance();
    ASSERT_EQ (source->setParameterNormalised ("speed", 0.625), errors::none);
    // Bypass is set here because this record covers every host parameter, bypass included.
    ASSERT_EQ (source->setParameterNormalised (masterBypassId, 1.0), errors::none);
    const auto chunk = saveChunk (*source, parameterChunkId);

    const auto target = initialisedInstance();
    ASSERT_EQ (target->setChunk (parameterChunkId, chunk), errors::none);

    // Every host parameter the source lists must match exactly on the target.
    for (const auto& parameter : source->getParameters())
    {
        double expected = -1.0, actual = -2.0;
        ASSERT_EQ (source->getParameterNormalised (parameter.id, expected), errors::none);
        ASSERT_EQ (target->getParameterNormalised (parameter.id, actual), errors::none);
        EXPECT_EQ (actual, expected) << parameter.id;
    }

    EXPECT_EQ (savedState (*target), savedState (*source));

    // A cut record restores the values it holds in full and ignores the rest.
    const auto fresh = initialisedInstance();
    auto cut = chunk;
    // Three bytes are dropped from the end. The expectations show that speed's entry survives the
    // cut and bypass's does not: fresh keeps bypass at its default 0 although the source had 1.
    cut.size -= 3;
    EXPECT_EQ (fresh->setChunk (parameterChunkId, cut), errors::none);
    double speed = 0.0, bypass = 1.0;
    ASSERT_EQ (fresh->getParameterNormalised ("speed", speed), errors::none);
    ASSERT_EQ (fresh->getParameterNormalised (masterBypassId, bypass), errors::none);
    EXPECT_EQ (speed, 0.625);
    EXPECT_EQ (bypass, 0.0);

    ChunkRecord unknown;
    std::uint32_t size = 0;
    // An unknown chunk id is refused by the size, data and restore requests alike.
    EXPECT_EQ (target->getChunkSize (fourCC ("abcd"), size), errors::unknownChunk);
    EXPECT_EQ (target->getChunk (fourCC ("abcd"), unknown), errors::unknownChunk);
    EXPECT_EQ (target->setChunk (fourCC ("abcd"), chunk), errors::unknownChunk);
}
