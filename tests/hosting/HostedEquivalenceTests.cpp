// Hosted Corvane must sound exactly like in-process Corvane. Both run on this
// thread with the same layout, rate and block size; every parameter change goes in
// as the same normalised value between the same two blocks. Both wrappers hand
// changes to the processor at block boundaries (VST3: the last point of each
// queue; LV2: patch:Set events read before processBlock), and neither touches the
// floating-point mode. LV2 carries plain values (minimum + v * range) that the
// plug-in turns back into normalised ones; the parameter then snaps to its
// interval and lands on the same value as in-process. So every comparison below is
// bit for bit.
#include "DrumSignals.h"
#include "HostedFormatTest.h"
#include "Parameters.h"
#include "support/XErrors.h"

#include <gtest/gtest.h>

#include <map>

using namespace hosting;
using corvane::signals::drumPattern;

namespace
{
struct Case
{
    Format format;
    int numChannels;
    double sampleRate;
    int blockSize;
};

// Names the case in test listings (the default would dump its bytes, padding included).
void PrintTo (const Case& c, std::ostream* out)
{
    *out << formatName (c.format) << (c.numChannels == 1 ? " mono " : " stereo ") << c.sampleRate << " Hz, blocks of " << c.blockSize;
}

std::string caseName (const testing::TestParamInfo<Case>& info)
{
    const auto& c = info.param;
    return std::string (formatName (c.format)) + (c.numChannels == 1 ? "_Mono_" : "_Stereo_") +
           std::to_string (juce::roundToInt (c.sampleRate)) + "Hz_Block" + std::to_string (c.blockSize);
}

// Normalised values by parameter name.
using Settings = std::map<juce::String, float>;

// A function, not a global: the names are globals of another file.
Settings busySettings()
{
    return { { punchName, 0.6f },
             { speedName, 0.3f },
             { releaseName, 75.0f / 295.0f },
             { inputName, 27.0f / 48.0f },
             { outputName, 22.0f / 48.0f } };
}

void applySettings (juce::AudioProcessor& processor, const Settings& settings)
{
    for (const auto& [name, value] : settings)
    {
        auto* parameter = parameterNamed (processor, name);
        ASSERT_NE (parameter, nullptr) << name;
        parameter->setValueNotifyingHost (value);
    }
}

void expectIdentical (const juce::AudioBuffer<float>& expected, const juce::AudioBuffer<float>& actual)
{
    ASSERT_EQ (actual.getNumChannels(), expected.getNumChannels());
    ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples());
    const auto difference = firstDifference (expected, actual);
    EXPECT_EQ (difference.sample, -1) << "first difference: channel " << difference.channel << ", sample " << difference.sample
                                      << ": in-process " << difference.expected << ", hosted " << difference.actual;
}

