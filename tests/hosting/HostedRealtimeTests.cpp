// The hosted path as a host's audio thread sees it: no heap traffic once running,
// and nothing left behind by loading and unloading the plug-in again and again.
// Allocations are counted in this process, plug-in and wrappers included.
#include "AudioThreadCount.h"
#include "CorvaneIdentity.h"
#include "DrumSignals.h"
#include "HostedFormatTest.h"
#include "LilvHost.h"
#include "Lv2Ports.h"
#include "Parameters.h"
#include "RealtimeCounters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

using namespace hosting;
using corvane::signals::drumPattern;

namespace
{
class HostedRealtime : public HostedInstanceTest
{
};

std::string describe (const std::vector<realtime::CallSite>& sites)
{
    std::string text;

    for (const auto& site : sites)
    {
        text += "\n  " + std::to_string (site.calls) + " calls from:";

        for (const auto& name : realtime::functionNames (site.stack))
            text += "\n    " + name;
    }

    return text;
}

// Blocks of the announced size on a thread of its own, as a host runs them, with
// the host automating every parameter and the bypass while they play. Neither our
// code nor the format's wrapper may reach the allocator there: any call is
// traced back to where it came from.
TEST_P (HostedRealtime, SteadyStateProcessingDoesNotAllocateOnTheAudioThread)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512, warmUpBlocks = 100, countedBlocks = 400;
    auto plugin = loadPrepared (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);

    std::vector<juce::AudioProcessorParameter*> automated;
    for (const auto* name : { punchName, speedName, releaseName, inputName, outputName })
        automated.push_back (parameterNamed (*plugin, name));
    automated.push_back (plugin->getBypassParameter());
    ASSERT_EQ (std::count (automated.begin(), automated.end(), nullptr), 0);

    const auto input = drumPattern (GetParam().numChannels, blockSize * (warmUpBlocks + countedBlocks), sampleRate);
    std::vector<realtime::CallSite> sites;
    const auto counts = countAutomatedBlocks (*plugin, automated, input, blockSize, warmUpBlocks, countedBlocks, &sites);

    // The wrappers take the processor's callback lock, uncontended here; only heap
    // traffic is the audio thread's fault.
    EXPECT_EQ (counts.allocations + counts.deallocations, 0) << describe (sites);
}

// Each round loads the plug-in, prepares it, runs audio, releases and unloads it.
// After a few rounds for the framework's one-off caches, a round that left even one
// block behind would show as growth of at least one block per round; the margin
// covers framework messages still in flight.
//
// The editor is left out on purpose: in JUCE 7.0.5 every native window, even a
// bare Component, leaves an Xlib colormap record (XCreateColormap is never undone)
// and queued X events behind, so window rounds grow whatever the plug-in does.
TEST_P (HostedRealtime, RepeatedLoadAndUnloadLeavesNothingBehind)
{
    const auto input = drumPattern (GetParam().numChannels, 4096, 44100.0);

    auto round = [&]
    {
        {
            auto plugin = loadPrepared (44100.0, 512);
            ASSERT_NE (plugin, nullptr);
            render (*plugin, input, 512);
            plugin->releaseResources();
        }
        runMessageLoop (20); // let deferred clean-up run
    };

    for (int i = 0; i < 3; ++i)
        round();

    const auto before = realtime::liveBlocks();
    constexpr int rounds = 20;

    for (int i = 0; i < rounds; ++i)
        round();

    const auto growth = realtime::liveBlocks() - before;
    EXPECT_LE (growth, 2) << growth << " blocks still allocated after " << rounds << " rounds";
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedRealtime,
                          testing::Values (FormatCase{ Format::vst3, 1 }, FormatCase{ Format::vst3, 2 }, FormatCase{ Format::lv2, 2 }),
                          formatCaseName);

// The LV2 plug-in as Debian's lilv runs it, on an audio thread of its own: control
// ports moved on every block, the bypass toggled, blocks beyond the announced size,
// and the host's inline display asking for pictures on a GUI thread meanwhile.
// Neither the wrapper nor the processor allocates, frees, takes a lock or does
// file I/O there, moved ports and redraw requests included: the bundle says it is
// hard real-time capable.
TEST (LilvHostedRealtime, RunDoesNotAllocateLockOrDoIo)
{
    const auto bundle = artefactFor (Format::lv2);

    if (bundle == juce::File())
        GTEST_SKIP() << "LV2 is not built in this configuration";

    constexpr int announced = 512, warmUpBlocks = 50, countedBlocks = 300;
    lilvhost::Plugin plugin (bundle, corvane::identity::lv2Uri, 48000.0, { true, announced, 0, true });
    ASSERT_EQ (plugin.error(), "");
    plugin.activate();

    // Proof that the counters see inside the plug-in: saving its state allocates.
    realtime::Counts saving;
    {
        realtime::ScopedRealtimeCheck check;
        plugin.saveState();
        check.stop();
        saving = check.counts();
    }
    EXPECT_GT (saving.allocations, 0);

    const auto input = drumPattern (2, announced * 8, 48000.0);
    juce::AudioBuffer<float> output (2, announced * 8);
    realtime::Counts moving, steady;
    std::vector<realtime::CallSite> sites;

    std::atomic<bool> playing{ true };
    std::thread guiThread (
        [&]
        {
            while (playing.load())
            {
                for (const int width : { 80, 160, 300 })
                    plugin.renderInlineDisplay (width, 100);
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });

    std::thread audioThread (
        [&]
        {
            auto runBlock = [&] (int index, bool moveControls)
            {
                // Every tenth block is four times the announced size.
                const int length = index % 10 == 9 ? announced * 4 : announced;

                if (moveControls)
                {
                    const auto& info = corvane::parameterTable[static_cast<size_t> (index) % corvane::parameterTable.size()];
                    plugin.control (info.id) = info.minimum + (info.maximum - info.minimum) * static_cast<float> (index % 17) / 16.0f;
                    plugin.control (corvane::lv2::enabledSymbol) = (index / 6) % 2 == 0 ? 1.0f : 0.0f;
                }

                plugin.run (input.getArrayOfReadPointers(), output.getArrayOfWritePointers(), length);
            };

            for (int i = 0; i < warmUpBlocks; ++i)
                runBlock (i, true);

            {
                realtime::ScopedRealtimeCheck check;
                for (int i = warmUpBlocks; i < warmUpBlocks + countedBlocks; ++i)
                    runBlock (i, true);
                check.stop();
                moving = check.counts();
                sites = check.callSites();
            }

            plugin.control (corvane::lv2::enabledSymbol) = 1.0f;
            runBlock (0, false);

            realtime::ScopedRealtimeCheck check;
            for (int i = 0; i < countedBlocks; ++i)
                runBlock (i, false);
            check.stop();
            steady = check.counts();
        });
    audioThread.join();
    playing = false;
    guiThread.join();

    EXPECT_EQ (moving.total(), 0) << describe (sites);
    EXPECT_EQ (steady.total(), 0);
    EXPECT_GT (plugin.drawsQueued(), 0) << "the redraw requests were not exercised";
}
} // namespace
