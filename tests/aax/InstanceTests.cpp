/*
 * Drives the AAX wrapper's Instance the way a host would, and checks what it reports back. The
 * tests cover the layout applied on initialise, refused format pairs, master bypass, normalised
 * parameter access by identifier, plug-in edits reported to a host listener, value texts, slicing
 * of oversized blocks, and silence before initialisation. Each test builds its own Instance from a
 * component description or from an input/output stem format pair. Parameters are published and
 * processing is prepared only once initialise succeeds. The helpers below reach through to the
 * JUCE processor underneath, so the host-facing view can be compared with the processor's own
 * parameter state.
 */
#include "AaxHost.h"
#include "Parameters.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

using namespace corvane::aax;
using aaxtest::Channels;

namespace
{
using Set = juce::AudioChannelSet;

// Returns the processor-side parameter for a JUCE parameter ID. The ID must name a parameter of
// valueTreeState, because the returned pointer is dereferenced without a check.
juce::AudioProcessorParameter& parameterOf (Instance& instance, const juce::String& id)
{
    auto& processor = dynamic_cast<CorvaneAudioProcessor&> (instance.getProcessor());
    return *processor.valueTreeState.getParameter (id);
}

// Reads the plain value from the atomic the value tree state keeps for the ID, for example 25 for
// punch after the host set 0.25.
float plainValueOf (Instance& instance, const juce::String& id)
{
    auto& processor = dynamic_cast<CorvaneAudioProcessor&> (instance.getProcessor());
    return processor.valueTreeState.getRawParameterValue (id)->load();
}

// Starts at -1, outside the normalised range, so a failed read fails the EXPECT, tagged with the
// id, and also returns a value no check on 0..1 accepts.
double hostValueOf (const Instance& instance, const std::string& id)
{
    double value = -1.0;
    EXPECT_EQ (instance.getParameterNormalised (id, value), errors::none) << id;
    return value;
}
} // namespace

// Components from describePlugIn must map, in order, to mono and then stereo on both main buses,
// as fixed by the expected array.
TEST (AaxInstance, InitialiseAppliesTheComponentsLayoutPreparesAndReportsNoLatency)
{
    Collection collection;
    ASSERT_EQ (describePlugIn (collection), errors::none);
    const Set expected[] = { Set::mono(), Set::stereo() };
    const auto& components = collection.effects.front().description.components;
    ASSERT_EQ (components.size(), std::size (expected));

    for (size_t i = 0; i < components.size(); ++i)
    {
        Instance instance (components[i]);
        EXPECT_TRUE (instance.getParameters().empty()); // published on initialisation

        ASSERT_EQ (instance.initialise (48000.0, 256), errors::none);
        const auto& processor = instance.getProcessor();
        EXPECT_EQ (processor.getBusesLayout().getMainInputChannelSet(), expected[i]);
        EXPECT_EQ (processor.getBusesLayout().getMainOutputChannelSet(), expected[i]);
        EXPECT_EQ (processor.getSampleRate(), 48000.0);
        EXPECT_EQ (processor.getBlockSize(), 256);
        EXPECT_EQ (instance.getLatencySamples(), 0);
        EXPECT_EQ (instance.getNumInputChannels(), expected[i].size());
        // Six host parameters: the five plug-in identifiers used in the text test below plus
        // masterBypassId.
        EXPECT_EQ (instance.getParameters().size(), 6u);
        // A fresh instance reports input at 0.5 and bypass off.
        EXPECT_DOUBLE_EQ (hostValueOf (instance, "input"), 0.5);
        EXPECT_DOUBLE_EQ (hostValueOf (instance, masterBypassId), 0.0);
    }
}

// Every pair here must make initialise fail with the same code and leave the instance as
// constructed: no sample rate and no published parameters.
TEST (AaxInstance, ARefusedStemFormatPairFailsAndLeavesTheProcessorUnprepared)
{
    const std::pair<StemFormat, StemFormat> refused[] = {
        { stems::mono, stems::stereo },
        { stems::stereo, stems::mono },
        { *stems::formatFor (Set::create5point1()), *stems::formatFor (Set::create5point1()) },
        { *stems::formatFor (Set::ambisonic (1)), *stems::formatFor (Set::ambisonic (1)) },
        { 0x00ff0002, stems::stereo }, // a value no stem format has
    };

    for (const auto& [input, output] : refused)
    {
        SCOPED_TRACE (std::string (stems::nameOf (input)) + " -> " + stems::nameOf (output));
        Instance instance (input, output);

        EXPECT_EQ (instance.initialise (48000.0, 256), -20009);
        EXPECT_FALSE (instance.isInitialised());
        EXPECT_EQ (instance.getProcessor().getSampleRate(), 0.0);
        // Stereo is the processor's layout before initialise. Seeing it here, even for pairs with
        // a mono output, shows the refused layout was never applied.
        EXPECT_EQ (instance.getProcessor().getBusesLayout().getMainOutputChannelSet(), Set::stereo());
        EXPECT_TRUE (instance.getParameters().empty());
    }
}

