#pragma once

#include "Parameters.h"
#include "PluginProcessor.h"
#include "support/XErrors.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Indices for EditorHarness::knob and EditorHarness::box.
enum KnobIndex
{
    punch,
    speed,
    release
};
enum BoxIndex
{
    input,
    output
};

// A processor with its editor open, and the ways a person meets it: what the
// window shows (a snapshot at a screen's scale), clicks, drags and typing.
class EditorHarness
{
public:
    EditorHarness() : editor (processor.createEditor()) {}

    // Children in the order the editor adds them: the punch, speed and release
    // knobs, then the input and output boxes.
    juce::Slider& knob (int index) { return dynamic_cast<juce::Slider&> (*editor->getChildComponent (index)); }
    juce::Label& box (int index) { return dynamic_cast<juce::Label&> (*editor->getChildComponent (3 + index)); }

    // The value box the slider draws above its knob.
    static juce::Label* knobTextBox (juce::Slider& slider)
    {
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label;
        return nullptr;
    }
    static juce::String knobText (juce::Slider& slider)
    {
        auto* label = knobTextBox (slider);
        return label != nullptr ? label->getText() : "<no text box>";
    }

    // What a screen reader lists of an editor: its accessible children's titles.
    static juce::StringArray accessibleTitles (juce::Component& editor)
    {
        juce::StringArray titles;
        for (auto* child : editor.getAccessibilityHandler()->getChildren())
            titles.add (child->getTitle());
        return titles;
    }

    // The order a screen reader steps through an editor in (at most `limit` steps),
    // every component or only those it reads.
    static std::vector<juce::Component*> screenReaderOrder (juce::Component& editor, size_t limit, bool onlyAccessible)
    {
        const auto traverser = editor.createFocusTraverser();
        std::vector<juce::Component*> visited;
        for (auto* c = traverser->getDefaultComponent (&editor); c != nullptr && visited.size() < limit;
             c = traverser->getNextComponent (c))
            if (!onlyAccessible || c->isAccessible())
                visited.push_back (c);
        return visited;
    }

    // Runs the message loop until `done` holds or a generous limit passes.
    template <typename Condition>
    static bool pumpUntil (Condition done)
    {
        for (int i = 0; i < 400 && !done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        return done();
    }

    // Gives the editor a window of its own, as a host does: the framework makes
    // accessibility handlers only for components in a window.
    void openWindow()
    {
        testsupport::installTolerantXErrorHandler();
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    // The window as painted on a screen of the given scale.
    juce::Image snapshot (float scale = 1.0f) { return editor->createComponentSnapshot (editor->getLocalBounds(), true, scale); }

    float value (const juce::String& id) { return processor.valueTreeState.getRawParameterValue (id)->load(); }

    // As the host sets a parameter.
    void setValue (const juce::String& id, float newValue)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (newValue));
    }

    // Opens the box's text editor, puts `typed` into it and ends the edit the
    // way the given key or a loss of focus does.
    enum class EditEnd
    {
        returnKey,
        escapeKey,
        focusLost
    };
    static void type (juce::Label& label, const juce::String& typed, EditEnd end)
    {
        label.showEditor();
        auto* textEditor = label.getCurrentTextEditor();
        ASSERT_NE (textEditor, nullptr);
        textEditor->setText (typed, false);
        switch (end)
        {
        case EditEnd::returnKey:
            textEditor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            break;
        case EditEnd::escapeKey:
            textEditor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            break;
        case EditEnd::focusLost:
            // In a window the text editor really has the focus, and giving it away
            // ends the edit; without one, it is told directly.
            if (textEditor->hasKeyboardFocus (false))
                juce::Component::unfocusAllComponents();
            else
                textEditor->focusLost (juce::Component::focusChangedDirectly);
            break;
        }
        // The text editor reports these through posted messages.
        for (int i = 0; i < 100 && label.getCurrentTextEditor() != nullptr; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        EXPECT_EQ (label.getCurrentTextEditor(), nullptr) << "the edit did not end";
    }

    static juce::MouseEvent mouse (juce::Component& target, juce::Point<float> position, juce::Point<float> downPosition, int clicks)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(),
                 position,
                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                 juce::MouseInputSource::defaultPressure,
                 juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY,
                 &target,
                 &target,
                 now,
                 downPosition,
                 now,
                 clicks,
                 position != downPosition };
    }

    // Presses at `from`, moves to `to` and lets go.
    static void drag (juce::Component& target, juce::Point<float> from, juce::Point<float> to)
    {
        target.mouseDown (mouse (target, from, from, 1));
        target.mouseDrag (mouse (target, (from + to) / 2.0f, from, 1));
        target.mouseDrag (mouse (target, to, from, 1));
        target.mouseUp (mouse (target, to, from, 1));
    }

    // In the framework's order: the double-click comes after the second release.
    static void doubleClick (juce::Component& target, juce::Point<float> at)
    {
        target.mouseDown (mouse (target, at, at, 1));
        target.mouseUp (mouse (target, at, at, 1));
        target.mouseDown (mouse (target, at, at, 2));
        target.mouseUp (mouse (target, at, at, 2));
        target.mouseDoubleClick (mouse (target, at, at, 2));
    }

    CorvaneAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
