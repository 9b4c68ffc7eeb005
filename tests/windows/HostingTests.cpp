// The Windows VST3, loaded as a Windows host loads it (WindowsVst3.h), against the
// in-process processor of the same build: name, parameters, layouts, saved state,
// and output bit for bit.
#include "CorvaneIdentity.h"
#include "DrumSignals.h"
#include "WindowsVst3.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{
using namespace windowshost;

// Runs input through processor in blocks; before block `changeAt`, change() runs.
juce::AudioBuffer<float> render (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input, int blockSize, int changeAt,
                                 const std::function<void()>& change)
{
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;

    for (int start = 0, block = 0; start < input.getNumSamples(); start += blockSize, ++block)
    {
        if (block == changeAt)
            change();
        juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), output.getNumChannels(), start,
                                       juce::jmin (blockSize, input.getNumSamples() - start));
        processor.processBlock (view, midi);
    }
    return output;
}

// Normalised values for the five parameters, away from their defaults.
constexpr float busy[] = { 0.6f, 0.3f, 0.25f, 0.55f, 0.45f };
constexpr int numOwnParameters = 5;

void setBusy (juce::AudioProcessor& processor, float shift)
{
    for (int i = 0; i < numOwnParameters; ++i)
        processor.getParameters()[i]->setValueNotifyingHost (busy[i] + shift);
}
} // namespace

TEST (WindowsVst3, ShowsTheNameMakerVersionAndTheFiveParametersThenBypass)
{
    Host host;
    auto plugin = host.load (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    const std::unique_ptr<juce::AudioProcessor> reference (createPluginFilter());

    const auto description = plugin->getPluginDescription();
    EXPECT_EQ (plugin->getName(), corvane::identity::productName);
    EXPECT_EQ (description.manufacturerName, corvane::identity::companyName);
    EXPECT_EQ (description.version, corvane::identity::versionString);

    const auto& hosted = plugin->getParameters();
    ASSERT_EQ (hosted.size(), reference->getParameters().size() + 1);
    for (int i = 0; i < reference->getParameters().size(); ++i)
    {
        const auto* expected = reference->getParameters()[i];
        SCOPED_TRACE (expected->getName (100));
        EXPECT_EQ (hosted[i]->getName (100), expected->getName (100));
        EXPECT_EQ (hosted[i]->getDefaultValue(), expected->getDefaultValue());
        EXPECT_EQ (hosted[i]->getNumSteps(), expected->getNumSteps());
        for (const float value : { 0.0f, 0.37f, 1.0f })
            EXPECT_EQ (hosted[i]->getText (value, 100), expected->getText (value, 100)) << value;
    }
    EXPECT_EQ (hosted.getLast()->getName (100), "Bypass");
}

// Run against an installed copy (CORVANE_VST3): a host's scan of the folders Windows
// hosts search by default turns it up.
TEST (WindowsVst3, AnInstalledCopyIsFoundInTheDefaultFolders)
{
    if (std::getenv ("CORVANE_VST3") == nullptr)
        GTEST_SKIP() << "no installed copy named in CORVANE_VST3";

    juce::VST3PluginFormat format;
    const auto found = format.searchPathsForPlugins (format.getDefaultLocationsToSearch(), true, false);
    const auto installed = vst3File();
    const auto bundle = installed.getParentDirectory().getParentDirectory().getParentDirectory();
    EXPECT_TRUE (found.contains (installed.getFullPathName()) || found.contains (bundle.getFullPathName()))
        << "searched " << format.getDefaultLocationsToSearch().toString() << ", found " << found.joinIntoString (", ");
}

TEST (WindowsVst3, AcceptsMonoAndStereoOnly)
{
    Host host;
    auto plugin = host.load (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    using Set = juce::AudioChannelSet;

    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutOf (Set::mono(), Set::mono())));
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutOf (Set::stereo(), Set::stereo())));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layoutOf (Set::mono(), Set::stereo())));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layoutOf (Set::stereo(), Set::mono())));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layoutOf (Set::create5point1(), Set::create5point1())));
}

