/*
 * Checks the editor built by EditorHarness: its fixed size and five controls, their default texts
 * and exact bounds. It also covers how text typed into the two trim boxes is read, limited and
 * shown again. For the knobs it checks that they follow their parameters, reset on a double click
 * and turn only with vertical drags. Each test or case builds a fresh harness, so no state carries
 * over between them.
 */
#include "EditorHarness.h"

TEST (EditorControls, WindowIsAFixed800By400)
{
    EditorHarness h;
    EXPECT_EQ (h.editor->getWidth(), 800);
    EXPECT_EQ (h.editor->getHeight(), 400);
    EXPECT_FALSE (h.editor->isResizable());
    EXPECT_EQ (h.editor->getNumChildComponents(), 5) << "only the five controls, no resize corner";
}

TEST (EditorControls, DefaultsShowInTheKnobsAndBoxes)
{
    EditorHarness h;
    // The percent knobs show two decimals; release shows whole milliseconds.
    EXPECT_EQ (EditorHarness::knobText (h.knob (punch)), "0.00 %");
    EXPECT_EQ (EditorHarness::knobText (h.knob (speed)), "0.00 %");
    EXPECT_EQ (EditorHarness::knobText (h.knob (release)), "5 ms");
    EXPECT_EQ (h.box (input).getText(), "0.00 dB");
    EXPECT_EQ (h.box (output).getText(), "0.00 dB");
}

