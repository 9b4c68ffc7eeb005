// What a host sees when it loads the built VST3 and LV2 files: the name, the five
// parameters, the bypass the wrappers add, and the channel layouts on offer.
#include "CorvaneIdentity.h"
#include "HostedPlugin.h"
#include "Parameters.h"

#include <gtest/gtest.h>

using namespace hosting;

namespace
{
std::unique_ptr<juce::AudioPluginInstance> loadInstance (PluginHost& host, Format format)
{
    juce::String error;
    auto instance = host.load (format, 44100.0, 512, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

#define SKIP_UNLESS_BUILT(format)                                                                                                          \
    if (artefactFor (format) == juce::File())                                                                                              \
    GTEST_SKIP() << formatName (format) << " is not built in this configuration"

struct Reference
{
    std::unique_ptr<juce::AudioProcessor> processor{ createPluginFilter() };

    juce::RangedAudioParameter& parameter (int index) const
    {
        return *dynamic_cast<juce::RangedAudioParameter*> (processor->getParameters()[index]);
    }
};

const char* const identifiers[] = { punchID, speedID, releaseID, inputID, outputID };

// The VST3 wrapper identifies a parameter by the hash of its identifier string, with
// the sign bit cleared.
juce::String vst3IdentifierFor (const juce::String& identifier)
{
    return juce::String (static_cast<juce::uint32> (identifier.hashCode()) & 0x7fffffffu);
}

juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}
} // namespace

TEST (HostedDescription, Vst3ShowsTheNameAndTheFiveParametersInOrderThenBypass)
{
    SKIP_UNLESS_BUILT (Format::vst3);
    PluginHost host;
    auto plugin = loadInstance (host, Format::vst3);
    ASSERT_NE (plugin, nullptr);
    const Reference reference;

    EXPECT_EQ (plugin->getName(), corvane::identity::productName);
    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), 6);

    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (identifiers[i]);
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[i]);
        ASSERT_NE (hosted, nullptr);
        const auto& expected = reference.parameter (i);

        EXPECT_EQ (expected.getParameterID(), identifiers[i]);
        EXPECT_EQ (hosted->getParameterID(), vst3IdentifierFor (identifiers[i]));
        EXPECT_EQ (hosted->getName (100), expected.getName (100));
        EXPECT_EQ (hosted->getDefaultValue(), expected.getDefaultValue());
        EXPECT_EQ (hosted->getValue(), expected.getDefaultValue());
        EXPECT_EQ (hosted->getLabel(), "");
        EXPECT_TRUE (hosted->isAutomatable());

        // Texts come from the plug-in both ways: value to text, and typed text to value.
        for (float value : { 0.0f, 0.25f, 0.5f, 0.7531f, 1.0f })
            EXPECT_EQ (hosted->getText (value, 100), expected.getText (value, 100)) << value;

        for (const char* text : { "-30", "12.345", "400", "abc" })
            EXPECT_EQ (hosted->getValueForText (text), expected.getValueForText (text)) << text;
    }

    // The wrapper adds the host's bypass, last; the plug-in has none of its own.
    EXPECT_EQ (parameters[5]->getName (100), "Bypass");
    EXPECT_EQ (plugin->getBypassParameter(), parameters[5]);
    EXPECT_EQ (reference.processor->getBypassParameter(), nullptr);
}

// The host makes a parameter of each LV2 control input port, in port order: the
// parameter table's, each port's symbol its identifier. It shows its own texts
// (the plug-in's text conversion is not part of LV2), so the ranges are checked as
// numbers; the lv2:enabled port becomes the host's bypass.
TEST (HostedDescription, Lv2ShowsTheNameAndTheFiveControlPortsInOrderWithBypass)
{
    SKIP_UNLESS_BUILT (Format::lv2);
    PluginHost host;
    auto plugin = loadInstance (host, Format::lv2);
    ASSERT_NE (plugin, nullptr);
    const Reference reference;

    EXPECT_EQ (plugin->getName(), corvane::identity::productName);
    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), 6);

    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (identifiers[i]);
        const auto& expected = reference.parameter (i);
        // The host lists ports in index order: the bypass, where the framework's
        // client had it, comes before the control ports added after it.
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[i + 1]);
        ASSERT_NE (hosted, nullptr);

        EXPECT_EQ (hosted->getName (100), expected.getName (100));
        EXPECT_EQ (hosted->getParameterID(), "sym:" + juce::String (identifiers[i])); // the host's name for a port
        EXPECT_EQ (hosted->getDefaultValue(), expected.getDefaultValue());
        EXPECT_EQ (hosted->getValue(), expected.getDefaultValue());
        EXPECT_EQ (hosted->getText (0.0f, 100).getFloatValue(), expected.getNormalisableRange().start);
        EXPECT_EQ (hosted->getText (1.0f, 100).getFloatValue(), expected.getNormalisableRange().end);
    }

    ASSERT_NE (plugin->getBypassParameter(), nullptr);
    EXPECT_EQ (plugin->getBypassParameter(), parameters[0]);
    EXPECT_EQ (plugin->getBypassParameter()->getName (100), "Bypass");
}

TEST (HostedDescription, Vst3AcceptsMonoAndStereoAndRefusesEveryOtherLayout)
{
    SKIP_UNLESS_BUILT (Format::vst3);
    PluginHost host;
    auto plugin = loadInstance (host, Format::vst3);
    ASSERT_NE (plugin, nullptr);

    // A disabled input is not in the table: VST3 lets the host switch any bus off,
    // and the wrapper then keeps the processor in stereo and feeds it silence.
    using Set = juce::AudioChannelSet;
    const struct
    {
        Set input, output;
        bool accepted;
    } cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::createLCR(), Set::createLCR(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::create7point1(), Set::create7point1(), false },
        { Set::ambisonic (1), Set::ambisonic (1), false },
        { Set::stereo(), Set::create5point1(), false },
    };

    for (const auto& c : cases)
    {
        const auto layout = layoutOf (c.input, c.output);
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }

    // An accepted layout really applies, and the plug-in then processes in it.
    ASSERT_TRUE (prepare (*plugin, Set::mono(), 44100.0, 512));
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 1);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 1);
}

TEST (HostedDescription, Lv2PublishesOnlyTheStereoLayout)
{
    SKIP_UNLESS_BUILT (Format::lv2);
    PluginHost host;
    auto plugin = loadInstance (host, Format::lv2);
    ASSERT_NE (plugin, nullptr);

    using Set = juce::AudioChannelSet;
    EXPECT_EQ (plugin->getBusesLayout(), layoutOf (Set::stereo(), Set::stereo()));
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutOf (Set::stereo(), Set::stereo())));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layoutOf (Set::mono(), Set::mono())));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layoutOf (Set::createLCR(), Set::createLCR())));
}
