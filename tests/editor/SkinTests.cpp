/*
 * Checks the embedded skin image as artwork, without building an editor. The raw PNG header is
 * read first, and then the decoded image is tested for full opacity. Layout checks search the skin
 * for white ink and compare the extent found with window rectangles. whiteInk converts between
 * window and skin coordinates by the factor of 2. Disc and picture checks sample pixels at chosen
 * points. An optional test runs the generator program and allows only a small number of differing
 * pixels.
 */
#include <BinaryData.h>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The embedded skin, checked as artwork: its format and where things are on it.
// Positions are window pixels; the skin has two skin pixels per window pixel.
namespace
{
// The same value that EditorPaintTests expects in the painted window, where the disc must come
// through unchanged.
const juce::Colour discColour (0xffd6c80c);

juce::Image embeddedSkin() { return juce::ImageCache::getFromMemory (BinaryData::CorvaneSkin_png, BinaryData::CorvaneSkin_pngSize); }

// Each channel must be above the midpoint, so light greys count as ink as well as pure white.
bool isWhiteInk (juce::Colour c) { return c.getRed() > 128 && c.getGreen() > 128 && c.getBlue() > 128; }

// The extent, in window pixels, of the white ink found within `search`.
juce::Rectangle<int> whiteInk (const juce::Image& skin, juce::Rectangle<int> search)
{
    // The extent starts out inverted: the first ink pixel sets every edge, and when nothing is
    // found, right stays at -1.
    int left = std::numeric_limits<int>::max(), top = left, right = -1, bottom = -1;
    // The search rectangle is given in window pixels; doubling it scans the matching skin pixels.
    for (int y = search.getY() * 2; y < search.getBottom() * 2; ++y)
        for (int x = search.getX() * 2; x < search.getRight() * 2; ++x)
            if (isWhiteInk (skin.getPixelAt (x, y)))
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
    if (right < 0)
        return {};
    // Turns inclusive skin maxima into exclusive window edges. For example, ink spanning skin x
    // 748 to 1429 gives a left edge of 374 and a right edge of (1429 + 1) / 2 = 715.
    return juce::Rectangle<int>::leftTopRightBottom (left / 2, top / 2, (right + 1) / 2, (bottom + 1) / 2);
}
} // namespace

TEST (Skin, IsAnOpaqueRgbaPngTwiceTheWindowSize)
{
    const auto* data = reinterpret_cast<const juce::uint8*> (BinaryData::CorvaneSkin_png);
    // Thirty-three bytes covers the 8-byte PNG signature plus the IHDR chunk (4 bytes of length, 4
    // of type, 13 of data and 4 of CRC), which are all the bytes read below.
    ASSERT_GT (BinaryData::CorvaneSkin_pngSize, 33);
    // The chunk type follows the 8-byte signature and the 4-byte length field, so it starts at
    // offset 12.
    EXPECT_EQ (juce::String (reinterpret_cast<const char*> (data) + 12, 4), "IHDR");
    // IHDR stores width and then height as big-endian integers; 1600 by 800 is twice the 800 by
    // 400 window.
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (data + 16), 1600u);
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (data + 20), 800u);
    EXPECT_EQ (data[24], 8) << "bits per channel";
    EXPECT_EQ (data[25], 6) << "colour type: RGBA";
    EXPECT_EQ (data[28], 0) << "not interlaced";

    const auto skin = embeddedSkin();
    ASSERT_TRUE (skin.isValid());
    ASSERT_EQ (skin.getWidth(), 1600);
    ASSERT_EQ (skin.getHeight(), 800);
    int seeThrough = 0;
    // Reads all 1,280,000 pixels through one read-only bitmap view.
    const juce::Image::BitmapData bits (skin, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 1600; ++x)
            seeThrough += bits.getPixelColour (x, y).getAlpha() != 255 ? 1 : 0;
    EXPECT_EQ (seeThrough, 0);
}

TEST (Skin, TitleAndCaptionsAreWhereTheLayoutPutsThem)
{
    struct Text
    {
        const char* what;
        juce::Rectangle<int> ink;
    };
    // Expected ink extents in window pixels, with right and bottom exclusive, which is the form
    // whiteInk returns.
    const Text texts[] = {
        { "title", juce::Rectangle<int>::leftTopRightBottom (374, 39, 715, 96) },
        { "subtitle", juce::Rectangle<int>::leftTopRightBottom (430, 107, 658, 124) },
        { "SPEED", juce::Rectangle<int>::leftTopRightBottom (381, 331, 443, 347) },
        { "PUNCH", juce::Rectangle<int>::leftTopRightBottom (512, 331, 576, 347) },
        { "RELEASE", juce::Rectangle<int>::leftTopRightBottom (633, 331, 720, 347) },
        { "IN:", juce::Rectangle<int>::leftTopRightBottom (660, 170, 679, 183) },
        { "OUT:", juce::Rectangle<int>::leftTopRightBottom (660, 200, 694, 212) },
    };
    const auto skin = embeddedSkin();
    for (const auto& text : texts)
    {
        // The 4-pixel margin leaves room for ink that has drifted slightly, but any other ink
        // inside the margin would widen the result.
        const auto found = whiteInk (skin, text.ink.expanded (4));
        // A tolerance of one window pixel equals two skin pixels.
        EXPECT_NEAR (found.getX(), text.ink.getX(), 1) << text.what;
        EXPECT_NEAR (found.getY(), text.ink.getY(), 1) << text.what;
        EXPECT_NEAR (found.getRight(), text.ink.getRight(), 1) << text.what;
        EXPECT_NEAR (found.getBottom(), text.ink.getBottom(), 1) << text.what;
    }

    // The maker's name is the only thing in the top-left corner.
    const auto maker = whiteInk (skin, { 0, 0, 120, 40 });
    EXPECT_FALSE (maker.isEmpty());
    EXPECT_LT (maker.getRight(), 100);
    EXPECT_LT (maker.getBottom(), 30);
}

