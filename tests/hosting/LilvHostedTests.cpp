// The LV2 plug-in in Debian's lilv, as LV2 hosts run it: its control ports are
// the parameter table, any block size gives the in-process output bit for bit, and
// a session's state (one saved now, and one saved by the framework's LV2 client
// that earlier builds used) restores into a fresh instance.
#include "CorvaneIdentity.h"
#include "DrumSignals.h"
#include "HostedPlugin.h"
#include "LilvHost.h"
#include "Lv2Ports.h"
#include "Parameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace hosting;
using corvane::signals::drumPattern;

namespace
{
constexpr double sampleRate = 48000.0;

// Plain values by parameter, as a host writes them to the ports.
using Settings = std::map<corvane::ParameterIndex, float>;

const Settings busy{ { corvane::punchIndex, 60.0f },
                     { corvane::speedIndex, 30.0f },
                     { corvane::releaseIndex, 80.0f },
                     { corvane::inputIndex, 3.0f },
                     { corvane::outputIndex, -2.0f } };

// Written by Corvane 1.3.0's LV2 from the framework's client, hosted by lilv, with
// punch 62.5, speed 33, release 120 ms, input 3.5 dB and output -9.25 dB set
// through its parameter messages: a session saved before the wrapper of our own.
const Settings framework{ { corvane::punchIndex, 62.5f },
                          { corvane::speedIndex, 33.0f },
                          { corvane::releaseIndex, 120.0f },
                          { corvane::inputIndex, 3.5f },
                          { corvane::outputIndex, -9.25f } };

juce::File bundle() { return artefactFor (Format::lv2); }

#define SKIP_UNLESS_LV2_BUILT()                                                                                                            \
    if (bundle() == juce::File())                                                                                                          \
    GTEST_SKIP() << "LV2 is not built in this configuration"

std::unique_ptr<lilvhost::Plugin> load (const lilvhost::HostOffer& offer = { true, 512, 0 })
{
    auto plugin = std::make_unique<lilvhost::Plugin> (bundle(), corvane::identity::lv2Uri, sampleRate, offer);
    EXPECT_EQ (plugin->error(), "");
    return plugin->error().empty() ? std::move (plugin) : nullptr;
}

void setPorts (lilvhost::Plugin& plugin, const Settings& settings)
{
    for (const auto& [index, value] : settings)
        plugin.control (corvane::parameterInfo (index).id) = value;
}

// The in-process processor, prepared for the largest block it is given, so that it
// processes every block whole.
struct InProcess
{
    explicit InProcess (int largestBlock) { EXPECT_TRUE (prepare (*processor, juce::AudioChannelSet::stereo(), sampleRate, largestBlock)); }

    void set (const Settings& settings)
    {
        for (const auto& [index, value] : settings)
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor->getParameters()[static_cast<int> (index)]);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }
    }

    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, const std::vector<int>& blockSizes,
                                     const std::function<bool (int)>& beforeBlock = {})
    {
        juce::AudioBuffer<float> output (input);
        juce::MidiBuffer midi;

        for (int start = 0, block = 0; start < input.getNumSamples(); ++block)
        {
            const int length = juce::jmin (blockSizes[static_cast<size_t> (block) % blockSizes.size()], input.getNumSamples() - start);
            const bool bypassed = beforeBlock ? beforeBlock (block) : false;
            juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, start, length);

            if (bypassed)
                processor->processBlockBypassed (view, midi);
            else
                processor->processBlock (view, midi);

            start += length;
        }

        return output;
    }

    juce::MemoryBlock state()
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        return block;
    }

    std::unique_ptr<juce::AudioProcessor> processor{ createPluginFilter() };
};

void expectIdentical (const juce::AudioBuffer<float>& expected, const juce::AudioBuffer<float>& actual)
{
    const auto difference = firstDifference (expected, actual);
    EXPECT_EQ (difference.sample, -1) << "first difference: channel " << difference.channel << ", sample " << difference.sample
                                      << ": in-process " << difference.expected << ", lilv " << difference.actual;
}

juce::AudioBuffer<float> drums() { return drumPattern (2, juce::roundToInt (sampleRate * 0.9), sampleRate); }

juce::String fixture (const char* name) { return juce::File (CORVANE_HOSTING_FIXTURES).getChildFile (name).loadFileAsString(); }
} // namespace

// The ports of the bundle the framework's client wrote, which hosts and saved
// sessions know by index (Ardour's automation lanes, for one).
const lilvhost::PortFacts frameworkPorts[] = {
    { "audio_in_1", true, lilvhost::PortFacts::audio, false },
    { "audio_in_2", true, lilvhost::PortFacts::audio, false },
    { "audio_out_1", false, lilvhost::PortFacts::audio, false },
    { "audio_out_2", false, lilvhost::PortFacts::audio, false },
    { "in", true, lilvhost::PortFacts::atom, false },
    { "out", false, lilvhost::PortFacts::atom, false },
    { "latency", false, lilvhost::PortFacts::control, true },
    { "freeWheeling", true, lilvhost::PortFacts::control, true },
    { "enabled", true, lilvhost::PortFacts::control, true },
};

