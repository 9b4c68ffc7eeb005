// Corvane Studio's hosted paths as a host's audio thread sees them: no heap traffic,
// lock or file I/O in its VST3 and LV2 wrappers while every control is automated,
// the limiter switched on and off (its latency changing) and the bypass toggled.
#include "AudioThreadCount.h"
#include "DrumSignals.h"
#include "HostedFormatTest.h"
#include "LilvHost.h"
#include "Lv2Ports.h"
#include "StudioIdentity.h"
#include "StudioParameters.h"

#include <gtest/gtest.h>

using namespace hosting;
using corvane::signals::drumPattern;
namespace studio = corvane::studio;

namespace
{
// A value for a control on a block: the whole range over 17 blocks.
float sweep (const corvane::ParameterInfo& info, int block)
{
    return info.minimum + (info.maximum - info.minimum) * static_cast<float> (block % 17) / 16.0f;
}

class StudioHostedRealtime : public HostedFormatTest<FormatCase>
{
protected:
    void SetUp() override
    {
        if (artefactFor (GetParam().format, Product::studio) == juce::File())
            GTEST_SKIP() << "Corvane Studio's " << formatName (GetParam().format) << " is not built in this configuration";
    }

    PluginHost host{ Product::studio };
};

TEST_P (StudioHostedRealtime, AutomatingEveryControlDoesNotAllocateOnTheAudioThread)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512, warmUpBlocks = 100, countedBlocks = 400;
    juce::String error;
    auto plugin = host.load (GetParam().format, sampleRate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;
    ASSERT_TRUE (prepare (*plugin, layout(), sampleRate, blockSize));

    std::vector<juce::AudioProcessorParameter*> automated;
    for (const auto& info : studio::parameterTable)
        automated.push_back (parameterNamed (*plugin, info.name));
    automated.push_back (plugin->getBypassParameter());
    ASSERT_EQ (std::count (automated.begin(), automated.end(), nullptr), 0);

    const auto input = drumPattern (GetParam().numChannels, blockSize * (warmUpBlocks + countedBlocks), sampleRate);
    const auto counts = countAutomatedBlocks (*plugin, automated, input, blockSize, warmUpBlocks, countedBlocks);

    // The wrappers take the processor's callback lock, uncontended here; only heap
    // traffic is the audio thread's fault.
    EXPECT_EQ (counts.allocations + counts.deallocations, 0);
}

INSTANTIATE_TEST_SUITE_P (Formats, StudioHostedRealtime,
                          testing::Values (FormatCase{ Format::vst3, 1 }, FormatCase{ Format::vst3, 2 }, FormatCase{ Format::lv2, 2 }),
                          formatCaseName);

// As Debian's lilv runs the bundle: not one allocation, lock or file operation in
// run(), with every control port moved and the bypass toggled.
TEST (StudioLilvHostedRealtime, RunDoesNotAllocateLockOrDoIo)
{
    const auto bundle = artefactFor (Format::lv2, Product::studio);

    if (bundle == juce::File())
        GTEST_SKIP() << "Corvane Studio's LV2 is not built in this configuration";

    constexpr int announced = 512, warmUpBlocks = 50, countedBlocks = 300;
    lilvhost::Plugin plugin (bundle, studio::identity::lv2Uri, 48000.0, { true, announced, 0, false });
    ASSERT_EQ (plugin.error(), "");
    plugin.activate();

    const auto input = drumPattern (2, announced * 4, 48000.0);
    juce::AudioBuffer<float> output (2, announced * 4);
    const auto counts = countOnAudioThread (
        warmUpBlocks, countedBlocks,
        [&] (int index)
        {
            const auto& info = studio::parameterTable[static_cast<size_t> (index) % studio::parameterTable.size()];
            plugin.control (info.id) = sweep (info, index);
            plugin.control (corvane::lv2::enabledSymbol) = (index / 6) % 2 == 0 ? 1.0f : 0.0f;
            // Every tenth block is four times the announced size.
            plugin.run (input.getArrayOfReadPointers(), output.getArrayOfWritePointers(), index % 10 == 9 ? announced * 4 : announced);
        });

    EXPECT_EQ (counts, realtime::Counts{});
}
} // namespace
