// Corvane Studio's controls as screen readers, keyboards and hosts meet them: each
// parameter's control in the table's order with its name, value text and help;
// every edit inside one begin/end gesture; changes made elsewhere shown without
// being reported back.
#include "StudioEditorHarness.h"
#include "support/GestureLog.h"

#include <functional>
#include <optional>
#include <thread>

namespace
{
// Every index from 0 to numParameters - 1 in table order, which is the order the focus tests
// expect the controls to take.
std::vector<studio::ParameterIndex> allParameters()
{
    std::vector<studio::ParameterIndex> all;
    for (std::size_t i = 0; i < studio::numParameters; ++i)
        all.push_back (static_cast<studio::ParameterIndex> (i));
    return all;
}

// The three parameters shown as switches. They have no knob text box, so the knob-text check below
// skips them.
bool isSwitch (studio::ParameterIndex index)
{
    return index == studio::listenIndex || index == studio::stereoModeIndex || index == studio::ceilingModeIndex;
}

// Handlers exist only for components in a window, so callers open one first.
juce::AccessibilityValueInterface& valueInterface (juce::Component& control)
{
    auto* handler = control.getAccessibilityHandler();
    EXPECT_NE (handler, nullptr);
    return *handler->getValueInterface();
}
} // namespace

TEST (StudioEditorAccessibility, EachControlTellsItsNameValueAndHelp)
{
    StudioEditorHarness h;
    h.openWindow();

    // One row per parameter: an optional plain value to set first, and the text expected
    // afterwards.
    struct Shown
    {
        studio::ParameterIndex index;
        std::optional<float> set; // none: the default
        const char* text;
    };
    const Shown table[] = {
        { studio::attackIndex, 25.5f, "25.5 %" },
        { studio::sustainIndex, std::nullopt, "0.0 %" },
        { studio::attackTimeIndex, std::nullopt, "10.0 ms" },
        { studio::releaseTimeIndex, 120.0f, "120 ms" },
        { studio::highPassIndex, std::nullopt, "Off" },
        { studio::lowPassIndex, 5000.0f, "5000 Hz" },
        { studio::listenIndex, 1.0f, "On" },
        { studio::stereoModeIndex, 2.0f, "Mid/Side" },
        { studio::mixIndex, std::nullopt, "100.0 %" },
        { studio::trimIndex, -6.5f, "-6.50 dB" },
        { studio::ceilingModeIndex, 1.0f, "Soft Clip" },
        { studio::ceilingIndex, std::nullopt, "-1.0 dBFS" },
    };
    // Fails to compile when a parameter has no row. It checks only the count, not that each index
    // appears exactly once.
    static_assert (std::size (table) == studio::numParameters);

    // All values are set before any are checked, so a set that disturbed another control would
    // show up.
    for (const auto& row : table)
        if (row.set)
            h.setValue (row.index, *row.set);

    for (const auto& row : table)
    {
        const auto& info = studio::parameterInfo (row.index);
        auto* handler = h.control (row.index).getAccessibilityHandler();
        ASSERT_NE (handler, nullptr) << info.name;
        EXPECT_EQ (handler->getTitle(), info.name);
        EXPECT_EQ (handler->getHelp(), info.help) << info.name;
        const auto role = handler->getRole();
        // Listen is the only toggle button; the other switches report themselves as sliders.
        EXPECT_EQ (role, row.index == studio::listenIndex ? juce::AccessibilityRole::toggleButton : juce::AccessibilityRole::slider)
            << info.name;

        auto* value = handler->getValueInterface();
        ASSERT_NE (value, nullptr) << info.name;
        EXPECT_FALSE (value->isReadOnly()) << info.name;
        // For example, a release time of 120 must read "120 ms" and a trim of -6.5 must read
        // "-6.50 dB".
        EXPECT_EQ (value->getCurrentValueAsString(), row.text) << info.name;
        if (!isSwitch (row.index))
        {
            EXPECT_EQ (StudioEditorHarness::knobText (h.knob (row.index)), row.text) << "the knob's own value text";
        }
    }

    // Listen was set to 1 above, so its handler must report the checked state.
    EXPECT_TRUE (h.control (studio::listenIndex).getAccessibilityHandler()->getCurrentState().isChecked());
}