TEST (EditorControls, ControlsSitWhereTheSkinExpectsThem)
{
    EditorHarness h;
    // These are exact pixel bounds inside the 800 by 400 window.
    EXPECT_EQ (h.knob (punch).getBounds(), juce::Rectangle<int> (460, 146, 170, 170));
    EXPECT_EQ (h.knob (speed).getBounds(), juce::Rectangle<int> (373, 241, 80, 80));
    EXPECT_EQ (h.knob (release).getBounds(), juce::Rectangle<int> (637, 241, 80, 80));
    EXPECT_EQ (h.box (input).getBounds(), juce::Rectangle<int> (716, 166, 65, 20));
    EXPECT_EQ (h.box (output).getBounds(), juce::Rectangle<int> (716, 195, 65, 20));
    for (int i : { input, output })
    {
        // A single click opens the box for editing; a double click does not.
        EXPECT_TRUE (h.box (i).isEditableOnSingleClick());
        EXPECT_FALSE (h.box (i).isEditableOnDoubleClick());
    }
    for (int i : { punch, speed, release })
    {
        EXPECT_EQ (h.knob (i).getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        EXPECT_EQ (h.knob (i).getTextBoxPosition(), juce::Slider::TextBoxAbove);
    }
}

// Typing into a value box sets the trim to the text's leading number, limited
// and snapped by the parameter, and the box then shows the value it took.
struct Typing
{
    // The text typed into the box.
    const char* typed;
    // The parameter value, in dB, that the text should set.
    float expected;
    // The box text expected afterwards.
    const char* shown;
};

// Prints the typed text, so a failing case is named by it.
std::ostream& operator<< (std::ostream& out, const Typing& c) { return out << '"' << c.typed << '"'; }

class EditorTyping : public ::testing::TestWithParam<Typing>
{
};

TEST_P (EditorTyping, BoxSetsTheTrimAndShowsWhatItTook)
{
    const auto& c = GetParam();
    // Each case runs for both boxes and both ways of ending the edit, Return and loss of focus,
    // each on a fresh harness.
    for (int which : { input, output })
        for (auto end : { EditorHarness::EditEnd::returnKey, EditorHarness::EditEnd::focusLost })
        {
            EditorHarness h;
            const auto& id = which == input ? inputID : outputID;
            const auto& otherID = which == input ? outputID : inputID;

            EditorHarness::type (h.box (which), c.typed, end);

            EXPECT_FLOAT_EQ (h.value (id), c.expected) << id;
            EXPECT_EQ (h.box (which).getText(), c.shown) << id;
            EXPECT_FLOAT_EQ (h.value (otherID), 0.0f) << "the other trim moved";
            // The box indices are 0 and 1, so 1 - which is the other box, which must keep its
            // default.
            EXPECT_EQ (h.box (1 - which).getText(), "0.00 dB");
        }
}

// 30 and -30 are limited to the ±24 range, and -7.456 snaps to -7.46. A trailing unit or a leading
// space is ignored, and text with no number, including nan, gives 0.
INSTANTIATE_TEST_SUITE_P (Texts, EditorTyping,
                          ::testing::Values (Typing{ "30", 24.0f, "24.00 dB" }, Typing{ "3 dB", 3.0f, "3.00 dB" },
                                             Typing{ "loud", 0.0f, "0.00 dB" }, Typing{ "-30", -24.0f, "-24.00 dB" },
                                             Typing{ "-7.456", -7.46f, "-7.46 dB" }, Typing{ " 12.5", 12.5f, "12.50 dB" },
                                             Typing{ "nan", 0.0f, "0.00 dB" }));

TEST (EditorControls, TextWithoutANumberResetsAMovedTrimToZero)
{
    EditorHarness h;
    h.setValue (outputID, 6.0f);
    EditorHarness::type (h.box (output), "off", EditorHarness::EditEnd::returnKey);
    // Text with no number sets the trim to 0 rather than keeping 6.
    EXPECT_FLOAT_EQ (h.value (outputID), 0.0f);
    EXPECT_EQ (h.box (output).getText(), "0.00 dB");
}

TEST (EditorControls, TypingTheCurrentValueRewritesTheBoxInTwoDecimals)
{
    EditorHarness h;
    EditorHarness::type (h.box (input), "0", EditorHarness::EditEnd::returnKey);
    EXPECT_FLOAT_EQ (h.value (inputID), 0.0f);
    // Even when the value does not change, the typed 0 is replaced by the formatted text.
    EXPECT_EQ (h.box (input).getText(), "0.00 dB");
}

TEST (EditorControls, EscapeLeavesBoxAndParameterUnchanged)
{
    EditorHarness h;
    EditorHarness::type (h.box (input), "12", EditorHarness::EditEnd::returnKey);
    ASSERT_EQ (h.box (input).getText(), "12.00 dB");

    // Escape drops the edit: the value stays 12 and the typed -18 is gone from the box.
    EditorHarness::type (h.box (input), "-18", EditorHarness::EditEnd::escapeKey);
    EXPECT_FLOAT_EQ (h.value (inputID), 12.0f);
    EXPECT_EQ (h.box (input).getText(), "12.00 dB");
}

TEST (EditorControls, BoxesFollowTheParameters)
{
    EditorHarness h;
    h.setValue (outputID, -6.5f);
    h.setValue (inputID, 4.0f);
    EXPECT_EQ (h.box (output).getText(), "-6.50 dB");
    EXPECT_EQ (h.box (input).getText(), "4.00 dB");

    // Destroying and recreating the editor shows that a new editor reads the current values, not
    // the defaults.
    h.editor.reset();
    h.editor.reset (h.processor.createEditor());
    EXPECT_EQ (h.box (output).getText(), "-6.50 dB");
    EXPECT_EQ (h.box (input).getText(), "4.00 dB");
}

TEST (EditorControls, KnobsFollowTheParameters)
{
    EditorHarness h;
    h.setValue (punchID, 42.5f);
    h.setValue (releaseID, 120.0f);
    EXPECT_EQ (EditorHarness::knobText (h.knob (punch)), "42.50 %");
    EXPECT_EQ (EditorHarness::knobText (h.knob (release)), "120 ms");
}

TEST (EditorControls, DoubleClickReturnsReleaseToFiveMs)
{
    EditorHarness h;
    h.setValue (releaseID, 180.0f);
    ASSERT_EQ (EditorHarness::knobText (h.knob (release)), "180 ms");

    // A double click resets release to 5 ms, its default.
    EditorHarness::doubleClick (h.knob (release), { 40.0f, 50.0f });
    EXPECT_FLOAT_EQ (h.value (releaseID), 5.0f);
    EXPECT_EQ (EditorHarness::knobText (h.knob (release)), "5 ms");
}

TEST (EditorControls, KnobsTurnWithVerticalDragsOnly)
{
    for (int i : { punch, speed, release })
    {
        EditorHarness h;
        auto& slider = h.knob (i);
        const auto id = i == punch ? punchID : i == speed ? speedID : releaseID;
        // Half the normalised range, so a drag could move the knob either way.
        h.processor.valueTreeState.getParameter (id)->setValueNotifyingHost (0.5f);
        const float before = h.value (id);
        const auto centre = slider.getLocalBounds().toFloat().getCentre();

        for (float sideways : { 120.0f, -120.0f })
        {
            // Sideways drags of 120 pixels, in either direction, must leave the value alone.
            EditorHarness::drag (slider, centre, centre + juce::Point<float> (sideways, 0.0f));
            EXPECT_FLOAT_EQ (h.value (id), before) << id << ": a drag of " << sideways << " sideways moved it";
        }

        // The same distance upwards does turn it, so the drags above reached the knob.
        EditorHarness::drag (slider, centre, centre - juce::Point<float> (0.0f, 120.0f));
        // An upward drag increases the value.
        EXPECT_GT (h.value (id), before) << id;
    }
}
