#pragma once

#include "MessageLoop.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#if JUCE_WINDOWS
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

// A hosted plug-in's editor in a host window on the test display, and the screen
// read back as a person sees it (ImageMagick's import; on Windows, GDI's screen,
// which under Wine is the X display).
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

// The screen's pixels in a rectangle, as raw RGB; empty where the rectangle is not
// all on the screen.
#if JUCE_WINDOWS
inline juce::MemoryBlock screenPixels (juce::Rectangle<int> area)
{
    const juce::Rectangle<int> screenArea (GetSystemMetrics (SM_XVIRTUALSCREEN), GetSystemMetrics (SM_YVIRTUALSCREEN),
                                           GetSystemMetrics (SM_CXVIRTUALSCREEN), GetSystemMetrics (SM_CYVIRTUALSCREEN));
    if (!screenArea.contains (area))
        return {};

    const int width = area.getWidth(), height = area.getHeight();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof (info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // the top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    auto* const screen = GetDC (nullptr);
    auto* const copy = CreateCompatibleDC (screen);
    void* bits = nullptr;
    auto* const bitmap = CreateDIBSection (screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* const previous = SelectObject (copy, bitmap);
    juce::MemoryBlock data;

    if (bitmap != nullptr && BitBlt (copy, 0, 0, width, height, screen, area.getX(), area.getY(), SRCCOPY))
    {
        GdiFlush();
        data.setSize (static_cast<size_t> (width * height * 3));
        auto* rgb = static_cast<juce::uint8*> (data.getData());
        const auto* bgrx = static_cast<const juce::uint8*> (bits);

        for (int i = 0; i < width * height; ++i, rgb += 3, bgrx += 4)
        {
            rgb[0] = bgrx[2];
            rgb[1] = bgrx[1];
            rgb[2] = bgrx[0];
        }
    }

    SelectObject (copy, previous);
    DeleteObject (bitmap);
    DeleteDC (copy);
    ReleaseDC (nullptr, screen);
    EXPECT_FALSE (data.isEmpty()) << "GDI could not read the screen";
    return data;
}
#else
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
#endif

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

    // On Windows, has the window system paint the host's window and every window in
    // it again, as it does for a window uncovered. Under Wine 8.0 only what Windows
    // itself invalidates is ever painted: the framework (7.0.5) sends a window's own
    // repaints on the display's vertical blanks, which it waits for through DXGI's
    // WaitForVBlank, a stub there. Elsewhere nothing: the editor's own repaints must do.
    void exposeAgain() const
    {
#if JUCE_WINDOWS
        if (auto* peer = window.getPeer())
            RedrawWindow (static_cast<HWND> (peer->getNativeHandle()), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
#endif
    }

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::DocumentWindow window{ "Corvane host", juce::Colours::grey, 0 };
};
} // namespace hosting
