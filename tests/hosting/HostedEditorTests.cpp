// The built VST3's editor, opened in a host window and worked with real pointer
// and keyboard input: the host must see each edit inside one begin/end gesture.
// The framework's VST3 host turns the plug-in's beginEdit, performEdit and endEdit
// into gesture and value callbacks on the hosted parameters, which the log records.
#include "EditorLayout.h"
#include "HostedPlugin.h"
#include "Parameters.h"
#include "XInput.h"
#include "support/GestureLog.h"
#include "support/XErrors.h"

#include <gtest/gtest.h>

using namespace hosting;

namespace
{
// Integer halving rounds down: a box at x 10 with width 25 gives a centre x of 22.
juce::Point<int> centreOf (corvane::layout::Box box) { return { box.x + box.width / 2, box.y + box.height / 2 }; }
// A disc's centre is held as floats, so it is rounded to the nearest pixel.
juce::Point<int> centreOf (corvane::layout::Disc disc) { return { juce::roundToInt (disc.centreX), juce::roundToInt (disc.centreY) }; }
// The value box a knob shows above itself.
juce::Point<int> textBoxOf (corvane::layout::Knob knob) { return { knob.bounds.x + knob.bounds.width / 2, knob.bounds.y + 10 }; }

// Maps a plain value onto 0..1 linearly over the parameter's range: the minimum gives 0, the
// maximum 1, and a value halfway between them 0.5.
float normalised (corvane::ParameterIndex index, float value)
{
    const auto& info = corvane::parameterInfo (index);
    return (value - info.minimum) / (info.maximum - info.minimum);
}

TEST (HostedEditor, EachEditFromTheWindowReachesTheHostInsideOneGesture)
{
    // A default File from artefactFor means no VST3 was built, so the test is skipped rather than
    // failed.
    if (artefactFor (Format::vst3) == juce::File())
        GTEST_SKIP() << "VST3 is not built in this configuration";

    testsupport::installTolerantXErrorHandler();
    XInput user ([] { runMessageLoop (15); });
    ASSERT_TRUE (user.isAvailable()) << "needs a display with the XTEST extension";

    PluginHost host;
    juce::String error;
    auto plugin = host.load (Format::vst3, 44100.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;
    ASSERT_TRUE (prepare (*plugin, juce::AudioChannelSet::stereo(), 44100.0, 512));

    // The editor is owned here, not by the window, so its lifetime is ended by the teardown at the
    // bottom of the test.
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    juce::DocumentWindow window ("Corvane host", juce::Colours::grey, 0);
    // Non-owned content with resizing on: the window takes the editor's size but never deletes it.
    window.setContentNonOwned (editor.get(), true);
    window.setTopLeftPosition (40, 40);
    window.setVisible (true);
    // Gives the window system time to map the window before isShowing is checked and before any
    // pointer event is aimed at it.
    runMessageLoop (500);
    ASSERT_TRUE (window.isShowing());

    // Screen positions of the plug-in's controls: its window lies over the host's editor.
    const auto origin = editor->getScreenPosition();
    // Turns editor-relative layout positions into the screen coordinates that XInput works in.
    const auto at = [origin] (juce::Point<int> p) { return origin + p; };
    using namespace corvane::layout;
    using Key = XInput::Key;

    // One user action on the editor: the parameter it must change, how many gestures the log must
    // show for it, and the value it must leave behind.
    struct Edit
    {
        const char* name;
        corvane::ParameterIndex parameter;
        std::function<void()> perform;
        int gestures;
        float expected; // normalised; below 0: any change
        // When set, no box-typing step follows this edit, so the focus it leaves reaches the next
        // edit unchanged.
        bool nextEditNeedsItsFocus = false;
    };
    std::vector<Edit> edits = {
        { "knob drag", corvane::punchIndex,
          [&]
          {
              const auto from = at (centreOf (punchKnob.disc));
              user.drag (from.x, from.y, from.x, from.y - 60, 6);
          },
          1, -1.0f },
        { "another knob drag", corvane::releaseIndex,
          [&]
          {
              const auto from = at (centreOf (releaseKnob.disc));
              user.drag (from.x, from.y, from.x, from.y - 40, 4);
          },
          1, -1.0f },
        { "double-click to the default", corvane::releaseIndex,
          [&]
          {
              const auto p = at (centreOf (releaseKnob.disc));
              user.doubleClick (p.x, p.y);
          },
          1, 0.0f },
        { "value typed into a knob", corvane::speedIndex,
          [&]
          {
              const auto p = at (textBoxOf (speedKnob));
              user.click (p.x, p.y);
              user.type ("42");
              user.press (Key::returnKey);
          },
          1, normalised (corvane::speedIndex, 42.0f) },
        { "value typed into IN", corvane::inputIndex,
          [&]
          {
              const auto p = at (centreOf (inputBox));
              user.click (p.x, p.y);
              user.type ("6");
              user.press (Key::returnKey);
          },
          1, normalised (corvane::inputIndex, 6.0f) },
        { "value typed into OUT, left with Shift+Tab", corvane::outputIndex,
          [&]
          {
              const auto p = at (centreOf (outputBox));
              user.click (p.x, p.y);
              user.type ("-12");
              user.press (Key::tabKey, true);
          },
          1, normalised (corvane::outputIndex, -12.0f), true },
        // Focus is now in IN, which Shift+Tab opened; leaving it unchanged sends nothing.
        { "arrow keys on the knob before IN", corvane::releaseIndex,
          [&]
          {
              // Shift+Tab from IN moves the focus back to the knob before it; each Up press is
              // then an edit of its own, hence two gestures.
              user.press (Key::tabKey, true);
              user.press (Key::upKey);
              user.press (Key::upKey);
          },
          2, normalised (corvane::releaseIndex, 7.0f) },
    };

    // Typing into a box after each kind of edit: each box after each knob's drag,
    // and a box after every edit above (the focus moves in the window, and a window
    // manager may move the window's input focus as well).
    const auto typeInto = [&] (bool intoInput, const char* text)
    {
        const auto box = intoInput ? inputBox : outputBox;
        const auto parameter = intoInput ? corvane::inputIndex : corvane::outputIndex;
        // The action outlives this call, so box and text are captured by copy; text stays a
        // pointer into values, which lives for the whole test. The expected value comes from that
        // same text: "-7.25" parses to -7.25 and is normalised over the box's parameter.
        return Edit{ intoInput ? "then a value typed into IN" : "then a value typed into OUT", parameter,
                     [&user, at, box, text]
                     {
                         const auto p = at (centreOf (box));
                         user.click (p.x, p.y);
                         user.type (text);
                         user.press (Key::returnKey);
                     },
                     1, normalised (parameter, juce::String (text).getFloatValue()) };
    };
    // A positive distance drags up and a negative one drags down; only a change is checked, not
    // where the drag ends.
    const auto dragKnob = [&] (const char* name, Knob knob, corvane::ParameterIndex parameter, int distance)
    {
        return Edit{ name, parameter,
                     [&user, at, knob, distance]
                     {
                         const auto from = at (centreOf (knob.disc));
                         user.drag (from.x, from.y, from.x, from.y - distance, 4);
                     },
                     1, -1.0f };
    };

    // 25 edits in all: the 7 listed above, a box after 6 of them, and 12 from the knob loop.
    std::vector<Edit> sequence;
    const char* values[] = { "-3", "4.5", "-7.25", "2", "-1.5", "9", "-11", "3.75", "-5" };
    // Counts typed values across both loops, so values is read in turn: indices 0 to 8 use all
    // nine entries, and 9 to 11 wrap round to "-3", "4.5" and "-7.25".
    size_t next = 0;

    for (const auto& edit : edits)
    {
        sequence.push_back (edit);

        if (edit.nextEditNeedsItsFocus)
            continue;

        // Even counts type into IN and odd ones into OUT: 0 puts "-3" into IN and 1 puts "4.5"
        // into OUT. No step follows the Shift+Tab edit, so the arrow-key edit is followed by count
        // 5, "9" into OUT.
        sequence.push_back (typeInto (next % 2 == 0, values[next % std::size (values)]));
        ++next;
    }

    const struct
    {
        const char* name;
        Knob knob;
        corvane::ParameterIndex parameter;
    } knobs[] = { { "Punch", punchKnob, corvane::punchIndex },
                  { "Speed", speedKnob, corvane::speedIndex },
                  { "Release", releaseKnob, corvane::releaseIndex } };

    for (const auto& knob : knobs)
    {
        // Each knob is dragged twice, up 30 before typing into IN and down 30 before typing into
        // OUT, so every knob's drag comes before each box.
        for (const bool intoInput : { true, false })
        {
            sequence.push_back (dragKnob (knob.name, knob.knob, knob.parameter, intoInput ? 30 : -30));
            sequence.push_back (typeInto (intoInput, values[next % std::size (values)]));
            ++next;
        }
    }

    // Set up once on the hosted instance and cleared before each edit, so each check sees only
    // that edit's callbacks.
    GestureLog log (*plugin);

    for (const auto& edit : sequence)
    {
        // The range-for yields references into sequence, so the pointer difference is the edit's
        // index, which failure messages show.
        SCOPED_TRACE (juce::String (static_cast<int> (&edit - sequence.data())) + ": " + edit.name);
        // Looked up by name on the hosted instance, whose indices are the host's; this is why the
        // log check uses getParameterIndex rather than the enumerator.
        auto* parameter = parameterNamed (*plugin, corvane::parameterInfo (edit.parameter).name);
        ASSERT_NE (parameter, nullptr);
        // Kept for edits with a negative expected value, which pass on any change.
        const float before = parameter->getValue();
        log.clear();

        edit.perform();
        // Lets the editor's edits and the host's callbacks arrive before the log and the value are
        // read.
        runMessageLoop (100);

        EXPECT_TRUE (log.showsEdits (parameter->getParameterIndex(), edit.gestures));
        if (edit.expected < 0.0f)
            EXPECT_NE (parameter->getValue(), before);
        else
            EXPECT_NEAR (parameter->getValue(), edit.expected, 1e-6f);
    }

    // The window must let go of the editor before the editor is deleted; the window itself is
    // destroyed later, at the end of the scope.
    window.clearContentComponent();
    editor = nullptr;
    // Drains whatever the teardown posted before the plug-in and the host are destroyed.
    runMessageLoop (50);
}
} // namespace