TEST (StudioEditorAccessibility, FocusGoesThroughTheControlsInTheParametersOrder)
{
    StudioEditorHarness h;
    h.openWindow();
    // Built in parameter order from the same controls the tests use, so all three traversals are
    // compared with one list.
    std::vector<juce::Component*> expected;
    juce::StringArray names;
    for (const auto index : allParameters())
    {
        expected.push_back (&h.control (index));
        names.add (studio::parameterInfo (index).name);
    }

    // What a screen reader lists and steps through: the controls alone (the view
    // and the meters have nothing to set), the value texts inside their knobs.
    EXPECT_EQ (EditorHarness::accessibleTitles (*h.editor), names);

    // The order a screen reader steps in: the controls, then what it skips.
    EXPECT_EQ (EditorHarness::screenReaderOrder (*h.editor, 30, true), expected);

    // What the Tab key steps through.
    EXPECT_EQ (h.editor->createKeyboardFocusTraverser()->getAllComponents (h.editor.get()), expected);
}

namespace
{
// A gesture case. before is set through the host path before logging starts, and after is the
// plain value expected afterwards. One gesture is expected only when after differs from the value
// read before the edit.
struct Edit
{
    const char* name;
    studio::ParameterIndex parameter;
    std::optional<float> before; // set first, as the host would; none: the default
    std::function<void (StudioEditorHarness&)> perform;
    float after;
};

void PrintTo (const Edit& edit, std::ostream* out) { *out << edit.name; }

// Types into the text box inside the knob and ends with Return unless told otherwise. Its ASSERT
// leaves only this helper, not the test.
void typeInto (StudioEditorHarness& h, studio::ParameterIndex index, const char* text,
               EditorHarness::EditEnd end = EditorHarness::EditEnd::returnKey)
{
    auto* box = EditorHarness::knobTextBox (h.knob (index));
    ASSERT_NE (box, nullptr);
    EditorHarness::type (*box, text, end);
}

// Divides the switch's height into numPositions() equal bands, stacked from the top, and clicks
// the middle of one band. With a height of 90 and three positions, segment 2 is clicked at y = 75,
// halfway across.
void clickSegment (StudioEditorHarness& h, studio::ParameterIndex index, int segment)
{
    auto& control = h.switchFor (index);
    const float height = static_cast<float> (control.getHeight()) / static_cast<float> (control.numPositions());
    const juce::Point<float> at (0.5f * static_cast<float> (control.getWidth()), height * (static_cast<float> (segment) + 0.5f));
    // Press and release at the same point, with a click count of one and no movement.
    control.mouseDown (EditorHarness::mouse (control, at, at, 1));
    control.mouseUp (EditorHarness::mouse (control, at, at, 1));
}

class StudioEditorGestures : public ::testing::TestWithParam<Edit>
{
};
} // namespace

// An edit that changes the value reaches the host as one gesture; one that changes
// nothing (the end of a range, the position already set, text that is no value,
// Escape) sends nothing at all.
TEST_P (StudioEditorGestures, EachEditReachesTheHostInsideOneGesture)
{
    const auto& edit = GetParam();
    StudioEditorHarness h;
    h.openWindow(); // for the screen reader's edits
    if (edit.before)
        h.setValue (edit.parameter, *edit.before);
    // Read after the optional setup value, so the gesture expectation below compares against the
    // value the edit starts from.
    const float before = h.value (edit.parameter);
    GestureLog log (h.processor);

    edit.perform (h);

    // The tolerance absorbs rounding through the normalised range.
    EXPECT_NEAR (h.value (edit.parameter), edit.after, 1e-4f);
    EXPECT_TRUE (log.showsEdits (static_cast<int> (edit.parameter), edit.after != before ? 1 : 0));
}

