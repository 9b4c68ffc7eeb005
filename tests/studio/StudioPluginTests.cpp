// Corvane Studio's processor as hosts see it: neutral at its defaults, the signal
// path's own output otherwise, the latency it reports, its value texts and the
// figures it hands the editor.
#include "StudioPluginHarness.h"

#include <gtest/gtest.h>

#include <limits>

using namespace studiotest;
namespace studio = corvane::studio;

TEST (StudioPlugin, DefaultsGiveTheInputBitForBitInAnyLayoutAndBlockSize)
{
    auto loop = demoLoop();
    // A NaN in the left and an infinity in the right must come out unchanged at the defaults;
    // sameBits compares bytes, so the NaN is checked too.
    loop[0][1000] = std::numeric_limits<float>::quiet_NaN();
    loop[1][2000] = std::numeric_limits<float>::infinity();
    const Signal mono{ loop[0] };

    for (const int blockSize : { 1, 64, 333, 512 })
    {
        // New harnesses for each block size, so no state from the previous size carries over.
        PluginHarness stereo (2), single (1);
        EXPECT_TRUE (sameBits (stereo.processed (loop, blockSize), loop)) << "stereo, blocks of " << blockSize;
        EXPECT_TRUE (sameBits (single.processed (mono, blockSize), mono)) << "mono, blocks of " << blockSize;
    }
}

// While a view reads its meters the processor cuts blocks into slices for them; the
// sound must not notice.
TEST (StudioPlugin, ShapesExactlyAsTheSignalPathDoes)
{
    const Settings settingsTable[] = {
        { { attack, 60.0f }, { sustain, -40.0f } },
        { { attack, -80.0f }, { stereoMode, 2.0f }, { mix, 70.0f }, { ceilingMode, 1.0f }, { ceiling, -6.0f } },
        { { sustain, 90.0f }, { highPass, 120.0f }, { lowPass, 6000.0f }, { trim, 3.5f }, { ceilingMode, 2.0f } },
    };

    for (const bool viewOpen : { false, true })
        for (const auto& settings : settingsTable)
        {
            PluginHarness plugin (2);
            for (const auto& [index, value] : settings)
                plugin.set (index, value);
            plugin.processor.prepareToPlay (44100.0, 512); // the host's start, with the values in place
            if (viewOpen)
                plugin.processor.getMeterFeed().attachReader();

            // The reference gets the values the parameters actually took, after conversion, not
            // the ones requested, so rounding in the parameters does not count as a difference.
            Harness reference (plugin.taken());
            const auto loop = demoLoop();
            EXPECT_TRUE (sameBits (plugin.processed (loop, 512), reference.processed (loop, 512)))
                << "settings beginning with parameter " << settings.begin()->first << (viewOpen ? ", view open" : "");
        }
}

TEST (StudioPlugin, ReportsTheLimitersLookAheadAsLatencyOnlyWhileItIsOn)
{
    PluginHarness plugin (2, 48000.0);
    EXPECT_EQ (plugin.processor.getLatencySamples(), 0);

    plugin.set (ceilingMode, 2.0f);
    // The block is processed before updateLatency, so the latency is read after the signal path
    // has taken the new mode.
    plugin.processed (hit (corvane::signals::Drum::kick, -6.0f, 48000.0), 512);
    plugin.processor.updateLatency();
    EXPECT_EQ (plugin.processor.getLatencySamples(), plugin.processor.getSignalPath().latencySamples());
    // The count grows with the rate but not in proportion: 97, 103 and 175 samples at 44.1, 48 and
    // 96 kHz in these tests.
    EXPECT_EQ (plugin.processor.getLatencySamples(), 103);

    plugin.set (ceilingMode, 1.0f);
    plugin.processor.updateLatency();
    EXPECT_EQ (plugin.processor.getLatencySamples(), 0);

    // A host that prepares again with the limiter on learns of it at once.
    plugin.set (ceilingMode, 2.0f);
    // prepareToPlay alone updates the reported latency, with no block and no call to
    // updateLatency.
    plugin.processor.prepareToPlay (96000.0, 512);
    EXPECT_EQ (plugin.processor.getLatencySamples(), 175);
}

TEST (StudioPlugin, ValuesReadAndTypeAsHostsShowThem)
{
    PluginHarness plugin (2);
    struct Case
    {
        ParameterIndex index;
        float value;
        const char* text;
    };
    // Each text is read back in lower case below, so parsing must ignore case, as "off" and
    // "mid/side" show.
    const Case cases[] = {
        { highPass, studio::highPassOff, "Off" },
        { highPass, 120.0f, "120" },
        { lowPass, studio::lowPassOff, "Off" },
        { stereoMode, 0.0f, "Linked" },
        { stereoMode, 2.0f, "Mid/Side" },
        { ceilingMode, 2.0f, "Limiter" },
        { listen, 1.0f, "On" },
        { attack, -35.5f, "-35.5" },
        { trim, 1.25f, "1.25" },
    };

    for (const auto& c : cases)
    {
        auto& parameter = plugin.processor.parameter (c.index);
        const float normalised = parameter.convertTo0to1 (c.value);
        EXPECT_EQ (parameter.getText (normalised, 0), c.text);
        // Text to normalised to plain must give back the value within float tolerance.
        EXPECT_FLOAT_EQ (parameter.convertFrom0to1 (parameter.getValueForText (juce::String (c.text).toLowerCase())), c.value) << c.text;
    }

    EXPECT_EQ (plugin.processor.parameter (attackTime).getLabel(), "ms");
    EXPECT_EQ (plugin.processor.parameter (ceiling).getLabel(), "dBFS");
    // Parsing accepts the unit suffix after the number.
    EXPECT_FLOAT_EQ (
        plugin.processor.parameter (attackTime).convertFrom0to1 (plugin.processor.parameter (attackTime).getValueForText ("12.5 ms")),
        12.5f);
}

