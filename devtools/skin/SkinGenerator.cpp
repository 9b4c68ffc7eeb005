// Draws the editor's skin: a 1600 × 800 opaque PNG, twice the window's size.
//   corvane-skin-gen OUT.png [FONT_DIR]
// FONT_DIR holds Lato (Debian's fonts-lato); the output is the same on every run.
// With --icon it draws the app's desktop icon from the skin's illustration instead:
//   corvane-skin-gen --icon SIZE OUT.png
#include "CorvaneIdentity.h"
#include "Illustration.h"
#include "PendingFile.h"
#include "SkinCanvas.h"

#include <iostream>
#include <stdexcept>

namespace
{
// Flat knob bodies; the knobs' thumbs travel inside them.
const juce::Colour discColour (0xffd6c80c);

struct Caption
{
    juce::String text;
    juce::Rectangle<float> ink; // window pixels: x, y, width, height of the letters
};

void drawControlsArea (juce::Graphics& g, const juce::Font& title, const juce::Font& subtitle, const juce::Font& caption)
{
    g.setColour (juce::Colours::white);
    skin::fillFittedText (g, juce::String (corvane::identity::productName).toUpperCase(), title, { 374, 39, 341, 57 });
    skin::fillFittedText (g, "TRANSIENT DESIGNER", subtitle, { 430, 107, 228, 17 });

    const Caption captions[] = {
        { "SPEED", { 381, 331, 62, 16 } }, { "PUNCH", { 512, 331, 64, 16 } }, { "RELEASE", { 633, 331, 87, 16 } },
        { "IN:", { 660, 170, 19, 13 } },   { "OUT:", { 660, 200, 34, 12 } },
    };
    for (const auto& c : captions)
        skin::fillFittedText (g, c.text, caption, c.ink);

    using namespace corvane::layout;
    g.setColour (discColour);
    for (const auto& d : { punchKnob.disc, speedKnob.disc, releaseKnob.disc })
        g.fillEllipse (d.centreX - d.diameter / 2, d.centreY - d.diameter / 2, d.diameter, d.diameter);
}

juce::Image drawSkin (const juce::File& fontDir)
{
    const auto black = skin::loadFont (fontDir.getChildFile ("Lato-Black.ttf"));
    const auto bold = skin::loadFont (fontDir.getChildFile ("Lato-Bold.ttf"));
    const auto regular = skin::loadFont (fontDir.getChildFile ("Lato-Regular.ttf"));

    const int width = static_cast<int> (skin::windowWidth * skin::skinScale);
    const int height = static_cast<int> (skin::windowHeight * skin::skinScale);
    juce::Image canvas (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    {
        juce::Graphics g (canvas);
        g.fillAll (juce::Colours::black);
    }

    skin::drawIllustration (canvas);

    juce::Graphics g (canvas);
    g.addTransform (juce::AffineTransform::scale (skin::skinScale));
    g.setColour (juce::Colours::white);
    skin::fillFittedText (g, juce::String (corvane::identity::companyName).toUpperCase(), bold, { 14, 12, 74, 9 });
    drawControlsArea (g, black, regular, bold);
    return canvas;
}

// The raven on its perch, cut from the illustration as a square and scaled down
// onto a dark tile with rounded corners.
juce::Image drawIcon (int size)
{
    juce::Image canvas (juce::Image::ARGB, static_cast<int> (skin::windowWidth * skin::skinScale),
                        static_cast<int> (skin::windowHeight * skin::skinScale), false, juce::SoftwareImageType());
    {
        juce::Graphics g (canvas);
        g.fillAll (juce::Colours::black);
    }
    skin::drawIllustration (canvas);

    // Halo, bird and perch, in window pixels.
    const auto square = juce::Rectangle<float> (0, 42, 330, 330) * skin::skinScale;
    const auto art = canvas.getClippedImage (square.toNearestInt());

    juce::Image icon (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    juce::Graphics g (icon);
    juce::Path tile;
    tile.addRoundedRectangle (0.0f, 0.0f, static_cast<float> (size), static_cast<float> (size), 0.18f * static_cast<float> (size));
    g.reduceClipRegion (tile);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (art, icon.getBounds().toFloat());
    return icon;
}

// The committed skin is replaced only by a whole new one.
void writePng (const juce::Image& image, const juce::File& out)
{
    const auto written = corvane::files::writeWhole (out, [&image] (juce::OutputStream& stream)
                                                     { return juce::PNGImageFormat().writeImageToStream (image, stream); });
    if (written.failed())
        throw std::runtime_error (written.getErrorMessage().toStdString());
}
} // namespace

int main (int argc, char** argv)
{
    const bool icon = argc == 4 && juce::String (argv[1]) == "--icon";
    const int iconSize = icon ? juce::String (argv[2]).getIntValue() : 0;

    if (icon ? (iconSize < 16 || iconSize > 1024) : (argc < 2 || argc > 3))
    {
        std::cerr << "usage: corvane-skin-gen OUT.png [FONT_DIR]\n"
                     "       corvane-skin-gen --icon SIZE OUT.png   (SIZE 16 to 1024)\n";
        return 2;
    }

    try
    {
        const auto cwd = juce::File::getCurrentWorkingDirectory();

        if (icon)
        {
            writePng (drawIcon (iconSize), cwd.getChildFile (argv[3]));
        }
        else
        {
            const juce::File fontDir (argc > 2 ? cwd.getChildFile (argv[2]) : juce::File ("/usr/share/fonts/truetype/lato"));
            writePng (drawSkin (fontDir), cwd.getChildFile (argv[1]));
        }
    }
    catch (const std::exception& e)
    {
        std::cerr << "corvane-skin-gen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