// As LV2 allows a plug-in to change under the same URI: every earlier port at its
// index with its direction and kind, the parameters' ports added after them as
// optional ports, and a higher minor version (even: a release).
TEST (LilvHosted, EarlierPortsKeepTheirIndicesAndTheControlsFollowThem)
{
    SKIP_UNLESS_LV2_BUILT();
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    const auto ports = plugin->ports();
    const auto numEarlier = std::size (frameworkPorts);
    ASSERT_EQ (ports.size(), numEarlier + corvane::parameterTable.size());

    for (size_t i = 0; i < numEarlier; ++i)
    {
        SCOPED_TRACE (frameworkPorts[i].symbol);
        EXPECT_EQ (ports[i].symbol, frameworkPorts[i].symbol);
        EXPECT_EQ (ports[i].isInput, frameworkPorts[i].isInput);
        EXPECT_EQ (ports[i].kind, frameworkPorts[i].kind);
        // A port that was optional stays optional.
        EXPECT_TRUE (ports[i].connectionOptional || !frameworkPorts[i].connectionOptional);
    }

    for (const auto& info : corvane::parameterTable)
    {
        SCOPED_TRACE (info.id);
        EXPECT_EQ (ports[numEarlier + static_cast<size_t> (&info - corvane::parameterTable.data())],
                   (lilvhost::PortFacts{ info.id, true, lilvhost::PortFacts::control, true }));
        const auto range = plugin->range (info.id);
        EXPECT_EQ (range.minimum, info.minimum);
        EXPECT_EQ (range.maximum, info.maximum);
        EXPECT_EQ (range.defaultValue, info.defaultValue);
    }

    const auto [minor, micro] = plugin->version();
    EXPECT_GT (minor, 3) << "the framework's client published minor version 3";
    EXPECT_EQ (minor % 2, 0) << "an odd minor version marks a development version";
    EXPECT_EQ (micro % 2, 0);
    EXPECT_EQ (plugin->maintainer(), corvane::identity::companyName);

    EXPECT_EQ (plugin->range (corvane::lv2::enabledSymbol).defaultValue, 1.0f);
    EXPECT_EQ (plugin->range (corvane::lv2::freeWheelingSymbol).defaultValue, 0.0f);
    EXPECT_EQ (plugin->range (corvane::lv2::latencySymbol).minimum, 0.0f);

    plugin->control (corvane::lv2::latencySymbol) = -1.0f;
    plugin->activate();
    plugin->render (drums(), { 256 });
    EXPECT_EQ (plugin->control (corvane::lv2::latencySymbol), 0.0f);
    EXPECT_TRUE (plugin->eventOutputIsEmptySequence (corvane::lv2::eventOutputSymbol));
}

// A host may hand one buffer to an input and to another channel's output (LV2
// allows any port buffers to be shared unless a plug-in says otherwise): every
// wiring gives the output of separate buffers.
TEST (LilvHosted, ChannelsSharingBuffersGiveTheInProcessOutput)
{
    SKIP_UNLESS_LV2_BUILT();
    const struct
    {
        const char* name;
        int inLeft, inRight, outLeft, outRight; // which of four buffers each port gets
    } wirings[] = {
        { "separate", 0, 1, 2, 3 },
        { "in place", 0, 1, 0, 1 },
        { "crossed", 0, 1, 1, 0 },
        { "left input is the right output", 0, 1, 2, 0 },
        { "right input is the left output", 0, 1, 1, 3 },
    };
    constexpr int blockSize = 2500;
    const auto input = drums();

    InProcess reference (blockSize);
    reference.set (busy);
    const auto expected = reference.render (input, { blockSize });

    for (const auto& wiring : wirings)
    {
        SCOPED_TRACE (wiring.name);
        auto plugin = load ({ true, 4096, 0 });
        ASSERT_NE (plugin, nullptr);
        setPorts (*plugin, busy);
        plugin->activate();

        juce::AudioBuffer<float> buffers (4, blockSize), actual (2, input.getNumSamples());

        for (int start = 0; start < input.getNumSamples(); start += blockSize)
        {
            const int length = juce::jmin (blockSize, input.getNumSamples() - start);
            buffers.clear();
            buffers.copyFrom (wiring.inLeft, 0, input, 0, start, length);
            buffers.copyFrom (wiring.inRight, 0, input, 1, start, length);
            const float* in[] = { buffers.getReadPointer (wiring.inLeft), buffers.getReadPointer (wiring.inRight) };
            float* out[] = { buffers.getWritePointer (wiring.outLeft), buffers.getWritePointer (wiring.outRight) };
            plugin->run (in, out, length);
            actual.copyFrom (0, start, buffers, wiring.outLeft, 0, length);
            actual.copyFrom (1, start, buffers, wiring.outRight, 0, length);
        }

        expectIdentical (expected, actual);
    }
}

