#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane::lv2
{
// The host's window holds this, and this the editor at the scale in use: the
// editor keeps its layout and the framework scales its drawing and its
// input, so that at 2 each skin pixel lands on one pixel of the screen.
class ScaledWindow : public juce::Component
{
public:
    // Not opaque, as the editor is not: the window system gets the editor's pixels
    // as it did when the editor was the window.
    explicit ScaledWindow (juce::AudioProcessorEditor& editorIn) : editor (editorIn) { addAndMakeVisible (editor); }

    void setScale (float newScale)
    {
        scale = newScale;
        editor.setScaleFactor (scale);
    }

    void fitEditor()
    {
        const juce::ScopedValueSetter<bool> fitting (fittingEditor, true);
        setSize (scaledSize().x, scaledSize().y);
    }

    // Whether a size the host gives the window resizes the editor, and one size that
    // does not.
    void followSizes (bool shouldFollow) { followsSizes = shouldFollow; }
    void ignoreSize (juce::Point<int> size) { ignoredSize = size; }
    juce::Point<int> ignoredSizeNow() const { return ignoredSize; }
    bool followsSizeChanges() const { return followsSizes; }

    // The editor's size, unscaled and within its limits, for a size of the window.
    juce::Point<int> editorSizeFor (int width, int height) const
    {
        auto editorWidth = juce::roundToInt (static_cast<float> (width) / scale);
        auto editorHeight = juce::roundToInt (static_cast<float> (height) / scale);

        if (auto* limits = editor.getConstrainer())
        {
            editorWidth = juce::jlimit (limits->getMinimumWidth(), limits->getMaximumWidth(), editorWidth);
            editorHeight = juce::jlimit (limits->getMinimumHeight(), limits->getMaximumHeight(), editorHeight);
        }

        return { editorWidth, editorHeight };
    }

    // Drawn whole after any change of size: a host that sizes the window as well
    // leaves the newly uncovered part unpainted otherwise, now and then.
    void resized() override
    {
        if (followsSizes && !fittingEditor && juce::Point<int> (getWidth(), getHeight()) != ignoredSize)
        {
            const auto size = editorSizeFor (getWidth(), getHeight());
            editor.setSize (size.x, size.y);
        }

        repaint();
    }

    // The editor's size on the screen.
    juce::Point<int> scaledSize() const { return editor.getBoundsInParent().getBottomRight(); }

    // Where rounding leaves a sliver beside the editor; never under it, so that
    // the editor's own pixels are what the window shows.
    void paint (juce::Graphics& g) override
    {
        g.excludeClipRegion (editor.getBoundsInParent());
        g.fillAll (juce::Colours::black);
    }

private:
    juce::AudioProcessorEditor& editor;
    float scale = 1.0f;
    bool followsSizes = false, fittingEditor = false;
    juce::Point<int> ignoredSize;
};
} // namespace corvane::lv2
