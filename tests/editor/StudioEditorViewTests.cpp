// Corvane Studio's window: its sizes, its layout at each, what it paints at a
// screen's scales, and the view and meters fed from the processor's measurements.
#include "StudioEditorHarness.h"

#include <cmath>

namespace
{
studio::MeterSlice loud() { return { 0.25f, 0.5f, 6.0f, -6.0f }; } // in -12 dB, out -6 dB
studio::MeterSlice silent() { return {}; }

void pushSlices (StudioEditorHarness& h, const studio::MeterSlice& slice, int count)
{
    for (int i = 0; i < count; ++i)
        h.processor.getMeterFeed().push (slice);
}

int slicesWaiting (studio::MeterFeed& feed)
{
    std::array<studio::MeterSlice, studio::MeterFeed::capacity> scratch;
    return feed.pull (scratch.data(), static_cast<int> (scratch.size()));
}

juce::Rectangle<int> scaled (juce::Rectangle<int> area, float scale) { return (area.toFloat() * scale).getSmallestIntegerContainer(); }
} // namespace

TEST (StudioEditorSize, OpensAtItsDefaultAndKeepsWithinItsLimits)
{
    StudioEditorHarness h;
    EXPECT_EQ (h.editor->getWidth(), 860);
    EXPECT_EQ (h.editor->getHeight(), 480);
    EXPECT_TRUE (h.editor->isResizable());

    struct Request
    {
        int width, height, expectedWidth, expectedHeight;
    };
    for (const auto& r : { Request{ 300, 200, 600, 350 }, Request{ 3000, 3000, 1600, 1000 }, Request{ 599, 1001, 600, 1000 },
                           Request{ 1000, 600, 1000, 600 }, Request{ 600, 350, 600, 350 }, Request{ 1600, 1000, 1600, 1000 } })
    {
        h.editor->setBoundsConstrained ({ 0, 0, r.width, r.height });
        EXPECT_EQ (h.editor->getWidth(), r.expectedWidth) << r.width << " x " << r.height;
        EXPECT_EQ (h.editor->getHeight(), r.expectedHeight) << r.width << " x " << r.height;
    }
}

