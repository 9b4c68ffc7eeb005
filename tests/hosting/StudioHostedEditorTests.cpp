// Corvane Studio's window in the framework's host, loaded from its built VST3 and
// LV2: the host sees a resizable editor, a size the host gives it is the size
// drawn, within the editor's limits (the LV2 editor clamped inside its own window
// tells the host the size it took), and its view and meters show what the
// plug-in the host plays measures.
#include "DrumSignals.h"
#include "EditorWindow.h"
#include "HostedFormatTest.h"
#include "StudioEditor.h"
#include "support/XErrors.h"

#include <gtest/gtest.h>

using namespace hosting;

namespace
{
// Whether the screen shows the editor's own drawing, not the black a host or the
// LV2 window fills around it, in a corner of the editor's area.
bool cornerIsDrawn (const juce::AudioProcessorEditor& editor)
{
    const auto corner = editor.getScreenBounds().removeFromBottom (12).removeFromRight (12).translated (-4, -4);

    for (int attempt = 0; attempt < 40; ++attempt)
    {
        const auto image = screenImage (corner);

        if (image.isValid() && image.getPixelAt (6, 6).getBrightness() > 0.02f)
            return true;

        runMessageLoop (50);
    }

    return false;
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}

juce::Image blackOf (juce::Rectangle<int> area)
{
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);
    return image;
}

class StudioHostedEditor : public HostedInstanceTest
{
protected:
    void SetUp() override
    {
        HostedInstanceTest::SetUp();
        testsupport::installTolerantXErrorHandler();
    }

    // Asks the host's editor for a size and waits up to 3 s for both sides to settle
    // on the expected one (the LV2 window checks its room now and then while new).
    static juce::Point<int> sizeAfterAsking (juce::AudioProcessorEditor& editor, juce::Point<int> asked, juce::Point<int> expected)
    {
        editor.setSize (asked.x, asked.y);
        return settledSize (editor, expected);
    }

    static juce::Point<int> settledSize (juce::AudioProcessorEditor& editor, juce::Point<int> expected)
    {
        for (int waited = 0; waited < 3000 && (editor.getWidth() != expected.x || editor.getHeight() != expected.y); waited += 100)
            runMessageLoop (100);

        runMessageLoop (200);
        return { editor.getWidth(), editor.getHeight() };
    }
};
} // namespace

TEST_P (StudioHostedEditor, TakesTheHostsSizesWithinItsLimits)
{
    using Limits = StudioAudioProcessorEditor;
    auto plugin = loadPrepared (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    EditorWindow window (*plugin);
    auto* editor = window.get();
    ASSERT_NE (editor, nullptr);

    // The framework's VST3 host asks the view whether it may resize only once it is
    // shown, and resizes it regardless; its LV2 host reads the bundle.
    if (GetParam().format == Format::lv2)
    {
        EXPECT_TRUE (editor->isResizable());
    }
    const juce::Point<int> defaultSize (Limits::defaultWidth, Limits::defaultHeight);
    EXPECT_EQ (settledSize (*editor, defaultSize), defaultSize);

    struct Case
    {
        int width, height, expectedWidth, expectedHeight;
    };

    for (const auto& c : { Case{ 1100, 640, 1100, 640 }, Case{ 400, 200, Limits::minimumWidth, Limits::minimumHeight },
                           Case{ 700, 900, 700, 900 }, Case{ 2000, 1200, Limits::maximumWidth, Limits::maximumHeight } })
    {
        const juce::Point<int> expected (c.expectedWidth, c.expectedHeight);
        const auto size = sizeAfterAsking (*editor, { c.width, c.height }, expected);
        EXPECT_EQ (size, expected) << "asked for " << c.width << " x " << c.height;

        if (c.expectedWidth <= 1200 && c.expectedHeight <= 900) // on the test display
        {
            EXPECT_TRUE (cornerIsDrawn (*editor)) << "at " << size.x << " x " << size.y;
        }
    }
}

// At a host's scale the host measures in the screen's pixels: the window grows by
// the scale, and the editor's limits are met in the editor's own units.
TEST_P (StudioHostedEditor, AtTheHostsScaleTakesItsSizesInTheScreensPixels)
{
    using Limits = StudioAudioProcessorEditor;
    constexpr float scale = 1.25f;
    const auto screenSize = [] (int width, int height) { return juce::Point<int> (width, height) * scale; };

    auto plugin = loadPrepared (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    EditorWindow window (*plugin);
    auto* editor = window.get();
    ASSERT_NE (editor, nullptr);
    runMessageLoop (300);
    editor->setScaleFactor (scale);

    const auto grown = screenSize (Limits::defaultWidth, Limits::defaultHeight);
    EXPECT_EQ (settledSize (*editor, grown), grown);

    const auto asked = screenSize (800, 400);
    EXPECT_EQ (sizeAfterAsking (*editor, asked, asked), asked);
    EXPECT_TRUE (cornerIsDrawn (*editor));

    const auto smallest = screenSize (Limits::minimumWidth, Limits::minimumHeight);
    const auto shrunk = sizeAfterAsking (*editor, { 400, 200 }, smallest);
    EXPECT_NEAR (shrunk.x, smallest.x, 1);
    EXPECT_NEAR (shrunk.y, smallest.y, 1);
}

// The LV2 UI runs a processor of its own for its controls: the view and meters must
// show the one the host plays.
TEST_P (StudioHostedEditor, ShowsWhatThePlayingPlugInMeasures)
{
    auto plugin = loadPrepared (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    EditorWindow window (*plugin);
    auto* editor = window.get();
    ASSERT_NE (editor, nullptr);
    // Silent, once the window has painted (no longer black) and two looks 200 ms
    // apart agree.
    const auto area = editor->getScreenBounds();
    juce::Image silent;
    for (int attempt = 0; attempt < 25; ++attempt)
    {
        play (*plugin, 200);
        auto look = screenImage (area);
        ASSERT_TRUE (look.isValid());
        if (silent.isValid() && differingPixels (silent, look) == 0 &&
            differingPixels (look, blackOf (area)) > area.getWidth() * area.getHeight() / 2)
            break;
        silent = look;
    }

    // Drums as a host plays them: a block, then the message loop for a while.
    const auto drums = corvane::signals::drumPattern (2, 44100, 44100.0);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    for (int start = 0; start + 512 <= drums.getNumSamples(); start += 512)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, drums, c, start, 512);
        plugin->processBlock (block, midi);
        runMessageLoop (11);
    }
    runMessageLoop (200);

    const auto playing = screenImage (area);
    ASSERT_TRUE (playing.isValid());
    // The levels in and out and both meters: thousands of pixels.
    EXPECT_GT (differingPixels (silent, playing), 2000);
}

INSTANTIATE_TEST_SUITE_P (Formats, StudioHostedEditor,
                          testing::Values (FormatCase{ Format::vst3, 2, Product::studio }, FormatCase{ Format::lv2, 2, Product::studio }),
                          formatCaseName);
