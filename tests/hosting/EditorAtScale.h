#pragma once

#include "EditorWindow.h"
#include "support/SkinComparison.h"

#include <optional>

// A hosted editor at a host's scale as the screen shows it: one check for the Linux
// and the Windows hosts.
namespace hosting
{
// Opens plugin's editor in an EditorWindow and asks for `scale` as a host does
// (AudioProcessorEditor::setScaleFactor, which the framework's VST3 host passes on as
// the view's content scale): the host's window must grow to 800 × 400 times the
// scale. The screen is then read (on Windows after the window was exposed again, see
// EditorWindow::exposeAgain) until the editor shows the skin within `tolerance`,
// for a few seconds at most, since the plug-in's window paints in its own time (the
// LV2 UI's in the host's idle calls). Returns the last comparison; nothing, with
// the failure recorded, where there was no editor or the display is too small.
inline std::optional<testsupport::SkinMatch> showEditorAtScale (juce::AudioProcessor& plugin, float scale, int tolerance)
{
    const EditorWindow window (plugin);
    auto* editor = window.get();

    if (editor == nullptr)
    {
        ADD_FAILURE() << "no editor";
        return {};
    }

    play (plugin, 300);
    editor->setScaleFactor (scale);
    play (plugin, 800);
    window.exposeAgain();

    const int width = juce::roundToInt (800.0f * scale), height = juce::roundToInt (400.0f * scale);
    EXPECT_EQ (editor->getWidth(), width);
    EXPECT_EQ (editor->getHeight(), height);
    testsupport::SkinMatch match;

    for (int attempt = 0; attempt < 20; ++attempt)
    {
        const auto screen = screenImage ({ editor->getScreenX(), editor->getScreenY(), width, height });

        if (!screen.isValid())
        {
            ADD_FAILURE() << "the display is too small for the window";
            return {};
        }

        match = testsupport::compareWithSkin (screen, scale, tolerance);

        if (match.off == 0)
            break;

        play (plugin, 250);
    }

    return match;
}
} // namespace hosting
