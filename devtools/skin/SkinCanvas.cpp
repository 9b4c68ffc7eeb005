#include "SkinCanvas.h"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace skin
{
juce::Font loadFont (const juce::File& fontFile)
{
    juce::MemoryBlock data;
    if (!fontFile.loadFileAsData (data) || data.isEmpty())
        throw std::runtime_error ("cannot read font " + fontFile.getFullPathName().toStdString());

    auto typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    if (typeface == nullptr)
        throw std::runtime_error ("not a font: " + fontFile.getFullPathName().toStdString());

#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (typeface));
#else
    return juce::Font (typeface);
#endif
}

void fillFittedText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<float> box)
{
    // Outlines are taken at a large size so the fit is not limited by hinting.
    const auto outlineFont = font.withHeight (200.0f);
    const float spaceShare = 0.3f;       // a word gap, relative to the ink height
    const float minimumGapShare = 0.12f; // the closest letters may come, likewise

    struct Glyph
    {
        juce::Path outline;
        juce::Rectangle<float> ink;
        bool isSpace = false;
    };
    std::vector<Glyph> glyphs;
    float top = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::lowest();

    for (auto character : text)
    {
        Glyph glyph;
        glyph.isSpace = juce::CharacterFunctions::isWhitespace (character);
        if (!glyph.isSpace)
        {
            juce::GlyphArrangement arrangement;
            arrangement.addLineOfText (outlineFont, juce::String::charToString (character), 0.0f, 0.0f);
            arrangement.createPath (glyph.outline);
            glyph.ink = glyph.outline.getBounds();
            top = juce::jmin (top, glyph.ink.getY());
            bottom = juce::jmax (bottom, glyph.ink.getBottom());
        }
        glyphs.push_back (glyph);
    }

    if (glyphs.empty() || bottom <= top)
        return;

    const float scale = box.getHeight() / (bottom - top);
    const float spaceWidth = spaceShare * box.getHeight();
    float inkWidth = 0.0f;
    for (const auto& glyph : glyphs)
        inkWidth += glyph.isSpace ? spaceWidth : glyph.ink.getWidth() * scale;

    // Letters keep at least a small gap; where even that does not fit, they are
    // narrowed rather than made to touch.
    const auto gaps = static_cast<float> (glyphs.size() - 1);
    const float minimumGap = minimumGapShare * box.getHeight();
    const float condense = juce::jmin (1.0f, (box.getWidth() - gaps * minimumGap) / inkWidth);
    const float gap = gaps > 0.0f ? (box.getWidth() - inkWidth * condense) / gaps : 0.0f;

    juce::Path line;
    float x = box.getX();
    for (const auto& glyph : glyphs)
    {
        if (glyph.isSpace)
        {
            x += spaceWidth * condense + gap;
            continue;
        }
        line.addPath (
            glyph.outline,
            juce::AffineTransform::translation (-glyph.ink.getX(), -top).scaled (scale * condense, scale).translated (x, box.getY()));
        x += glyph.ink.getWidth() * scale * condense + gap;
    }
    g.fillPath (line);
}

namespace
{
std::vector<float> gaussianKernel (float sigma)
{
    const int radius = juce::jmax (1, static_cast<int> (std::ceil (3.0f * sigma)));
    std::vector<float> kernel (static_cast<size_t> (2 * radius + 1));
    float sum = 0.0f;
    for (int i = -radius; i <= radius; ++i)
    {
        const float w = std::exp (-0.5f * static_cast<float> (i * i) / (sigma * sigma));
        kernel[static_cast<size_t> (i + radius)] = w;
        sum += w;
    }
    for (auto& w : kernel)
        w /= sum;
    return kernel;
}

// One pass of a separable blur along x (step 1) or y (step = width) over the area.
void blurPass (const std::vector<float>& in, std::vector<float>& out, const std::vector<float>& kernel, int width, int height, bool alongX)
{
    const int radius = static_cast<int> (kernel.size() / 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            float sum = 0.0f;
            for (int k = -radius; k <= radius; ++k)
            {
                const int sx = alongX ? x + k : x;
                const int sy = alongX ? y : y + k;
                if (sx < 0 || sy < 0 || sx >= width || sy >= height)
                    continue;
                sum += kernel[static_cast<size_t> (k + radius)] * in[static_cast<size_t> (sy * width + sx)];
            }
            out[static_cast<size_t> (y * width + x)] = sum;
        }
}
} // namespace

void addGlow (juce::Image& canvas, const juce::Path& path, float strokeWidth, float blurRadius, juce::Colour colour, float intensity)
{
    const auto transform = juce::AffineTransform::scale (skinScale);
    const float sigma = blurRadius * skinScale;
    const int margin = static_cast<int> (std::ceil (3.0f * sigma)) + static_cast<int> (strokeWidth * skinScale) + 2;
    const auto area =
        path.getBoundsTransformed (transform).getSmallestIntegerContainer().expanded (margin).getIntersection (canvas.getBounds());
    if (area.isEmpty())
        return;

    // The shape alone, drawn into a mask covering just the affected area.
    juce::Image mask (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true);
    {
        juce::Graphics mg (mask);
        mg.addTransform (transform.translated (static_cast<float> (-area.getX()), static_cast<float> (-area.getY())));
        mg.setColour (juce::Colours::white);
        if (strokeWidth > 0.0f)
            mg.strokePath (path, juce::PathStrokeType (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        else
            mg.fillPath (path);
    }

    const int w = area.getWidth(), h = area.getHeight();
    std::vector<float> a (static_cast<size_t> (w * h)), b (a.size());
    {
        const juce::Image::BitmapData bits (mask, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                a[static_cast<size_t> (y * w + x)] = *bits.getPixelPointer (x, y) / 255.0f;
    }
    const auto kernel = gaussianKernel (sigma);
    blurPass (a, b, kernel, w, h, true);
    blurPass (b, a, kernel, w, h, false);

    const juce::Image::BitmapData bits (canvas, area.getX(), area.getY(), w, h, juce::Image::BitmapData::readWrite);
    const float add[] = { colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue() };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const float amount = intensity * a[static_cast<size_t> (y * w + x)];
            if (amount <= 0.0f)
                continue;
            const auto c = bits.getPixelColour (x, y);
            const float base[] = { c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue() };
            float rgb[3];
            for (int i = 0; i < 3; ++i)
                rgb[i] = juce::jlimit (0.0f, 1.0f, base[i] + add[i] * amount);
            bits.setPixelColour (x, y, juce::Colour::fromFloatRGBA (rgb[0], rgb[1], rgb[2], 1.0f));
        }
}

float hash01 (int seed) noexcept
{
    auto v = static_cast<juce::uint32> (seed) * 0x9E3779B1u;
    v ^= v >> 15;
    v *= 0x85EBCA77u;
    v ^= v >> 13;
    v *= 0xC2B2AE3Du;
    v ^= v >> 16;
    return static_cast<float> (v >> 8) / 16777216.0f;
}
} // namespace skin
