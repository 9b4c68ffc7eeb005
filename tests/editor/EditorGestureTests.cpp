// What a host learns of the editor: every edit made in it arrives inside one
// begin/end gesture, and the trim boxes follow changes made elsewhere without
// reporting anything back.
#include "EditorHarness.h"
#include "support/GestureLog.h"

#include <functional>
#include <thread>

namespace
{

// Reaches a control's value the way a screen reader does, through its accessibility handler. The
// framework makes handlers only for components in a window, so every case that uses this calls
// openWindow first.
juce::AccessibilityValueInterface& valueInterface (juce::Component& control)
{
    auto* handler = control.getAccessibilityHandler();
    EXPECT_NE (handler, nullptr);
    return *handler->getValueInterface();
}

// One parameterised case: a named user action, the parameter it should touch, and how many
// begin/end gestures the host must see. When gestures is 0, the test also requires the parameter's
// value to stay exactly as it was.
struct Edit
{
    const char* name;
    corvane::ParameterIndex parameter;
    std::function<void (EditorHarness&)> perform;
    int gestures; // 0: the edit changes nothing, and the host hears nothing
};

// GoogleTest calls this to name a case in its output; without it, the struct, which holds a
// std::function, would be printed as raw bytes.
void PrintTo (const Edit& edit, std::ostream* out) { *out << edit.name; }

class EditorGestures : public ::testing::TestWithParam<Edit>
{
};

TEST_P (EditorGestures, EachEditReachesTheHostInsideOneGesture)
{
    const auto& edit = GetParam();
    EditorHarness h;
    h.openWindow();                 // for the screen reader's edits
    h.setValue (releaseID, 180.0f); // so that a double-click has a default to return to
    // The parameter is looked up by its position in the processor's list, so edit.parameter must
    // follow the order in which the processor adds its parameters.
    auto* parameter = h.processor.getParameters()[static_cast<int> (edit.parameter)];
    // Read after setup, so the comparison below measures only what the edit itself did.
    const float before = parameter->getValue();
    // Created after setValue, so the setup's own notification is not counted against the edit.
    GestureLog log (h.processor);

    edit.perform (h);

    EXPECT_TRUE (log.showsEdits (static_cast<int> (edit.parameter), edit.gestures));
    if (edit.gestures > 0)
        EXPECT_NE (parameter->getValue(), before) << "the edit did not reach the parameter";
    else
        EXPECT_EQ (parameter->getValue(), before);
}

// Covers each way a value can be entered: mouse drag, double-click, typing ended by Return or by
// loss of focus, arrow keys, and both accessibility setters. The last two cases change nothing, so
// they must produce no gesture.
INSTANTIATE_TEST_SUITE_P (
    Edits, EditorGestures,
    ::testing::Values (Edit{ "knob drag", corvane::punchIndex,
                             [] (EditorHarness& h)
                             {
                                 // A 120-pixel upward drag from the knob's centre; the test needs
                                 // only that the value moves, not a particular amount.
                                 const auto centre = h.knob (punch).getLocalBounds().toFloat().getCentre();
                                 EditorHarness::drag (h.knob (punch), centre, centre - juce::Point<float> (0.0f, 120.0f));
                             },
                             1 },
                       Edit{ "double-click to the default", corvane::releaseIndex,
                             [] (EditorHarness& h) {
                                 // Returns release to its default, which differs from the 180 set
                                 // during setup, so the value changes.
                                 EditorHarness::doubleClick (h.knob (release), { 40.0f, 50.0f });
                             },
                             1 },
                       Edit{ "value typed into a knob", corvane::speedIndex,
                             [] (EditorHarness& h) {
                                 EditorHarness::type (*EditorHarness::knobTextBox (h.knob (speed)), "42",
                                                      EditorHarness::EditEnd::returnKey);
                             },
                             1 },
                       Edit{ "value typed into IN", corvane::inputIndex,
                             [] (EditorHarness& h) { EditorHarness::type (h.box (input), "6", EditorHarness::EditEnd::returnKey); }, 1 },
                       Edit{ "value typed into OUT, box left", corvane::outputIndex,
                             [] (EditorHarness& h) { EditorHarness::type (h.box (output), "-12", EditorHarness::EditEnd::focusLost); }, 1 },
                       Edit{ "arrow key", corvane::releaseIndex,
                             [] (EditorHarness& h) { h.knob (release).keyPressed (juce::KeyPress (juce::KeyPress::upKey)); }, 1 },
                       Edit{ "screen reader sets a knob", corvane::speedIndex,
                             [] (EditorHarness& h) { valueInterface (h.knob (speed)).setValue (30.0); }, 1 },
                       Edit{ "screen reader sets a box", corvane::inputIndex,
                             [] (EditorHarness& h) { valueInterface (h.box (input)).setValueAsString ("-3"); }, 1 },
                       Edit{ "arrow key at the end of the range", corvane::punchIndex,
                             [] (EditorHarness& h) { h.knob (punch).keyPressed (juce::KeyPress (juce::KeyPress::leftKey)); }, 0 },
                       Edit{ "the current value typed into OUT", corvane::outputIndex,
                             [] (EditorHarness& h) { EditorHarness::type (h.box (output), "0", EditorHarness::EditEnd::returnKey); }, 0 }));

// The automation thread is joined before the message loop runs, so the boxes can change only
// through work that was posted to the message thread.
TEST (EditorTrimBoxes, FollowAutomationFromAnotherThreadWithoutReportingBack)
{
    EditorHarness h;
    GestureLog log (h.processor);
    auto* trim = h.processor.valueTreeState.getParameter (inputID);

    std::thread automation (
        [trim]
        {
            for (float value : { -3.0f, 7.25f })
                trim->setValueNotifyingHost (trim->convertTo0to1 (value));
        });
    automation.join();

    // Only the final value is awaited; whether the box ever showed -3 along the way is not
    // checked.
    EXPECT_TRUE (EditorHarness::pumpUntil ([&] { return h.box (input).getText() == "7.25 dB"; })) << h.box (input).getText();
    // The output box, which was never touched, must keep showing its untouched default.
    EXPECT_EQ (h.box (output).getText(), "0.00 dB");
    // A single "value" entry for the input parameter means the box's own update sent nothing back
    // to the host.
    EXPECT_EQ (log.describe(), std::to_string (corvane::inputIndex) + " value") << "only the automation's own changes, no gesture, no echo";
    // Two value notifications, one for each setValueNotifyingHost call made by the thread.
    EXPECT_EQ (log.count (GestureLog::Kind::value), 2);
}

// A change while the user types waits for the edit to end: Return commits what
// was typed, Escape shows the value the parameter has now.
TEST (EditorTrimBoxes, ChangesWhileTypingLeaveTheTypingAlone)
{
    // The key that ends the edit, the value the parameter must hold afterwards, and the text the
    // box must show.
    struct Case
    {
        juce::KeyPress key;
        float expected;
        const char* shown;
    };
    for (const auto& c : { Case{ juce::KeyPress (juce::KeyPress::returnKey), 3.0f, "3.00 dB" },
                           Case{ juce::KeyPress (juce::KeyPress::escapeKey), 6.0f, "6.00 dB" } })
    {
        EditorHarness h;
        auto& box = h.box (output);
        // The editor has no window here, so the text editor is opened directly and never takes the
        // real keyboard focus.
        box.showEditor();
        auto* typing = box.getCurrentTextEditor();
        ASSERT_NE (typing, nullptr);
        typing->setText ("3", false);

        // Two changes arrive while "3" is being typed: one on the message thread and one from
        // another thread. Both must leave the typing alone.
        h.setValue (outputID, 5.0f);
        std::thread ([&h] { h.setValue (outputID, 6.0f); }).join();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50); // long enough for any update to arrive

        // Comparing pointers also catches an update that closed the edit and opened a new one.
        ASSERT_EQ (box.getCurrentTextEditor(), typing) << "the edit was closed";
        EXPECT_EQ (typing->getText(), "3");

        typing->keyPressed (c.key);
        // The end of the edit arrives through posted messages, as it does in EditorHarness::type.
        EXPECT_TRUE (EditorHarness::pumpUntil ([&] { return box.getCurrentTextEditor() == nullptr; }));
        EXPECT_FLOAT_EQ (h.value (outputID), c.expected) << c.key.getTextDescription();
        EXPECT_EQ (box.getText(), c.shown) << c.key.getTextDescription();
    }
}