// At the smallest, the default and the largest size, and at a tall and a wide one:
// every control, the view and the meters inside the window, of a usable size,
// none over another, and each knob's value text tall enough to read.
TEST (StudioEditorSize, LayoutFitsAtEverySize)
{
    StudioEditorHarness h;
    for (const auto size : { juce::Point<int> (600, 350), juce::Point<int> (860, 480), juce::Point<int> (1600, 1000),
                             juce::Point<int> (600, 1000), juce::Point<int> (1600, 350) })
    {
        h.editor->setSize (size.x, size.y);
        const auto where = size.toString();
        std::vector<juce::Component*> parts{ const_cast<juce::Component*> (&h.editor->levelView()),
                                             const_cast<studio::ui::PeakMeters*> (&h.editor->peakMeters()) };
        for (std::size_t i = 0; i < studio::numParameters; ++i)
            parts.push_back (&h.control (static_cast<studio::ParameterIndex> (i)));

        for (std::size_t i = 0; i < parts.size(); ++i)
        {
            const auto bounds = parts[i]->getBounds();
            EXPECT_TRUE (h.editor->getLocalBounds().contains (bounds)) << where << ": " << parts[i]->getTitle() << " " << bounds.toString();
            EXPECT_GE (bounds.getWidth(), 30) << where << ": " << parts[i]->getTitle();
            EXPECT_GE (bounds.getHeight(), 30) << where << ": " << parts[i]->getTitle();
            for (std::size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE (bounds.intersects (parts[j]->getBounds()))
                    << where << ": " << parts[i]->getTitle() << " over " << parts[j]->getTitle();
        }

        auto& knob = h.knob (studio::releaseTimeIndex);
        const auto* box = EditorHarness::knobTextBox (knob);
        ASSERT_NE (box, nullptr);
        EXPECT_GE (box->getHeight(), 12) << where;
        EXPECT_TRUE (knob.getLocalBounds().contains (box->getBounds())) << where;
    }
}

// Slices measured before the window opened are not shown; a frame's read takes
// every slice waiting, so none is shown twice or left behind.
TEST (StudioEditorFeed, OpeningDiscardsOldSlicesAndEachReadEmptiesTheFeed)
{
    StudioAudioProcessor processor;
    for (int i = 0; i < 100; ++i)
        processor.getMeterFeed().push (loud());

    const std::unique_ptr<StudioAudioProcessorEditor> editor (dynamic_cast<StudioAudioProcessorEditor*> (processor.createEditor()));
    EXPECT_EQ (slicesWaiting (processor.getMeterFeed()), 0) << "old slices were left for the view";
    editor->pullMeters();
    EXPECT_EQ (editor->peakMeters().output().levelDb, studio::ui::PeakMeters::floorDb) << "old slices reached the meters";

    // More than one read of the reader's buffer's worth at once.
    for (const int count : { 1, 700, studio::MeterFeed::capacity - 1 })
    {
        for (int i = 0; i < count; ++i)
            processor.getMeterFeed().push (loud());
        editor->pullMeters();
        EXPECT_EQ (slicesWaiting (processor.getMeterFeed()), 0) << count;
    }
}

// The processor's own measurements reach the meters: a block at -6 dBFS in, with
// the defaults (which leave the signal as it is), shows -6 dB in and out.
TEST (StudioEditorFeed, MetersShowWhatTheProcessorMeasured)
{
    StudioEditorHarness h;
    h.processor.prepareToPlay (48000.0, 480);
    juce::AudioBuffer<float> block (2, 480);
    for (int i = 0; i < block.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            block.setSample (c, i, (i % 2 == 0 ? 0.5f : -0.5f));
    juce::MidiBuffer midi;
    h.processor.processBlock (block, midi);

    h.editor->pullMeters();
    const float minus6 = 20.0f * std::log10 (0.5f);
    EXPECT_NEAR (h.editor->peakMeters().input().levelDb, minus6, 0.01f);
    EXPECT_NEAR (h.editor->peakMeters().output().levelDb, minus6, 0.01f);
    EXPECT_NEAR (h.editor->peakMeters().output().holdDb, minus6, 0.01f);

    // Silence after: the bar falls, the hold stays a while.
    pushSlices (h, silent(), 10);
    h.editor->pullMeters();
    EXPECT_LE (h.editor->peakMeters().output().levelDb, minus6);
    EXPECT_NEAR (h.editor->peakMeters().output().holdDb, minus6, 0.01f);
    h.processor.releaseResources();
}

struct PaintCase
{
    int width, height;
    float scale;
};

void PrintTo (const PaintCase& c, std::ostream* out) { *out << c.width << "x" << c.height << " at " << c.scale; }

class StudioEditorPaint : public ::testing::TestWithParam<PaintCase>
{
};

// Painted at a size and a scale, the window fills its pixels, and its view shows
// the slices pushed: after loud ones, the output's area fills the view from its
// level down (over the input's); after silence, the same place is bare, and above
// the loudest level nothing is drawn either way.
TEST_P (StudioEditorPaint, FillsTheWindowAndTheViewShowsTheSlices)
{
    const auto& c = GetParam();
    StudioEditorHarness h;
    h.editor->setSize (c.width, c.height);

    pushSlices (h, silent(), studio::ui::LevelView::historySlices);
    h.editor->pullMeters();
    const auto quiet = h.snapshot (c.scale);
    pushSlices (h, loud(), studio::ui::LevelView::historySlices);
    h.editor->pullMeters();
    const auto noisy = h.snapshot (c.scale);

    ASSERT_EQ (noisy.getWidth(), juce::roundToInt (static_cast<float> (c.width) * c.scale));
    ASSERT_EQ (noisy.getHeight(), juce::roundToInt (static_cast<float> (c.height) * c.scale));
    int seeThrough = 0;
    for (int y = 0; y < noisy.getHeight(); ++y)
        for (int x = 0; x < noisy.getWidth(); ++x)
            seeThrough += noisy.getPixelAt (x, y).getAlpha() < 255 ? 1 : 0;
    EXPECT_EQ (seeThrough, 0);

    const auto view = h.editor->levelView().getBounds().toFloat();
    const auto at = [&] (float x, float y)
    { return (juce::Point<float> (view.getX() + x * view.getWidth(), view.getY() + y * view.getHeight()) * c.scale).toInt(); };

    // Below both levels and clear of the grid and the gains' lines.
    const auto inside = at (0.25f, 0.75f);
    const auto filled = noisy.getPixelAt (inside.x, inside.y);
    const auto bare = quiet.getPixelAt (inside.x, inside.y);
    EXPECT_EQ (bare, studio::ui::palette::background) << bare.toDisplayString (true);
    EXPECT_NE (filled, bare) << filled.toDisplayString (true);
    EXPECT_GT (filled.getBlue(), filled.getRed() + 20) << "the output's colour: " << filled.toDisplayString (true);

    // Above +6 dBFS, left of the legend.
    const auto above = at (0.25f, 0.03f);
    EXPECT_EQ (noisy.getPixelAt (above.x, above.y), studio::ui::palette::background);

    // Loud slices change a good part of the view, and nothing outside it and the meters.
    const auto viewPixels = scaled (h.editor->levelView().getBounds(), c.scale).reduced (2);
    int changed = 0;
    for (int y = viewPixels.getY(); y < viewPixels.getBottom(); ++y)
        for (int x = viewPixels.getX(); x < viewPixels.getRight(); ++x)
            changed += noisy.getPixelAt (x, y) != quiet.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (changed, viewPixels.getWidth() * viewPixels.getHeight() / 2);

    const auto meterPixels = scaled (h.editor->peakMeters().getBounds(), c.scale).expanded (2);
    int changedElsewhere = 0;
    for (int y = 0; y < noisy.getHeight(); ++y)
        for (int x = 0; x < noisy.getWidth(); ++x)
            if (!viewPixels.expanded (4).contains (x, y) && !meterPixels.contains (x, y))
                changedElsewhere += noisy.getPixelAt (x, y) != quiet.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (changedElsewhere, 0);
}

INSTANTIATE_TEST_SUITE_P (SizesAndScales, StudioEditorPaint,
                          ::testing::Values (PaintCase{ 600, 350, 1.0f }, PaintCase{ 860, 480, 1.0f }, PaintCase{ 1600, 1000, 1.0f },
                                             PaintCase{ 600, 350, 1.5f }, PaintCase{ 860, 480, 1.5f }, PaintCase{ 1600, 1000, 1.5f },
                                             PaintCase{ 600, 350, 2.0f }, PaintCase{ 860, 480, 2.0f }, PaintCase{ 1600, 1000, 2.0f }),
                          [] (const auto& paintCase)
                          {
                              return std::to_string (paintCase.param.width) + "x" + std::to_string (paintCase.param.height) + "Times" +
                                     std::to_string (juce::roundToInt (paintCase.param.scale * 100.0f));
                          });