// Includes clamping (30 typed into trim gives 24), text that is not a value (mix stays at 100),
// Escape, switches clicked where they already are, Space wrapping from the last position to the
// first, and each accessibility path.
INSTANTIATE_TEST_SUITE_P (
    Edits, StudioEditorGestures,
    ::testing::Values (
        Edit{ "knob dragged up", studio::attackIndex, std::nullopt,
              [] (StudioEditorHarness& h)
              {
                  auto& knob = h.knob (studio::attackIndex);
                  const auto centre = knob.getLocalBounds().toFloat().getCentre();
                  // A 2000-pixel drag goes far beyond the range, so attack must stop at its top,
                  // 100.
                  EditorHarness::drag (knob, centre, centre - juce::Point<float> (0.0f, 2000.0f));
              },
              100.0f },
        Edit{ "double-click to the default", studio::releaseTimeIndex, 1200.0f,
              [] (StudioEditorHarness& h)
              {
                  auto& knob = h.knob (studio::releaseTimeIndex);
                  // Double-clicks near the top of the knob's area and expects the release time to
                  // return from 1200 to its default of 400.
                  EditorHarness::doubleClick (knob, knob.getLocalBounds().toFloat().getCentre().withY (10.0f));
              },
              400.0f },
        Edit{ "arrow key: one step", studio::sustainIndex, std::nullopt,
              [] (StudioEditorHarness& h) { h.knob (studio::sustainIndex).keyPressed (juce::KeyPress (juce::KeyPress::upKey)); }, 0.1f },
        Edit{ "arrow key at the end of the range", studio::highPassIndex, std::nullopt,
              [] (StudioEditorHarness& h) { h.knob (studio::highPassIndex).keyPressed (juce::KeyPress (juce::KeyPress::downKey)); },
              studio::highPassOff },
        Edit{ "typed number and unit", studio::attackTimeIndex, std::nullopt,
              [] (StudioEditorHarness& h) { typeInto (h, studio::attackTimeIndex, "25 ms"); }, 25.0f },
        Edit{ "typed name", studio::highPassIndex, 120.0f, [] (StudioEditorHarness& h) { typeInto (h, studio::highPassIndex, "off"); },
              studio::highPassOff },
        Edit{ "typed name in capitals", studio::lowPassIndex, 5000.0f,
              [] (StudioEditorHarness& h) { typeInto (h, studio::lowPassIndex, "OFF"); }, studio::lowPassOff },
        Edit{ "typed beyond the range", studio::trimIndex, std::nullopt,
              [] (StudioEditorHarness& h) { typeInto (h, studio::trimIndex, "30"); }, 24.0f },
        Edit{ "typed text that is no value", studio::mixIndex, std::nullopt,
              [] (StudioEditorHarness& h) { typeInto (h, studio::mixIndex, "loud"); }, 100.0f },
        Edit{ "typing cancelled with Escape", studio::attackIndex, std::nullopt,
              [] (StudioEditorHarness& h) { typeInto (h, studio::attackIndex, "50", EditorHarness::EditEnd::escapeKey); }, 0.0f },
        Edit{ "typed, then the text left", studio::ceilingIndex, std::nullopt,
              [] (StudioEditorHarness& h) { typeInto (h, studio::ceilingIndex, "-6", EditorHarness::EditEnd::focusLost); }, -6.0f },
        Edit{ "switch clicked", studio::stereoModeIndex, std::nullopt,
              [] (StudioEditorHarness& h) { clickSegment (h, studio::stereoModeIndex, 2); }, 2.0f },
        Edit{ "switch clicked where it is", studio::ceilingModeIndex, std::nullopt,
              [] (StudioEditorHarness& h) { clickSegment (h, studio::ceilingModeIndex, 0); }, 0.0f },
        Edit{ "switch's Space", studio::listenIndex, std::nullopt,
              [] (StudioEditorHarness& h) { h.switchFor (studio::listenIndex).keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)); },
              1.0f },
        Edit{ "switch's Space at the last position", studio::stereoModeIndex, 2.0f,
              [] (StudioEditorHarness& h) { h.switchFor (studio::stereoModeIndex).keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)); },
              0.0f },
        Edit{ "switch's arrow at the first position", studio::stereoModeIndex, std::nullopt,
              [] (StudioEditorHarness& h) { h.switchFor (studio::stereoModeIndex).keyPressed (juce::KeyPress (juce::KeyPress::upKey)); },
              0.0f },
        Edit{ "screen reader sets a knob", studio::mixIndex, std::nullopt,
              [] (StudioEditorHarness& h) { valueInterface (h.control (studio::mixIndex)).setValue (50.0); }, 50.0f },
        Edit{ "screen reader names a switch's position", studio::ceilingModeIndex, std::nullopt,
              [] (StudioEditorHarness& h) { valueInterface (h.control (studio::ceilingModeIndex)).setValueAsString ("limiter"); }, 2.0f },
        Edit{ "screen reader toggles Listen", studio::listenIndex, std::nullopt,
              [] (StudioEditorHarness& h) {
                  // invoke returns true only when the handler has a toggle action and runs it; the
                  // case then expects Listen to be at 1.
                  EXPECT_TRUE (h.control (studio::listenIndex)
                                   .getAccessibilityHandler()
                                   ->getActions()
                                   .invoke (juce::AccessibilityActionType::toggle));
              },
              1.0f }));

