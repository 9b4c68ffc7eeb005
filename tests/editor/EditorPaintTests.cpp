#include "EditorHarness.h"
#include "support/SkinComparison.h"

#include <cmath>

namespace
{
const juce::Colour discColour (0xffd6c80c);

bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs (a.getBlue() - b.getBlue()) <= tolerance && a.getAlpha() == b.getAlpha();
}

// Where the knob is drawn: below its 20-pixel text box, the size of its thumb's path.
struct KnobGeometry
{
    const char* id;
    juce::Rectangle<int> area;
    float pathRadius;
};

const KnobGeometry& geometry (int knob)
{
    static const KnobGeometry knobs[] = {
        { punchID, { 460, 166, 170, 150 }, 61.0f },
        { speedID, { 373, 261, 80, 60 }, 16.0f },
        { releaseID, { 637, 261, 80, 60 }, 16.0f },
    };
    return knobs[knob];
}

// The thumb is the only white in the knob's area: its centre is the centroid of
// what rises above the disc's blue, weighted by how much it does.
juce::Point<float> thumbCentre (const juce::Image& window, juce::Rectangle<int> area)
{
    double sum = 0, sx = 0, sy = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const double w = juce::jmax (0, window.getPixelAt (x, y).getBlue() - 30);
            sum += w;
            sx += w * (x + 0.5);
            sy += w * (y + 0.5);
        }
    if (sum <= 0)
        return { -1.0f, -1.0f };
    return { static_cast<float> (sx / sum), static_cast<float> (sy / sum) };
}

juce::Point<float> onPath (juce::Point<float> centre, float radius, float angle) { return centre.getPointOnCircumference (radius, angle); }
} // namespace

struct ThumbCase
{
    int knob;
    float proportion;
    float x, y;
};

std::ostream& operator<< (std::ostream& out, const ThumbCase& c) { return out << geometry (c.knob).id << " at " << c.proportion; }

class EditorThumb : public ::testing::TestWithParam<ThumbCase>
{
};

// The thumb travels around the centre of the knob's area over the 288-degree
// sweep with its gap at the bottom; the arcs stay invisible over the disc.
TEST_P (EditorThumb, ThumbSitsOnItsPathAndNoArcShows)
{
    const auto& c = GetParam();
    const auto& knob = geometry (c.knob);
    EditorHarness h;
    auto* parameter = h.processor.valueTreeState.getParameter (knob.id);
    parameter->setValueNotifyingHost (c.proportion);

    const auto window = h.snapshot();
    const auto thumb = thumbCentre (window, knob.area);
    EXPECT_NEAR (thumb.x, c.x, 1.0f) << knob.id << " at " << c.proportion;
    EXPECT_NEAR (thumb.y, c.y, 1.0f) << knob.id << " at " << c.proportion;

    const auto centre = knob.area.toFloat().getCentre();
    const float start = 1.2f * juce::MathConstants<float>::pi, end = 2.8f * juce::MathConstants<float>::pi;
    for (int i = 0; i <= 48; ++i)
    {
        const auto point = onPath (centre, knob.pathRadius, start + (end - start) * static_cast<float> (i) / 48.0f);
        if (point.getDistanceFrom ({ c.x, c.y }) < 12.0f)
            continue;
        const auto pixel = window.getPixelAt (static_cast<int> (point.x), static_cast<int> (point.y));
        EXPECT_TRUE (near (pixel, discColour, 6)) << knob.id << ": " << pixel.toDisplayString (true) << " at " << point.toString();
    }
}

INSTANTIATE_TEST_SUITE_P (Knobs, EditorThumb,
                          ::testing::Values (ThumbCase{ 0, 0.0f, 509.1f, 290.4f }, ThumbCase{ 0, 0.5f, 545.0f, 180.0f },
                                             ThumbCase{ 0, 1.0f, 580.9f, 290.4f }, ThumbCase{ 1, 0.0f, 403.6f, 303.9f },
                                             ThumbCase{ 1, 0.5f, 413.0f, 275.0f }, ThumbCase{ 1, 1.0f, 422.4f, 303.9f },
                                             ThumbCase{ 2, 0.0f, 667.6f, 303.9f }, ThumbCase{ 2, 0.5f, 677.0f, 275.0f },
                                             ThumbCase{ 2, 1.0f, 686.4f, 303.9f }));

TEST (EditorPaint, SkinCoversTheWholeWindow)
{
    EditorHarness h;
    const auto window = h.snapshot();
    ASSERT_EQ (window.getWidth(), 800);
    ASSERT_EQ (window.getHeight(), 400);
    // The framework's image resampling leaves the last column at 253/255: covered
    // to the eye. A gap in the skin or a missing paint shows far more.
    int seeThrough = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 800; ++x)
            if (window.getPixelAt (x, y).getAlpha() < 250 && seeThrough++ < 5)
                ADD_FAILURE() << x << "," << y << " " << window.getPixelAt (x, y).toDisplayString (true);
    EXPECT_EQ (seeThrough, 0);
}

