/*
 * Checks a painted editor image against the bundled skin. skinAtScale resamples the skin to the
 * window size times a scale, averaging the skin pixels each output pixel overlaps by area.
 * compareWithSkin lines the painted image up with that at an origin and skips every pixel whose
 * square touches a control's area (widened by 2 window pixels). It then counts the pixels whose
 * largest channel difference exceeds the tolerance and records the first of them and the mean
 * error.
 */
#include "SkinComparison.h"

#include "EditorLayout.h"

#include <BinaryData.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace testsupport
{
namespace
{
juce::Image skin()
{
    // Decoded from the embedded PNG and converted to ARGB, so pixel reads see a single format.
    return juce::ImageFileFormat::loadFrom (BinaryData::CorvaneSkin_png, static_cast<size_t> (BinaryData::CorvaneSkin_pngSize))
        .convertedToFormat (juce::Image::ARGB);
}

// The controls' places in window pixels, with a margin for their edges' smoothing.
std::vector<juce::Rectangle<float>> controlAreas()
{
    using namespace corvane::layout;
    std::vector<juce::Rectangle<float>> areas;

    // The 2-pixel margin is in window units, applied before any scaling.
    for (const auto& box : { punchKnob.bounds, speedKnob.bounds, releaseKnob.bounds, inputBox, outputBox })
        areas.push_back (juce::Rectangle<int> (box.x, box.y, box.width, box.height).toFloat().expanded (2.0f));

    return areas;
}

// The largest of the three channel differences; alpha is ignored.
int channelDifference (juce::PixelARGB a, juce::PixelARGB b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
}
} // namespace

juce::Image skinAtScale (float scale)
{
    using namespace corvane::layout;
    const auto source = skin();
    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    // The output size is the window size times the scale, rounded: a width of 400 at 1.5 gives
    // 600.
    const int width = juce::roundToInt (static_cast<float> (windowWidth) * scale);
    const int height = juce::roundToInt (static_cast<float> (windowHeight) * scale);
    juce::Image out (juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData bits (out, juce::Image::BitmapData::writeOnly);

    // Skin pixels per window pixel, and how much of a skin pixel [i, i+1) the
    // interval [from, to) covers.
    const double step = static_cast<double> (source.getWidth()) / width;
    // For example, the interval from 1.5 to 3.0 covers 0.5 of pixel 1 and all of pixel 2.
    const auto cover = [] (double from, double to, int i)
    { return std::max (0.0, std::min (to, i + 1.0) - std::max (from, static_cast<double> (i))); };

    for (int y = 0; y < height; ++y)
    {
        const double top = y * step, bottom = (y + 1) * step;

        for (int x = 0; x < width; ++x)
        {
            const double left = x * step, right = (x + 1) * step;
            double sum[3] = {}, weight = 0;

            // Each output pixel averages every skin pixel its interval overlaps, weighted by the
            // overlapping area; with a step of 2, that is an equal average of a 2×2 block.
            for (int sy = static_cast<int> (top); sy < std::min (static_cast<int> (std::ceil (bottom)), source.getHeight()); ++sy)
                for (int sx = static_cast<int> (left); sx < std::min (static_cast<int> (std::ceil (right)), source.getWidth()); ++sx)
                {
                    const double w = cover (top, bottom, sy) * cover (left, right, sx);
                    const auto c = in.getPixelColour (sx, sy);
                    sum[0] += w * c.getRed();
                    sum[1] += w * c.getGreen();
                    sum[2] += w * c.getBlue();
                    weight += w;
                }

            // Only RGB is carried over; the result is opaque.
            bits.setPixelColour (x, y,
                                 juce::Colour (static_cast<juce::uint8> (std::lround (sum[0] / weight)),
                                               static_cast<juce::uint8> (std::lround (sum[1] / weight)),
                                               static_cast<juce::uint8> (std::lround (sum[2] / weight))));
        }
    }

    return out;
}

std::ostream& operator<< (std::ostream& out, const SkinMatch& match)
{
    return out << match.off << " of " << match.compared << " pixels off, mean error " << match.meanError << ", first off at "
               << match.firstOff.x << "," << match.firstOff.y;
}

SkinMatch compareWithSkin (const juce::Image& painted, float scale, int tolerance, juce::Point<int> origin)
{
    const auto expected = skinAtScale (scale);
    const juce::Image::BitmapData want (expected, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData got (painted, juce::Image::BitmapData::readOnly);
    const auto controls = controlAreas();
    SkinMatch match;
    double errorSum = 0;

    // A window smaller than the scale asks for is off as a whole.
    if (!painted.getBounds().contains (expected.getBounds() + origin))
    {
        match.compared = match.off = expected.getWidth() * expected.getHeight();
        match.firstOff = { std::min (painted.getWidth() - origin.x, expected.getWidth()), 0 };
        match.meanError = 255.0;
        return match;
    }

    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
        {
            // The pixel's square in window units: at scale 2, pixel (10, 4) becomes the 0.5×0.5
            // square at (5, 2).
            const auto square = juce::Rectangle<float> (static_cast<float> (x), static_cast<float> (y), 1.0f, 1.0f) / scale;

            if (std::any_of (controls.begin(), controls.end(), [&square] (const auto& area) { return area.intersects (square); }))
                continue;

            const auto a = got.getPixelColour (origin.x + x, origin.y + y).getPixelARGB();
            const auto b = want.getPixelColour (x, y).getPixelARGB();
            const int difference = channelDifference (a, b);
            // The three channels' absolute differences are summed here and divided by 3 × compared
            // at the end, giving a mean per channel.
            errorSum += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
            ++match.compared;

            // The post-increment records firstOff only for the first pixel that is off.
            if (difference > tolerance && match.off++ == 0)
                match.firstOff = { x, y };
        }

    match.meanError = match.compared > 0 ? errorSum / (3.0 * match.compared) : 0.0;
    return match;
}
} // namespace testsupport
