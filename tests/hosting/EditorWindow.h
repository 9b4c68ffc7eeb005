#pragma once

#include "MessageLoop.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

// A hosted plug-in's editor in a host window on the test display, and the screen
// read back as a person sees it (ImageMagick's import).
namespace hosting
{
// The host carries values between the UI and the plug-in inside the processing
// call, as it would while playing: blocks of silence run while the loop runs.
inline void play (juce::AudioProcessor& plugin, int milliseconds)
{
    juce::AudioBuffer<float> silence (2, 512);
    juce::MidiBuffer midi;

    for (int elapsed = 0; elapsed < milliseconds; elapsed += 20)
    {
        silence.clear();
        plugin.processBlock (silence, midi);
        runMessageLoop (20);
    }
}

inline bool runTool (const juce::StringArray& command)
{
    juce::ChildProcess process;
    return process.start (command) && process.waitForProcessToFinish (10000) && process.getExitCode() == 0;
}

// The screen's pixels in a rectangle, as raw RGB.
inline juce::MemoryBlock screenPixels (juce::Rectangle<int> area)
{
    const juce::TemporaryFile file (".rgb");
    const auto geometry = juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()) + "+" + juce::String (area.getX()) + "+" +
                          juce::String (area.getY());
    EXPECT_TRUE (runTool ({ "import", "-window", "root", "-crop", geometry, "-depth", "8", "rgb:" + file.getFile().getFullPathName() }));
    juce::MemoryBlock data;
    file.getFile().loadFileAsData (data);
    return data;
}

// The same as an image; empty where the screen gave less than the rectangle.
inline juce::Image screenImage (juce::Rectangle<int> area)
{
    const auto data = screenPixels (area);

    if (data.getSize() != static_cast<size_t> (area.getWidth() * area.getHeight() * 3))
        return {};

    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    const juce::Image::BitmapData bits (image, juce::Image::BitmapData::writeOnly);
    const auto* rgb = static_cast<const juce::uint8*> (data.getData());

    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x, rgb += 3)
            bits.setPixelColour (x, y, juce::Colour (rgb[0], rgb[1], rgb[2]));

    return image;
}

// The plug-in's editor in a host window on the test display, at (40, 40) with no
// title bar, closed again when this goes.
class EditorWindow
{
public:
    explicit EditorWindow (juce::AudioProcessor& plugin) : editor (plugin.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;

        window.setUsingNativeTitleBar (false);
        window.setTitleBarHeight (0);
        window.setContentNonOwned (editor.get(), true);
        window.setTopLeftPosition (40, 40);
        window.setVisible (true);
    }

    ~EditorWindow()
    {
        window.setVisible (false);
        window.clearContentComponent();
        editor = nullptr;
        runMessageLoop (100);
    }

    juce::AudioProcessorEditor* get() const { return editor.get(); }

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::DocumentWindow window{ "Corvane host", juce::Colours::grey, 0 };
};
} // namespace hosting