TEST (Skin, FlatDiscsSitUnderTheKnobs)
{
    struct Disc
    {
        float x, y, diameter;
    };
    const auto skin = embeddedSkin();
    // Centres and diameters are in window pixels, doubled to skin pixels at each sample.
    for (const auto& disc : { Disc{ 545, 242, 152 }, Disc{ 413, 291, 58 }, Disc{ 677, 291, 58 } })
    {
        for (int i = 0; i < 16; ++i)
        {
            const float angle = juce::MathConstants<float>::twoPi * static_cast<float> (i) / 16.0f;
            // Samples the centre, halfway out, and 1.5 pixels inside the rim. For the punch disc,
            // that is radii 0, 38 and 74.5.
            for (float r : { 0.0f, disc.diameter / 4, disc.diameter / 2 - 1.5f })
            {
                const auto p = juce::Point<float> (disc.x, disc.y).getPointOnCircumference (r, angle) * 2.0f;
                EXPECT_EQ (skin.getPixelAt (juce::roundToInt (p.x), juce::roundToInt (p.y)), discColour)
                    << disc.x << "," << disc.y << " r " << r;
            }
            const auto outside = juce::Point<float> (disc.x, disc.y).getPointOnCircumference (disc.diameter / 2 + 1.5f, angle) * 2.0f;
            // An exact match for black 1.5 window pixels outside the rim. For example, at angle 0
            // (straight up) on the punch disc, this is window (545, 164.5), which is skin (1090,
            // 329).
            EXPECT_EQ (skin.getPixelAt (juce::roundToInt (outside.x), juce::roundToInt (outside.y)), juce::Colours::black);
        }
    }
}

TEST (Skin, PictureOnTheLeftCarriesYellowLight)
{
    const auto skin = embeddedSkin();
    int yellowLeft = 0, anythingInTheGap = 0;
    // x runs over skin pixels: 0 to 660 covers window x 0 to 330, and 680 to 730 covers window x
    // 340 to 365.
    for (int y = 0; y < 800; ++y)
    {
        for (int x = 0; x < 660; ++x)
        {
            const auto c = skin.getPixelAt (x, y);
            yellowLeft += (c.getRed() > 180 && c.getGreen() > 160 && c.getBlue() < 140) ? 1 : 0;
        }
        // Nothing of the picture reaches the knobs' column.
        for (int x = 680; x < 730; ++x)
            anythingInTheGap += skin.getPixelAt (x, y) != juce::Colours::black ? 1 : 0;
    }
    // At least 2000 skin pixels must pass the yellow thresholds.
    EXPECT_GT (yellowLeft, 2000);
    EXPECT_EQ (anythingInTheGap, 0);
}

#ifdef CORVANE_SKIN_GENERATOR
// Compiled only when the build defines CORVANE_SKIN_GENERATOR as the generator's path.
TEST (Skin, CommittedSkinIsWhatTheGeneratorDraws)
{
    // The temporary file is deleted when this object is destroyed.
    const juce::TemporaryFile out (".png");
    juce::ChildProcess generator;
    ASSERT_TRUE (generator.start (juce::StringArray{ CORVANE_SKIN_GENERATOR, out.getFile().getFullPathName() }));
    // Reads output until the process ends, so the exit code checked next is final.
    const auto messages = generator.readAllProcessOutput();
    ASSERT_EQ (generator.getExitCode(), 0u) << messages;

    const auto drawn = juce::ImageFileFormat::loadFrom (out.getFile());
    const auto committed = juce::ImageFileFormat::loadFrom (juce::File (CORVANE_SKIN_PNG));
    ASSERT_TRUE (drawn.isValid());
    ASSERT_TRUE (committed.isValid());
    ASSERT_EQ (drawn.getBounds(), committed.getBounds());

    // Another build of the typeface or rasteriser may move an edge pixel; a
    // change to the artwork moves many.
    int differing = 0;
    for (int y = 0; y < drawn.getHeight(); ++y)
        for (int x = 0; x < drawn.getWidth(); ++x)
        {
            const auto a = drawn.getPixelAt (x, y), b = committed.getPixelAt (x, y);
            // A pixel counts as differing when any colour channel moves by more than 24; alpha is
            // not compared.
            differing += (std::abs (a.getRed() - b.getRed()) > 24 || std::abs (a.getGreen() - b.getGreen()) > 24 ||
                          std::abs (a.getBlue() - b.getBlue()) > 24)
                             ? 1
                             : 0;
        }
    // Fewer than 600 differing pixels out of 1,280,000 are allowed.
    EXPECT_LT (differing, 600) << "regenerate plugins/corvane/CorvaneSkin.png with corvane-skin-gen (make skin)";
}
#endif
