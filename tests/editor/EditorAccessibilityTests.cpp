// The editor as screen readers and keyboards meet it, through the framework's own
// accessibility handlers and focus traversers.
#include "EditorHarness.h"

namespace
{
// The five controls in the parameters' order.
juce::Component& control (EditorHarness& h, corvane::ParameterIndex index)
{
    // Parameters before inputIndex map to knobs by their own index; the rest map to value boxes
    // counted from inputIndex.
    return index < corvane::inputIndex ? static_cast<juce::Component&> (h.knob (static_cast<int> (index)))
                                       : h.box (static_cast<int> (index - corvane::inputIndex));
}

juce::String shownText (EditorHarness& h, corvane::ParameterIndex index)
{
    // Returns the text the user sees: the knob's text box or the box's own text.
    return index < corvane::inputIndex ? EditorHarness::knobText (h.knob (static_cast<int> (index)))
                                       : h.box (static_cast<int> (index - corvane::inputIndex)).getText();
}

std::vector<corvane::ParameterIndex> allParameters()
{
    std::vector<corvane::ParameterIndex> all;
    // Every index from 0 up to numParameters, in order.
    for (size_t i = 0; i < corvane::numParameters; ++i)
        all.push_back (static_cast<corvane::ParameterIndex> (i));
    return all;
}
} // namespace

TEST (EditorAccessibility, EachControlTellsItsNameValueAndHelp)
{
    EditorHarness h;
    h.openWindow();
    h.setValue (releaseID, 120.0f);
    h.setValue (outputID, -6.5f);

    for (const auto index : allParameters())
    {
        const auto& info = corvane::parameterInfo (index);
        // The handler's title, help and role must match the parameter info for the same index.
        auto* handler = control (h, index).getAccessibilityHandler();
        ASSERT_NE (handler, nullptr) << info.name;
        EXPECT_EQ (handler->getTitle(), info.name);
        EXPECT_EQ (handler->getHelp(), info.help) << info.name;
        EXPECT_TRUE (juce::String (info.help).isNotEmpty()) << info.name;
        // Knobs present themselves as sliders and the trim boxes as editable text.
        EXPECT_EQ (handler->getRole(),
                   index < corvane::inputIndex ? juce::AccessibilityRole::slider : juce::AccessibilityRole::editableText)
            << info.name;

        auto* value = handler->getValueInterface();
        ASSERT_NE (value, nullptr) << info.name;
        EXPECT_FALSE (value->isReadOnly()) << info.name;
        // A screen reader must read exactly the text shown on screen.
        EXPECT_EQ (value->getCurrentValueAsString(), shownText (h, index)) << info.name;
    }
    // Release shows whole milliseconds; the trims show two decimals and dB.
    EXPECT_EQ (shownText (h, corvane::releaseIndex), "120 ms");
    EXPECT_EQ (shownText (h, corvane::outputIndex), "-6.50 dB");
}

TEST (EditorAccessibility, FocusGoesThroughTheControlsInTheParametersOrder)
{
    EditorHarness h;
    h.openWindow();
    std::vector<juce::Component*> expected;
    juce::StringArray names;
    for (const auto index : allParameters())
    {
        expected.push_back (&control (h, index));
        names.add (corvane::parameterInfo (index).name);
    }

    // What a screen reader lists and steps through.
    EXPECT_EQ (EditorHarness::accessibleTitles (*h.editor), names);
    // A screen reader must list and step through the same five controls, in parameter order.
    EXPECT_EQ (EditorHarness::screenReaderOrder (*h.editor, 20, false), expected);

    // What the Tab key steps through.
    EXPECT_EQ (h.editor->createKeyboardFocusTraverser()->getAllComponents (h.editor.get()), expected);
}

TEST (EditorAccessibility, ArrowKeysStepTheKnobsByTheirParametersInterval)
{
    using juce::KeyPress;
    for (const auto index : { corvane::punchIndex, corvane::speedIndex, corvane::releaseIndex })
    {
        const auto& info = corvane::parameterInfo (index);
        EditorHarness h;
        h.openWindow();
        auto& knob = h.knob (static_cast<int> (index));
        // Keyboard steps come from the accessibility range's interval, which must equal the
        // parameter's interval.
        EXPECT_DOUBLE_EQ (knob.getAccessibilityHandler()->getValueInterface()->getRange().getInterval(), info.interval) << info.name;

        // Starting mid-range leaves room for three steps up.
        const float middle = 0.5f * (info.minimum + info.maximum);
        h.setValue (info.id, middle);
        const float start = h.value (info.id);

        struct Step
        {
            KeyPress key;
            float steps; // from the start
        };
        for (const auto& step :
             { Step{ KeyPress (KeyPress::upKey), 1 }, Step{ KeyPress (KeyPress::upKey), 2 }, Step{ KeyPress (KeyPress::rightKey), 3 },
               Step{ KeyPress (KeyPress::downKey), 2 }, Step{ KeyPress (KeyPress::leftKey), 1 } })
        {
            EXPECT_TRUE (knob.keyPressed (step.key)) << info.name;
            // Up and right each add one interval, down and left each take one off: +1, +2, +3, +2,
            // +1.
            EXPECT_NEAR (h.value (info.id), start + step.steps * info.interval, 1e-4f) << info.name << " " << step.key.getTextDescription();
        }

        // Modified arrows are left to the host, and the range's ends hold.
        EXPECT_FALSE (knob.keyPressed (KeyPress (KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0))) << info.name;
        // The value is still one step above the start, so shift-up changed nothing.
        EXPECT_NEAR (h.value (info.id), start + info.interval, 1e-4f) << info.name;
        h.setValue (info.id, info.maximum);
        // At the maximum the key is still consumed, but the value stays at the maximum.
        EXPECT_TRUE (knob.keyPressed (KeyPress (KeyPress::upKey))) << info.name;
        EXPECT_FLOAT_EQ (h.value (info.id), info.maximum) << info.name;
    }
}