// Control ports moved between blocks, the host's bypass for a stretch, blocks from
// one sample to 8192 and beyond what the host announced (or with nothing
// announced): always the bits of the in-process processor handed each block whole.
TEST (LilvHosted, AnyBlockSizeGivesTheInProcessOutput)
{
    SKIP_UNLESS_LV2_BUILT();

    const struct
    {
        const char* name;
        std::vector<int> blocks;
        lilvhost::HostOffer offer;
    } cases[] = {
        { "single samples", { 1 }, { true, 512, 0 } },
        { "ragged", { 7, 64, 1000, 3, 255 }, { true, 1000, 0 } },
        { "512 as announced", { 512 }, { true, 512, 512 } },
        { "8192 as announced", { 8192 }, { true, 8192, 0 } },
        { "larger than announced", { 4096, 512, 5000 }, { true, 512, 0 } },
        { "usual size only", { 256, 3000 }, { true, 0, 256 } },
        { "no options", { 10000, 17 }, { true, 0, 0 } },
        { "no features at all", { 512, 9000 }, { false, 0, 0 } },
    };

    const auto input = drums();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const std::map<int, Settings> automation{
            { 0, busy },
            { 3, { { corvane::punchIndex, 100.0f }, { corvane::releaseIndex, 300.0f } } },
            { 7, { { corvane::speedIndex, 0.0f }, { corvane::inputIndex, -24.0f }, { corvane::outputIndex, 24.0f } } },
            { 9, { { corvane::punchIndex, 12.34f }, { corvane::releaseIndex, 5.0f }, { corvane::inputIndex, 7.77f } } },
        };
        const auto bypassed = [] (int block) { return block >= 4 && block < 6; };

        auto plugin = load (c.offer);
        ASSERT_NE (plugin, nullptr);
        plugin->activate();
        const auto actual = plugin->render (input, c.blocks,
                                            [&] (int block)
                                            {
                                                if (const auto found = automation.find (block); found != automation.end())
                                                    setPorts (*plugin, found->second);
                                                plugin->control (corvane::lv2::enabledSymbol) = bypassed (block) ? 0.0f : 1.0f;
                                            });

        InProcess reference (*std::max_element (c.blocks.begin(), c.blocks.end()));
        const auto expected = reference.render (input, c.blocks,
                                                [&] (int block)
                                                {
                                                    if (const auto found = automation.find (block); found != automation.end())
                                                        reference.set (found->second);
                                                    return bypassed (block);
                                                });
        expectIdentical (expected, actual);
        EXPECT_GT (firstDifference (input, expected).sample, -1) << "the settings should change the signal";
    }
}

// lilv saves the ports and the state block into the session; a fresh instance
// restored from it plays as the in-process processor with those settings, and the
// block is the one the other formats store.
TEST (LilvHosted, SavedSessionRestoresIntoAFreshInstance)
{
    SKIP_UNLESS_LV2_BUILT();
    const auto input = drums();
    std::string session;
    {
        auto original = load();
        ASSERT_NE (original, nullptr);
        original->activate();
        setPorts (*original, busy);
        original->render (input, { 512 });
        session = original->saveState();
    }

    InProcess reference (512);
    reference.set (busy);
    EXPECT_NE (session.find (reference.state().toBase64Encoding().toStdString()), std::string::npos) << session;

    auto restored = load();
    ASSERT_NE (restored, nullptr);
    ASSERT_TRUE (restored->restoreState (session));

    for (const auto& [index, value] : busy)
        EXPECT_EQ (restored->control (corvane::parameterInfo (index).id), value) << corvane::parameterInfo (index).id;

    restored->activate();
    expectIdentical (reference.render (input, { 512 }), restored->render (input, { 512 }));
}

// A session from the framework's client has no values for the control ports, only
// its state block: the settings come back from the block, the ports the host left
// at their defaults do not undo them, and a port the host moves afterwards applies.
TEST (LilvHosted, SessionSavedByTheFrameworkClientRestoresItsSettings)
{
    SKIP_UNLESS_LV2_BUILT();
    const auto session = fixture ("framework-client-session.ttl");
    ASSERT_TRUE (session.contains (":StateString"));
    const auto input = drums();

    auto restored = load();
    ASSERT_NE (restored, nullptr);
    ASSERT_TRUE (restored->restoreState (session.toStdString()));
    restored->activate();

    InProcess reference (512);
    reference.set (framework);
    const auto laterPunch = Settings{ { corvane::punchIndex, 10.0f } };

    const auto actual = restored->render (input, { 512 },
                                          [&] (int block)
                                          {
                                              if (block == 20)
                                                  setPorts (*restored, laterPunch);
                                          });
    const auto expected = reference.render (input, { 512 },
                                            [&] (int block)
                                            {
                                                if (block == 20)
                                                    reference.set (laterPunch);
                                                return false;
                                            });
    expectIdentical (expected, actual);

    // Saved again, the session holds the block of the settings in use.
    EXPECT_NE (restored->saveState().find (reference.state().toBase64Encoding().toStdString()), std::string::npos);
}

