/*
 * Gives the hosting tests their shared helpers: finding each built artefact, loading it through
 * the framework's VST3 or LV2 format, preparing processors with matching input and output layouts,
 * rendering audio block by block with a hook before each block, finding parameters by name, and
 * locating the first bitwise difference between buffers. PluginHost::load goes through describe,
 * which checks that the artefact exists and yields exactly one plug-in. For LV2, describe creates
 * the format once, under a private HOME. The host owns both that format and its private folder,
 * and its destructor tears them down in that order.
 */
#include "HostedPlugin.h"

#include "CorvaneIdentity.h"
#include "Parameters.h"
#include "PluginProcessor.h"
#include "StudioIdentity.h"
#include "StudioProcessor.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

#ifndef CORVANE_VST3_ARTEFACT
// An empty path, which is the default when the build defines none, makes fileOrNone return a
// default File, and the tests read that as not built.
#define CORVANE_VST3_ARTEFACT ""
#endif
#ifndef CORVANE_LV2_ARTEFACT
#define CORVANE_LV2_ARTEFACT ""
#endif
#ifndef CORVANE_STUDIO_VST3_ARTEFACT
#define CORVANE_STUDIO_VST3_ARTEFACT ""
#endif
#ifndef CORVANE_STUDIO_LV2_ARTEFACT
#define CORVANE_STUDIO_LV2_ARTEFACT ""
#endif