// Hosts restore a state on the message thread or on one of their own.
TEST (EditorTrimBoxes, ShowAStateRestoredWhileTheWindowIsOpen)
{
    for (const bool otherThread : { false, true })
    {
        EditorHarness h;
        // The state is saved with 4 and -6.5, then both values are moved, so the restore has to
        // change both boxes visibly.
        h.setValue (inputID, 4.0f);
        h.setValue (outputID, -6.5f);
        juce::MemoryBlock saved;
        h.processor.getStateInformation (saved);
        h.setValue (inputID, -20.0f);
        h.setValue (outputID, 12.0f);
        // No pumping is done first: a value set on the message thread must reach the box at once.
        ASSERT_EQ (h.box (input).getText(), "-20.00 dB");
        GestureLog log (h.processor);

        // Captures by reference, so the same call serves both the joined thread and the direct
        // call.
        const auto restore = [&] { h.processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize())); };
        if (otherThread)
            std::thread (restore).join();
        else
            restore();

        EXPECT_TRUE (
            EditorHarness::pumpUntil ([&] { return h.box (input).getText() == "4.00 dB" && h.box (output).getText() == "-6.50 dB"; }))
            << (otherThread ? "restored on another thread: " : "") << h.box (input).getText() << ", " << h.box (output).getText();
        // A restore may notify the host of values, but it must never begin or end a gesture.
        EXPECT_EQ (log.count (GestureLog::Kind::begin) + log.count (GestureLog::Kind::end), 0) << log.describe();
    }
}
} // namespace