// The ports such a session names keep their places and meanings: the host's bypass
// and free-wheeling come back on their own ports, so a session saved bypassed stays
// bypassed (its output is its input), and no parameter takes either's value.
TEST (LilvHosted, SessionSavedByTheFrameworkClientKeepsItsBypassAndFreeWheeling)
{
    SKIP_UNLESS_LV2_BUILT();
    auto session = fixture ("framework-client-session.ttl");
    const juce::String savedEnabled = "lv2:symbol \"enabled\" ;\n\t\tpset:value 1.0";
    ASSERT_TRUE (session.contains (savedEnabled));
    session = session.replace (savedEnabled, "lv2:symbol \"enabled\" ;\n\t\tpset:value 0.0");

    auto restored = load();
    ASSERT_NE (restored, nullptr);
    ASSERT_TRUE (restored->restoreState (session.toStdString()));
    restored->activate();

    EXPECT_EQ (restored->control (corvane::lv2::enabledSymbol), 0.0f);
    EXPECT_EQ (restored->control (corvane::lv2::freeWheelingSymbol), 0.0f);
    for (const auto& info : corvane::parameterTable)
        EXPECT_EQ (restored->control (info.id), info.defaultValue) << info.id;

    const auto input = drums();
    expectIdentical (input, restored->render (input, { 512 }));
}

// Ardour's inline display: a second of drums between stretches of silence, then
// the picture at a narrow, a middle and a wide strip's width. It shows the boost
// where the hits were (the newest on the right, 5.12 s across) and a flat trace
// where it was silent, and run() asked for redraws, at most 30 a second.
TEST (LilvHosted, InlineDisplayShowsTheBoostWhereTheHitsWereAndFlatInSilence)
{
    SKIP_UNLESS_LV2_BUILT();
    auto plugin = load ({ true, 512, 0, true });
    ASSERT_NE (plugin, nullptr);
    plugin->activate();
    EXPECT_FALSE (plugin->renderInlineDisplay (160, 100).isNull()) << "no picture before any audio";

    constexpr double seconds = 4.0, hitsFrom = 1.5, hitsTo = 2.5, across = 5.12;
    const auto at = [] (double time) { return static_cast<int> (time * sampleRate); };
    juce::AudioBuffer<float> input (2, at (seconds));
    input.clear();
    const auto hits = drumPattern (2, at (hitsTo - hitsFrom), sampleRate);
    for (int channel = 0; channel < 2; ++channel)
        input.copyFrom (channel, at (hitsFrom), hits, channel, 0, hits.getNumSamples());
    plugin->render (input, { 512 });

    EXPECT_GT (plugin->drawsQueued(), 0);
    EXPECT_LE (plugin->drawsQueued(), static_cast<int> (30.0 * seconds) + 1);

    for (const int width : { 80, 160, 300 })
    {
        SCOPED_TRACE (width);
        const auto picture = plugin->renderInlineDisplay (width, 200);
        ASSERT_FALSE (picture.isNull());
        EXPECT_EQ (picture.getWidth(), width);
        EXPECT_LE (picture.getHeight(), 200);
        ASSERT_GE (picture.getHeight(), 16);

        // How many rows above the 0 dB line a column lights; the time its middle shows.
        const auto lit = [&picture] (int x)
        {
            int rows = 0;
            for (int y = 0; y < picture.getHeight() - 1; ++y)
                rows += picture.getPixelAt (x, y).getBrightness() > 0.05f ? 1 : 0;
            return rows;
        };
        const auto timeOf = [width] (int x) { return seconds - across * (1.0 - (x + 0.5) / width); };

        int tallestHit = 0, litInSilence = 0;
        for (int x = 0; x < width; ++x)
        {
            const double time = timeOf (x);
            if (time > hitsFrom - 0.03 && time < hitsTo + 0.03)
                tallestHit = std::max (tallestHit, lit (x));
            else if (time < hitsFrom - 0.05 || time > hitsTo + 0.3)
                litInSilence += lit (x);
        }

        EXPECT_GE (tallestHit, (picture.getHeight() - 1) * 3 / 4) << "the hits' boost should reach near the top";
        EXPECT_EQ (litInSilence, 0) << "the trace should be flat in silence";
    }
}