// The same drum signal is run processed, bypassed through separate buffers, bypassed in place,
// then unbypassed, so bypass must be exact and reversible.
TEST (AaxInstance, MasterBypassLeavesTheAudioUnchanged)
{
    for (const auto format : { stems::mono, stems::stereo })
    {
        SCOPED_TRACE (stems::nameOf (format));
        Instance instance (format, format);
        ASSERT_EQ (instance.initialise (48000.0, 512), errors::none);

        // Settings that change the audio a lot, so a pass-through is no accident.
        for (const auto& [id, value] : { std::pair<std::string, double>{ "punch", 1.0 }, { "input", 0.8 }, { "output", 0.7 } })
            ASSERT_EQ (instance.setParameterNormalised (id, value), errors::none);

        const auto dry = aaxtest::drums (instance.getNumInputChannels(), 9600);
        // The 9600 samples go through in 512-sample blocks, and the result must differ from the
        // input, which shows the settings above act.
        EXPECT_NE (aaxtest::processThrough (instance, dry, 512), dry);

        ASSERT_EQ (instance.setParameterNormalised (masterBypassId, 1.0), errors::none);
        EXPECT_DOUBLE_EQ (hostValueOf (instance, masterBypassId), 1.0);
        EXPECT_EQ (aaxtest::processThrough (instance, dry, 512), dry);

        // In place, as most hosts call it.
        auto inPlace = dry;
        // process takes arrays of channel pointers, so passing one array as both input and output
        // makes the instance read and write the same buffer.
        std::vector<float*> channels;
        for (auto& channel : inPlace)
            channels.push_back (channel.data());
        // Only the first 512 of the 9600 samples are processed here; the rest of inPlace is never
        // touched.
        instance.process (channels.data(), channels.data(), 512);
        EXPECT_EQ (inPlace, dry);

        // Clearing bypass must bring processing back, so bypass is not latched.
        ASSERT_EQ (instance.setParameterNormalised (masterBypassId, 0.0), errors::none);
        EXPECT_NE (aaxtest::processThrough (instance, dry, 512), dry);
    }
}

// The HostRecord listener is attached before initialise, so every report from then on is captured.
TEST (AaxInstance, TheHostSetsAndReadsParametersByIdentifierInNormalisedForm)
{
    Instance instance (stems::stereo, stems::stereo);
    aaxtest::HostRecord host;
    instance.setHostListener (&host);
    ASSERT_EQ (instance.initialise (44100.0, 128), errors::none);

    EXPECT_EQ (instance.setParameterNormalised ("punch", 0.25), errors::none);
    EXPECT_EQ (instance.setParameterNormalised ("release", 1.0), errors::none);
    EXPECT_EQ (instance.setParameterNormalised ("output", 1.7), errors::none); // clamped

    EXPECT_DOUBLE_EQ (hostValueOf (instance, "punch"), 0.25);
    EXPECT_DOUBLE_EQ (hostValueOf (instance, "output"), 1.0);
    // Plain values follow from the normalised ones: 0.25 gives punch 25, release at 1.0 gives 300,
    // and output clamped to 1.0 gives 24.
    EXPECT_FLOAT_EQ (plainValueOf (instance, punchID), 25.0f);
    EXPECT_FLOAT_EQ (plainValueOf (instance, releaseID), 300.0f);
    EXPECT_FLOAT_EQ (plainValueOf (instance, outputID), 24.0f);

    // The host's own changes are not echoed back to it.
    EXPECT_TRUE (host.updates.empty());

    double untouched = 0.125;
    // Identifiers are matched case-sensitively, so "Punch" is unknown.
    EXPECT_EQ (instance.setParameterNormalised ("Punch", 0.5), errors::unknownParameter);
    EXPECT_EQ (instance.getParameterNormalised ("PreviewID", untouched), errors::unknownParameter);
    // A failed read leaves the out argument as it was.
    EXPECT_EQ (untouched, 0.125);
    // NaN is rejected rather than clamped, and the earlier 0.25 remains.
    EXPECT_EQ (instance.setParameterNormalised ("punch", std::nan ("")), errors::invalidArgument);
    EXPECT_DOUBLE_EQ (hostValueOf (instance, "punch"), 0.25);
}