namespace hosting
{
namespace
{
juce::File fileOrNone (const char* path) { return juce::String (path).isEmpty() ? juce::File() : juce::File (path); }

// The framework's LV2 format reads every bundle in ~/.lv2, /usr/lib/lv2 and
// /usr/local/lib/lv2 as it is created, whatever LV2_PATH says, and lilv keeps the
// first bundle it meets for a URI. So the format is created while HOME points at
// a folder whose .lv2 holds only the bundle under test: ~/.lv2 comes first, and an
// installed Corvane (the package's, the user's) is passed over as a duplicate.
// The folder must outlive the format, which finds the bundle's files through it.
std::unique_ptr<juce::LV2PluginFormat> makeLv2FormatFinding (const juce::File& bundle, const juce::File& privateHome)
{
    // Copied into savedHome before setenv, because setenv may reuse the storage that getenv
    // returned.
    const auto* previous = std::getenv ("HOME");
    const juce::String savedHome = previous != nullptr ? juce::String (previous) : juce::String();
    const auto folder = privateHome.getChildFile (".lv2");
    folder.createDirectory();
    // A link rather than a copy, so the bundle under test is the built one; overwriting lets an
    // existing link of the same name be replaced.
    bundle.createSymbolicLink (folder.getChildFile (bundle.getFileName()), true);

    ::setenv ("HOME", privateHome.getFullPathName().toRawUTF8(), 1);
    auto format = std::make_unique<juce::LV2PluginFormat>();

    // HOME is restored, or unset if it was unset before, once the format exists, so the rest of
    // the process never sees the private folder.
    if (previous != nullptr)
        ::setenv ("HOME", savedHome.toRawUTF8(), 1);
    else
        ::unsetenv ("HOME");

    return format;
}
} // namespace

const char* formatName (Format format) { return format == Format::vst3 ? "VST3" : "LV2"; }

juce::File artefactFor (Format format, Product product)
{
    const bool vst3 = format == Format::vst3;
    const bool studio = product == Product::studio;
    const char* variable = studio ? (vst3 ? "CORVANE_STUDIO_HOSTED_VST3" : "CORVANE_STUDIO_HOSTED_LV2")
                                  : (vst3 ? "CORVANE_HOSTED_VST3" : "CORVANE_HOSTED_LV2");

    // A non-empty variable wins over the built-in path even when it names no existing file; an
    // empty one counts as unset.
    if (const auto* other = std::getenv (variable); other != nullptr && *other != 0)
        return juce::File (other);

    if (studio)
        return fileOrNone (vst3 ? CORVANE_STUDIO_VST3_ARTEFACT : CORVANE_STUDIO_LV2_ARTEFACT);

    return fileOrNone (vst3 ? CORVANE_VST3_ARTEFACT : CORVANE_LV2_ARTEFACT);
}

PluginHost::PluginHost (Product productIn) : product (productIn)
{
    // As hosts do. When a plug-in's own copy of the framework shuts its message
    // queue down, it closes the socket's read end before the write end; a wake-up
    // byte posted in between (by its timer thread) would otherwise kill the host.
    std::signal (SIGPIPE, SIG_IGN);
}

PluginHost::~PluginHost()
{
    // The LV2 format goes first: it reaches the bundle through the private home, which is deleted
    // only afterwards.
    lv2 = nullptr;
    lv2Home.getFile().deleteRecursively();
}

juce::PluginDescription PluginHost::describe (Format format, juce::String& error)
{
    const auto artefact = artefactFor (format, product);

    if (!artefact.exists())
    {
        error = juce::String (formatName (format)) + " artefact missing: " + artefact.getFullPathName();
        return {};
    }

    juce::OwnedArray<juce::PluginDescription> found;

    if (format == Format::vst3)
    {
        vst3.findAllTypesForFile (found, artefact.getFullPathName());
    }
    else
    {
        // Made on the first LV2 describe and then kept, so the link is made once per host and load
        // can rely on *lv2.
        if (lv2 == nullptr)
        {
            lv2 = makeLv2FormatFinding (artefact, lv2Home.getFile());
        }

        // LV2 types are looked up by the plug-in's URI, not the bundle path; the bundle is already
        // visible through the private home.
        lv2->findAllTypesForFile (found, product == Product::studio ? corvane::studio::identity::lv2Uri : corvane::identity::lv2Uri);
    }

    // Zero matches and several matches both fail, returning an empty description with the error
    // set.
    if (found.size() != 1)
    {
        error = juce::String (formatName (format)) + ": expected one plug-in, found " + juce::String (found.size());
        return {};
    }

    return *found.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::load (Format format, double sampleRate, int blockSize, juce::String& error)
{
    const auto description = describe (format, error);

    // Any error stops the load, even one left in the string from before, so callers must pass an
    // empty string.
    if (error.isNotEmpty())
        return {};

    juce::AudioPluginFormat& chosen = format == Format::vst3 ? static_cast<juce::AudioPluginFormat&> (vst3) : *lv2;
    return chosen.createInstanceFromDescription (description, sampleRate, blockSize, error);
}

std::unique_ptr<juce::AudioProcessor> createInProcess (Product product)
{
    if (product == Product::studio)
        return std::make_unique<StudioAudioProcessor>();
    return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
}

std::vector<corvane::ParameterInfo> parameterTableOf (Product product)
{
    if (product == Product::studio)
        return { corvane::studio::parameterTable.begin(), corvane::studio::parameterTable.end() };
    return { corvane::parameterTable.begin(), corvane::parameterTable.end() };
}

juce::AudioBuffer<float> render (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input, int blockSize,
                                 const BeforeBlock& beforeBlock)
{
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    const int total = input.getNumSamples();

    // Example: 1000 samples in blocks of 333 give blocks 0 to 3, holding 333, 333, 333 and 1
    // samples.
    for (int start = 0, block = 0; start < total; start += blockSize, ++block)
    {
        const int length = juce::jmin (blockSize, total - start);
        // The hook runs before its block, so changes it makes land between the previous block and
        // this one; returning true sends the block through processBlockBypassed.
        const bool bypassed = beforeBlock ? beforeBlock (block) : false;
        // Refers into output at start without copying, so each block is processed in place.
        juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
        midi.clear();

        if (bypassed)
            processor.processBlockBypassed (view, midi);
        else
            processor.processBlock (view, midi);
    }

    return output;
}

bool prepare (juce::AudioProcessor& processor, const juce::AudioChannelSet& layout, double sampleRate, int blockSize)
{
    juce::AudioProcessor::BusesLayout wanted;
    wanted.inputBuses.add (layout);
    wanted.outputBuses.add (layout);

    // A refused layout returns false before prepareToPlay, leaving the processor unprepared.
    if (!processor.setBusesLayout (wanted))
        return false;

    // The rate and size are recorded first, so the processor already reports them during
    // prepareToPlay.
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    return true;
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& processor, const juce::String& name)
{
    // Returns the first match; a name longer than 100 characters is cut short by getName and never
    // matches.
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (100) == name)
            return parameter;

    return nullptr;
}

Difference firstDifference (const juce::AudioBuffer<float>& expected, const juce::AudioBuffer<float>& actual)
{
    // Only expected's size is walked, so actual needs at least as many channels and samples.
    for (int channel = 0; channel < expected.getNumChannels(); ++channel)
        for (int i = 0; i < expected.getNumSamples(); ++i)
        {
            const float e = expected.getSample (channel, i), a = actual.getSample (channel, i);

            // Bit patterns are compared, not values: 0.0 and -0.0 differ, and a NaN matches a NaN
            // with the same bits.
            if (std::memcmp (&e, &a, sizeof (float)) != 0)
                return { channel, i, e, a };
        }

    // The tests read a sample of -1 in this result as no difference.
    return {};
}
} // namespace hosting