TEST (StudioPlugin, HandsTheEditorEachSlicesPeaksAndGains)
{
    PluginHarness plugin (2);
    plugin.set (attack, 100.0f);
    plugin.processor.prepareToPlay (44100.0, 512);
    const auto in = scaled (demoLoop(), -6.0f);
    plugin.processed (in, 512);
    // Before a reader attaches, processing must leave nothing in the feed.
    std::vector<studio::MeterSlice> unread (1);
    EXPECT_EQ (plugin.processor.getMeterFeed().pull (unread.data(), 1), 0) << "measured with no view open";

    plugin.processor.getMeterFeed().attachReader();
    const auto out = plugin.processed (in, 512);

    // Slice length in samples, rounded; slices are cut from each block's start, so with slices of
    // 100 samples a 512-sample block gives five full slices and one of 12.
    const int slice = juce::roundToInt (44100.0 * studio::MeterFeed::sliceSeconds);
    // Room for capacity slices, so one pull can take everything the feed holds.
    std::vector<studio::MeterSlice> slices (studio::MeterFeed::capacity);
    const int n = plugin.processor.getMeterFeed().pull (slices.data(), static_cast<int> (slices.size()));

    // Each block is cut into slices from its start; each slice's peaks are those of
    // its samples, in and out.
    const auto peak = [] (const Signal& signal, int start, int count)
    {
        float p = 0.0f;
        for (const auto& channel : signal)
            for (int k = start; k < start + count; ++k)
                p = std::max (p, std::abs (channel[static_cast<size_t> (k)]));
        return p;
    };
    const int total = static_cast<int> (in[0].size());
    float largestAttack = 0.0f;
    int i = 0;
    for (int block = 0; block < total; block += 512)
        for (int start = block; start < std::min (block + 512, total); start += slice, ++i)
        {
            ASSERT_LT (i, n);
            // A slice ends at the slice length, at its block's end or at the signal's end,
            // whichever comes first.
            const int count = std::min ({ slice, block + 512 - start, total - start });
            const auto& measured = slices[static_cast<size_t> (i)];
            // Exact equality: each peak is the largest absolute sample over both channels for
            // exactly this slice's samples.
            ASSERT_EQ (measured.inputPeak, peak (in, start, count)) << "slice " << i;
            ASSERT_EQ (measured.outputPeak, peak (out, start, count)) << "slice " << i;
            largestAttack = std::max (largestAttack, measured.attackDb);
        }
    EXPECT_EQ (i, n);
    // With attack at 100, at least one slice must show more than 18 dB of attack gain on this
    // material.
    EXPECT_GT (largestAttack, 18.0f);

    // After discardAll, nothing is left to pull, even though slices were measured.
    plugin.processor.getMeterFeed().discardAll();
    EXPECT_EQ (plugin.processor.getMeterFeed().pull (slices.data(), 1), 0);
}

// A host that bypasses the plug-in still compensates the latency it reported: the
// bypassed signal comes as late as the processed one would.
TEST (StudioPlugin, BypassedAudioIsDelayedByTheReportedLatency)
{
    // Mode 0 reports no latency and the limiter does, so the bypass must delay by 0 in one case
    // and by the reported count in the other.
    for (const float mode : { 0.0f, 2.0f })
    {
        PluginHarness plugin (2);
        plugin.set (ceilingMode, mode);
        plugin.processor.prepareToPlay (44100.0, 512);
        const int latency = plugin.processor.getLatencySamples();
        EXPECT_EQ (latency, mode == 2.0f ? 97 : 0);

        const auto in = demoLoop();
        auto out = in;
        juce::MidiBuffer midi;
        const int total = static_cast<int> (in[0].size());
        for (int start = 0; start < total; start += 300)
        {
            float* pointers[2] = { out[0].data() + start, out[1].data() + start };
            juce::AudioBuffer<float> block (pointers, 2, std::min (300, total - start));
            // Writes in place into out, which starts as a copy of in.
            plugin.processor.processBlockBypassed (block, midi);
        }

        // The first latency samples are zeros, then each sample is the input from latency samples
        // earlier; with a latency of 0 the output is the input itself.
        for (size_t c = 0; c < 2; ++c)
            for (int i = 0; i < total; ++i)
                ASSERT_EQ (out[c][static_cast<size_t> (i)], i < latency ? 0.0f : in[c][static_cast<size_t> (i - latency)])
                    << "ceiling mode " << mode << ", channel " << c << ", sample " << i;
    }
}