// An edit made through the JUCE parameter must reach the host exactly once as a value, plus a
// begin/end gesture pair, all under the host identifier "speed".
TEST (AaxInstance, EditsMadeInThePlugInAreReportedToTheHost)
{
    Instance instance (stems::mono, stems::mono);
    aaxtest::HostRecord host;
    instance.setHostListener (&host);
    ASSERT_EQ (instance.initialise (44100.0, 128), errors::none);

    // What a knob drag in the editor does.
    auto& speed = parameterOf (instance, speedID);
    speed.beginChangeGesture();
    speed.setValueNotifyingHost (0.75f);
    speed.endChangeGesture();

    ASSERT_EQ (host.updates.size(), 1u);
    EXPECT_EQ (host.updates[0].id, "speed");
    EXPECT_DOUBLE_EQ (host.updates[0].value, 0.75);
    EXPECT_EQ (host.gestures, (std::vector<std::string>{ "begin speed", "end speed" }));
    EXPECT_DOUBLE_EQ (hostValueOf (instance, "speed"), 0.75);
}

// For each identifier, the host text for 0.3 (at most 31 characters) must equal the parameter's
// own getText, and parsing that text back must land within 0.005 of 0.3 to allow for rounding in
// the text.
TEST (AaxInstance, ValueTextsGoThroughTheParametersOwnConversions)
{
    Instance instance (stems::stereo, stems::stereo);
    ASSERT_EQ (instance.initialise (44100.0, 128), errors::none);

    for (const auto* id : { "punch", "speed", "release", "input", "output" })
    {
        SCOPED_TRACE (id);
        std::string text;
        ASSERT_EQ (instance.getParameterText (id, 0.3, 31, text), errors::none);
        EXPECT_EQ (text, parameterOf (instance, id).getText (0.3f, 31).toStdString());

        double value = -1.0;
        ASSERT_EQ (instance.getParameterValueFromText (id, text, value), errors::none);
        EXPECT_NEAR (value, 0.3, 0.005);
    }

    std::string text;
    double value = -1.0;
    // Bypass texts are checked by literal: 1.0 shows as "On" and "Off" parses to 0.
    EXPECT_EQ (instance.getParameterText (masterBypassId, 1.0, 31, text), errors::none);
    EXPECT_EQ (text, "On");
    EXPECT_EQ (instance.getParameterValueFromText (masterBypassId, "Off", value), errors::none);
    EXPECT_EQ (value, 0.0);
}

// Both instances announce 64-sample blocks. One gets 4800 samples in a single call and the other
// gets 64 at a time, so the outputs match only if oversized blocks are cut into prepared slices
// without changing the result.
TEST (AaxInstance, BlocksLongerThanAnnouncedAreProcessedInPreparedSlices)
{
    Instance whole (stems::stereo, stems::stereo), sliced (stems::stereo, stems::stereo);

    for (auto* instance : { &whole, &sliced })
    {
        ASSERT_EQ (instance->initialise (48000.0, 64), errors::none);
        ASSERT_EQ (instance->setParameterNormalised ("punch", 0.9), errors::none);
    }

    const auto dry = aaxtest::drums (2, 4800);
    const auto wet = aaxtest::processThrough (whole, dry, 4800);
    EXPECT_EQ (wet, aaxtest::processThrough (sliced, dry, 64));
    // Rules out both instances simply passing the audio through.
    EXPECT_NE (wet, dry);
}

// With no initialise call, processing must zero the output rather than pass the input through.
TEST (AaxInstance, BeforeInitialisationTheOutputIsSilent)
{
    Instance instance (stems::mono, stems::mono);
    const auto dry = aaxtest::drums (1, 256);
    EXPECT_EQ (aaxtest::processThrough (instance, dry, 256), Channels (1, std::vector<float> (256, 0.0f)));
}