TEST (StudioEditorFollowing, ShowsAutomationFromAnotherThreadWithoutReportingBack)
{
    StudioEditorHarness h;
    GestureLog log (h.processor);

    // One knob, one knob whose value has a name, and one switch are set from another thread. The
    // thread is joined before the message loop runs.
    std::thread automation (
        [&h]
        {
            h.setValue (studio::attackIndex, -30.0f);
            h.setValue (studio::lowPassIndex, 5000.0f);
            h.setValue (studio::stereoModeIndex, 1.0f);
        });
    automation.join();

    EXPECT_TRUE (EditorHarness::pumpUntil (
        [&]
        {
            // Checks the switch by its position, not by text: 1 for stereo mode set to 1.
            return StudioEditorHarness::knobText (h.knob (studio::attackIndex)) == "-30.0 %" &&
                   StudioEditorHarness::knobText (h.knob (studio::lowPassIndex)) == "5000 Hz" &&
                   h.switchFor (studio::stereoModeIndex).position() == 1;
        }))
        << StudioEditorHarness::knobText (h.knob (studio::attackIndex)) << ", "
        << StudioEditorHarness::knobText (h.knob (studio::lowPassIndex)) << ", " << h.switchFor (studio::stereoModeIndex).position();

    juce::MessageManager::getInstance()->runDispatchLoopUntil (50); // for any echo to arrive
    // Three value notifications, one for each setValue, means no control echoed its update back.
    EXPECT_EQ (log.count (GestureLog::Kind::value), 3) << "only the automation's own changes: " << log.describe();
    EXPECT_EQ (log.count (GestureLog::Kind::begin) + log.count (GestureLog::Kind::end), 0) << log.describe();
    // The control's display update must not nudge the stored value, for example by rounding it.
    EXPECT_FLOAT_EQ (h.value (studio::attackIndex), -30.0f);
}

// The value text keeps what is being typed while the parameter moves: Return
// commits the typing, Escape shows where the parameter is now.
TEST (StudioEditorFollowing, ChangesWhileTypingLeaveTheTypingAlone)
{
    // The key that ends the edit, the trim value expected afterwards, and the text the knob must
    // show.
    struct Case
    {
        juce::KeyPress key;
        float expected;
        const char* shown;
    };
    for (const auto& c : { Case{ juce::KeyPress (juce::KeyPress::returnKey), 3.0f, "3.00 dB" },
                           Case{ juce::KeyPress (juce::KeyPress::escapeKey), 6.0f, "6.00 dB" } })
    {
        StudioEditorHarness h;
        // The trim knob's own text box; knobTextBox finds the first Label child of the slider.
        auto& box = *EditorHarness::knobTextBox (h.knob (studio::trimIndex));
        box.showEditor();
        auto* typing = box.getCurrentTextEditor();
        ASSERT_NE (typing, nullptr);
        typing->setText ("3", false);

        // A single change from another thread while "3" is typed.
        std::thread ([&h] { h.setValue (studio::trimIndex, 6.0f); }).join();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        ASSERT_EQ (box.getCurrentTextEditor(), typing) << "the edit was closed";
        EXPECT_EQ (typing->getText(), "3");

        typing->keyPressed (c.key);
        EXPECT_TRUE (EditorHarness::pumpUntil ([&] { return box.getCurrentTextEditor() == nullptr; }));
        EXPECT_FLOAT_EQ (h.value (studio::trimIndex), c.expected) << c.key.getTextDescription();
        // After Escape, the knob shows the 6 that arrived during typing, not the typed 3.
        EXPECT_EQ (StudioEditorHarness::knobText (h.knob (studio::trimIndex)), c.shown) << c.key.getTextDescription();
    }
}