class HostedEquivalence : public HostedFormatTest<Case>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> loadHosted()
    {
        const auto& c = GetParam();
        juce::String error;
        auto instance = host.load (c.format, c.sampleRate, c.blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    // Prepared exactly like the hosted one.
    std::unique_ptr<juce::AudioProcessor> makePrepared (std::unique_ptr<juce::AudioProcessor> processor)
    {
        const auto& c = GetParam();

        if (processor != nullptr)
        {
            EXPECT_TRUE (prepare (*processor, layout(), c.sampleRate, c.blockSize));
        }

        return processor;
    }

    std::unique_ptr<juce::AudioProcessor> inProcess()
    {
        return makePrepared (std::unique_ptr<juce::AudioProcessor> (createPluginFilter()));
    }
    std::unique_ptr<juce::AudioProcessor> hosted() { return makePrepared (loadHosted()); }

    // About 1.3 s of drums, deliberately not a whole number of blocks.
    juce::AudioBuffer<float> signal() const
    {
        const auto& c = GetParam();
        return drumPattern (c.numChannels, juce::roundToInt (c.sampleRate * 1.3) + c.blockSize / 3, c.sampleRate);
    }

    PluginHost host;
};

TEST_P (HostedEquivalence, SameSettingsGiveTheSameOutput)
{
    auto reference = inProcess();
    auto plugin = hosted();
    ASSERT_NE (plugin, nullptr);
    const auto input = signal();

    for (auto* processor : { reference.get(), static_cast<juce::AudioProcessor*> (plugin.get()) })
        applySettings (*processor, busySettings());

    const auto expected = render (*reference, input, GetParam().blockSize);
    expectIdentical (expected, render (*plugin, input, GetParam().blockSize));
    EXPECT_GT (firstDifference (input, expected).sample, -1) << "the settings should change the signal";
}

// Jumps, sweeps and off-grid values through the host's parameter objects while
// audio runs, including the extremes of every range.
TEST_P (HostedEquivalence, AutomationThroughHostParametersMatches)
{
    const std::map<int, Settings> automation{
        { 0, busySettings() },
        { 3, { { punchName, 1.0f } } },
        { 5, { { releaseName, 1.0f }, { speedName, 0.0f } } },
        { 7, { { inputName, 0.0f }, { outputName, 1.0f } } },
        { 9, { { inputName, 0.7f }, { outputName, 0.123456f }, { punchName, 0.987654f } } },
        { 12, { { speedName, 1.0f }, { releaseName, 0.0f } } },
        { 14, { { punchName, 0.0f }, { inputName, 1.0f }, { outputName, 0.0f } } },
    };
    auto schedule = [&automation] (juce::AudioProcessor& processor)
    {
        return [&automation, &processor] (int block)
        {
            if (const auto found = automation.find (block); found != automation.end())
                applySettings (processor, found->second);

            // A sweep on every block from 16 on.
            if (block >= 16)
                applySettings (processor, { { punchName, static_cast<float> (block % 10) / 10.0f },
                                            { speedName, static_cast<float> (block % 7) / 7.0f } });

            return false;
        };
    };

    auto reference = inProcess();
    auto plugin = hosted();
    ASSERT_NE (plugin, nullptr);
    const auto input = signal();

    const auto expected = render (*reference, input, GetParam().blockSize, schedule (*reference));
    expectIdentical (expected, render (*plugin, input, GetParam().blockSize, schedule (*plugin)));
}

// The host's bypass parameter: bypassed blocks pass the input unchanged and the
// processor resumes exactly as one that was handed those blocks through
// processBlockBypassed.
TEST_P (HostedEquivalence, BypassThroughTheHostPassesAudioAndResumes)
{
    auto reference = inProcess();
    auto plugin = hosted();
    ASSERT_NE (plugin, nullptr);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    const auto input = signal();
    const int blockSize = GetParam().blockSize;
    auto isBypassed = [] (int block) { return block >= 4 && block < 9; };

    applySettings (*reference, busySettings());
    applySettings (*plugin, busySettings());

    const auto expected = render (*reference, input, blockSize, isBypassed);
    const auto actual = render (*plugin, input, blockSize,
                                [&] (int block)
                                {
                                    bypass->setValueNotifyingHost (isBypassed (block) ? 1.0f : 0.0f);
                                    return false;
                                });

    expectIdentical (expected, actual);

    for (int channel = 0; channel < input.getNumChannels(); ++channel)
        for (int i = 4 * blockSize; i < 9 * blockSize; ++i)
            ASSERT_EQ (actual.getSample (channel, i), input.getSample (channel, i)) << "bypassed sample " << i;
}

// A state saved through the host and restored through the host into a fresh
// instance of the same format gives the same parameter values and the same output
// as a processor that was given those values directly.
TEST_P (HostedEquivalence, StateRestoredThroughTheHostInAFreshInstance)
{
    const Settings saved{
        { punchName, 0.735f },        { speedName, 0.1225f },         { releaseName, 115.0f / 295.0f },
        { inputName, 20.5f / 48.0f }, { outputName, 28.25f / 48.0f },
    };
    const auto input = signal();
    const int blockSize = GetParam().blockSize;

    juce::MemoryBlock state;
    {
        auto original = hosted();
        ASSERT_NE (original, nullptr);
        applySettings (*original, saved);
        render (*original, input, blockSize); // LV2 hands parameter changes to the plug-in only while it runs
        original->getStateInformation (state);
    }
    ASSERT_GT (state.getSize(), 0u);

    auto restored = loadHosted();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_TRUE (prepare (*restored, layout(), GetParam().sampleRate, blockSize));

    auto reference = inProcess();
    applySettings (*reference, saved);

    const auto expected = render (*reference, input, blockSize);
    expectIdentical (expected, render (*restored, input, blockSize));

    // The host's view of the values, now that the plug-in has run and reported them.
    for (const auto& entry : saved)
    {
        const auto& name = entry.first;
        auto* parameter = parameterNamed (*restored, name);
        ASSERT_NE (parameter, nullptr) << name;
        EXPECT_EQ (parameter->getValue(), parameterNamed (*reference, name)->getValue()) << name;
    }
}

// The editor is opened on screen part-way through and closed again; the audio
// must not notice.
TEST_P (HostedEquivalence, OpeningAndClosingTheEditorLeavesTheOutputUnchanged)
{
    testsupport::installTolerantXErrorHandler();
    auto reference = inProcess();
    auto plugin = hosted();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());
    applySettings (*reference, busySettings());
    applySettings (*plugin, busySettings());
    const auto input = signal();

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;

    const auto actual = render (*plugin, input, GetParam().blockSize,
                                [&] (int block)
                                {
                                    if (block == 3)
                                    {
                                        editor.reset (plugin->createEditorIfNeeded());
                                        EXPECT_NE (editor, nullptr);

                                        if (editor != nullptr)
                                        {
                                            window = std::make_unique<juce::DocumentWindow> ("Corvane host", juce::Colours::grey,
                                                                                             juce::DocumentWindow::allButtons);
                                            window->setContentNonOwned (editor.get(), true);
                                            window->setVisible (true);
                                        }
                                    }

                                    if (block == 9 && editor != nullptr)
                                    {
                                        // The plug-in's own view answered: its fixed size reached the host.
                                        EXPECT_TRUE (window->isShowing());
                                        EXPECT_EQ (editor->getWidth(), 800);
                                        EXPECT_EQ (editor->getHeight(), 400);
                                        window = nullptr;
                                        editor = nullptr;
                                    }

                                    // Let the window system and the plug-in's timers run while it is open.
                                    if (block >= 3 && block <= 9)
                                        runMessageLoop (block == 3 ? 200 : 20);

                                    return false;
                                });

    expectIdentical (render (*reference, input, GetParam().blockSize), actual);
}

// LV2 carries only the stereo layout the plug-in publishes (see the description tests).
INSTANTIATE_TEST_SUITE_P (Formats, HostedEquivalence,
                          testing::Values (Case{ Format::vst3, 1, 44100.0, 512 }, Case{ Format::vst3, 2, 44100.0, 512 },
                                           Case{ Format::vst3, 1, 96000.0, 333 }, Case{ Format::vst3, 2, 96000.0, 333 },
                                           Case{ Format::lv2, 2, 44100.0, 512 }, Case{ Format::lv2, 2, 96000.0, 333 }),
                          caseName);
} // namespace