TEST (WindowsVst3, StateSavedByTheHostRestoresInAFreshInstance)
{
    Host host;
    auto first = host.load (48000.0, 256);
    ASSERT_NE (first, nullptr);
    setBusy (*first, 0.0f);
    juce::MemoryBlock saved;
    first->getStateInformation (saved);

    auto second = host.load (48000.0, 256);
    ASSERT_NE (second, nullptr);
    second->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    juce::MemoryBlock again;
    second->getStateInformation (again);
    EXPECT_EQ (again, saved);

    // The restored values are the plug-in's, snapped to each parameter's interval:
    // the same as the in-process processor given the same settings.
    const std::unique_ptr<juce::AudioProcessor> reference (createPluginFilter());
    setBusy (*reference, 0.0f);
    for (int i = 0; i < numOwnParameters; ++i)
    {
        const auto* restored = second->getParameters()[i];
        const auto* expected = reference->getParameters()[i];
        SCOPED_TRACE (expected->getName (100));
        EXPECT_EQ (restored->getCurrentValueAsText(), expected->getCurrentValueAsText());
        EXPECT_NEAR (restored->getValue(), expected->getValue(), 1.0e-6f);
        EXPECT_NE (restored->getValue(), restored->getDefaultValue());
    }
}

struct RenderCase
{
    int numChannels;
    double sampleRate;
    int blockSize;
};

class WindowsVst3Render : public testing::TestWithParam<RenderCase>
{
};

// Same settings, then a change of every parameter part-way through: the hosted
// output equals the in-process output bit for bit.
TEST_P (WindowsVst3Render, OutputEqualsTheInProcessProcessorBitForBit)
{
    const auto [numChannels, sampleRate, blockSize] = GetParam();
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    Host host;
    auto plugin = host.load (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    const std::unique_ptr<juce::AudioProcessor> reference (createPluginFilter());
    ASSERT_TRUE (prepare (*plugin, set, sampleRate, blockSize));
    ASSERT_TRUE (prepare (*reference, set, sampleRate, blockSize));

    const auto input = corvane::signals::alternatingHits (numChannels, juce::roundToInt (sampleRate * 1.5) + blockSize / 3, sampleRate);
    const int changeAt = input.getNumSamples() / blockSize / 2;
    setBusy (*plugin, 0.0f);
    setBusy (*reference, 0.0f);
    const auto expected = render (*reference, input, blockSize, changeAt, [&] { setBusy (*reference, 0.2f); });
    const auto actual = render (*plugin, input, blockSize, changeAt, [&] { setBusy (*plugin, 0.2f); });
    plugin->releaseResources();

    ASSERT_EQ (actual.getNumChannels(), numChannels);
    int differing = 0, first = -1;
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const float e = expected.getSample (channel, i), a = actual.getSample (channel, i);
            if (std::memcmp (&e, &a, sizeof (float)) != 0 && differing++ == 0)
                first = i;
        }
    EXPECT_EQ (differing, 0) << "first difference at sample " << first;
    EXPECT_GT (expected.getMagnitude (0, input.getNumSamples()), 0.1f);
    EXPECT_NE (std::memcmp (expected.getReadPointer (0), input.getReadPointer (0), sizeof (float) * 1000), 0);
}

namespace
{
std::string renderCaseName (const testing::TestParamInfo<RenderCase>& param)
{
    const auto& c = param.param;
    return std::string (c.numChannels == 1 ? "Mono" : "Stereo") + std::to_string (juce::roundToInt (c.sampleRate)) + "Hz_Block" +
           std::to_string (c.blockSize);
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Layouts, WindowsVst3Render,
                          testing::Values (RenderCase{ 1, 44100.0, 512 }, RenderCase{ 2, 44100.0, 512 }, RenderCase{ 2, 96000.0, 300 }),
                          renderCaseName);