TEST (EditorPaint, DiscsUnderTheKnobsAndBlackWhereNothingIsDrawn)
{
    EditorHarness h;
    const auto window = h.snapshot();

    for (auto point :
         { juce::Point<int> (545, 241), juce::Point<int> (545, 280), juce::Point<int> (413, 291), juce::Point<int> (677, 291) })
        EXPECT_TRUE (near (window.getPixelAt (point.x, point.y), discColour, 2)) << point.toString();

    // Between the picture and the knobs, around the title, under the captions,
    // beside the boxes.
    for (auto point : { juce::Point<int> (350, 200), juce::Point<int> (355, 20), juce::Point<int> (740, 110), juce::Point<int> (460, 225),
                        juce::Point<int> (620, 225), juce::Point<int> (500, 380), juce::Point<int> (790, 390), juce::Point<int> (790, 180),
                        juce::Point<int> (700, 150) })
        EXPECT_EQ (window.getPixelAt (point.x, point.y), juce::Colours::black) << point.toString();
}

TEST (EditorPaint, ValueBoxesAreWhiteFramesOverBlack)
{
    EditorHarness h;
    const auto window = h.snapshot();
    for (int top : { 166, 195 })
    {
        for (auto point : { juce::Point<int> (716, top + 10), juce::Point<int> (780, top + 10), juce::Point<int> (748, top),
                            juce::Point<int> (748, top + 19) })
            EXPECT_EQ (window.getPixelAt (point.x, point.y), juce::Colours::white) << point.toString();
        EXPECT_EQ (window.getPixelAt (719, top + 17), juce::Colours::black);
    }
}

// Scales that are not whole numbers, between 1 and 2, and 2 itself, where each skin
// pixel is one pixel of the screen.
class EditorAtScale : public ::testing::TestWithParam<float>
{
};

// Painted at a scale, the window is that much larger, the skin covers it as the skin
// resampled to that size does, and the controls sit where the layout puts them.
TEST_P (EditorAtScale, SkinFillsTheWindowAndControlsSitInPlace)
{
    const float scale = GetParam();
    EditorHarness h;
    const auto window = h.snapshot (scale);
    ASSERT_EQ (window.getWidth(), juce::roundToInt (800.0f * scale));
    ASSERT_EQ (window.getHeight(), juce::roundToInt (400.0f * scale));

    // At 1 and 2 the skin lands pixel for pixel on its resampled self; between, the
    // framework's smoothing (from the nearest four skin pixels) differs from the mean
    // of the covered ones at the sharpest edges by up to a quarter of full scale, and
    // by under a level on average.
    const bool whole = scale == 1.0f || scale == 2.0f;
    const auto match = testsupport::compareWithSkin (window, scale, whole ? 0 : 64);
    EXPECT_EQ (match.off, 0) << match;
    EXPECT_LT (match.meanError, whole ? 0.01 : 1.0) << match;

    // The punch thumb at the bottom left of its sweep (punch at 0).
    const auto area = (geometry (0).area.toFloat() * scale).reduced (1.0f).getSmallestIntegerContainer();
    const auto thumb = thumbCentre (window, area);
    EXPECT_NEAR (thumb.x, 509.1f * scale, scale);
    EXPECT_NEAR (thumb.y, 290.4f * scale, scale);

    // The value boxes' white frames, one window pixel wide, smoothed: a light line
    // across the middle of each side, black inside.
    const auto lightAcross = [&window] (juce::Point<int> at, juce::Point<int> across)
    {
        float brightest = 0.0f;
        for (int i = -1; i <= 1; ++i)
            brightest = std::max (brightest, window.getPixelAt (at.x + i * across.x, at.y + i * across.y).getBrightness());
        return brightest;
    };
    for (int top : { 166, 195 })
    {
        const auto at = [scale] (float x, float y) { return (juce::Point<float> (x, y) * scale).toInt(); };
        EXPECT_GT (lightAcross (at (716.5f, top + 10.0f), { 1, 0 }), 0.6f) << "left side of the box at " << top;
        EXPECT_GT (lightAcross (at (780.5f, top + 10.0f), { 1, 0 }), 0.6f) << "right side of the box at " << top;
        EXPECT_GT (lightAcross (at (748.0f, top + 0.5f), { 0, 1 }), 0.6f) << "top of the box at " << top;
        EXPECT_GT (lightAcross (at (748.0f, top + 19.5f), { 0, 1 }), 0.6f) << "bottom of the box at " << top;
        EXPECT_EQ (window.getPixelAt (at (719.5f, top + 17.5f).x, at (719.5f, top + 17.5f).y), juce::Colours::black);
    }
}

INSTANTIATE_TEST_SUITE_P (Scales, EditorAtScale, ::testing::Values (1.0f, 1.25f, 1.5f, 2.0f),
                          [] (const auto& scaleCase) { return "Times" + std::to_string (juce::roundToInt (scaleCase.param * 100.0f)); });
