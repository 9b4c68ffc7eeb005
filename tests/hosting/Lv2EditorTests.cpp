// The LV2 editor embedded in the framework's host window on the test display,
// handled as a user would (xdotool's pointer) and read back from the screen
// (ImageMagick's import): a drag on the Punch knob reaches the host as port
// writes inside one touch gesture, and values the host sets move the knob.
#include "EditorLayout.h"
#include "EditorWindow.h"
#include "HostedPlugin.h"
#include "Parameters.h"
#include "support/XErrors.h"

#include <gtest/gtest.h>

using namespace hosting;

namespace
{

void pointer (juce::AudioProcessor& plugin, const juce::StringArray& actions)
{
    juce::StringArray command ("xdotool");
    command.addArray (actions);
    ASSERT_TRUE (runTool (command)) << actions.joinIntoString (" ");
    play (plugin, 150);
}

struct GestureCount : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begun : ended); }
    int changes = 0, begun = 0, ended = 0;
};
} // namespace

// The built LV2 loaded in the framework's host and prepared for stereo at 44.1 kHz.
class HostedLv2Editor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (artefactFor (Format::lv2) == juce::File())
            GTEST_SKIP() << "LV2 is not built in this configuration";

        testsupport::installTolerantXErrorHandler();
        juce::String error;
        plugin = host.load (Format::lv2, 44100.0, 512, error);
        ASSERT_NE (plugin, nullptr) << error;
        ASSERT_TRUE (prepare (*plugin, juce::AudioChannelSet::stereo(), 44100.0, 512));
    }

    PluginHost host;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_F (HostedLv2Editor, ADragReachesTheHostAndHostValuesMoveTheKnob)
{
    auto* punch = parameterNamed (*plugin, punchName);
    ASSERT_NE (punch, nullptr);
    GestureCount gestures;
    punch->addListener (&gestures);

    const EditorWindow window (*plugin);
    auto* editor = window.get();
    ASSERT_NE (editor, nullptr);
    play (*plugin, 500);

    const auto& disc = corvane::layout::punchKnob.disc;
    const auto centre = editor->localPointToGlobal (juce::Point<int> (juce::roundToInt (disc.centreX), juce::roundToInt (disc.centreY)));
    const auto knob = editor->localAreaToGlobal (
        juce::Rectangle<int> (corvane::layout::punchKnob.bounds.x, corvane::layout::punchKnob.bounds.y,
                              corvane::layout::punchKnob.bounds.width, corvane::layout::punchKnob.bounds.height));
    const auto x = juce::String (centre.x), y = juce::String (centre.y);

    pointer (*plugin, { "mousemove", x, y });
    pointer (*plugin, { "mousedown", "1" });
    for (int step = 1; step <= 4; ++step)
        pointer (*plugin, { "mousemove", x, juce::String (centre.y - 20 * step) });
    pointer (*plugin, { "mouseup", "1" });
    play (*plugin, 300);

    // The drag raised Punch in the host, inside one gesture.
    const auto dragged = punch->getValue();
    EXPECT_GT (dragged, 0.0f);
    EXPECT_GT (gestures.changes, 1);
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);

    // The host's values redraw the knob: another value, then the dragged one again.
    const auto atDragged = screenPixels (knob);
    punch->setValueNotifyingHost (0.0f);
    play (*plugin, 400);
    const auto atZero = screenPixels (knob);
    punch->setValueNotifyingHost (dragged);
    play (*plugin, 400);
    const auto atDraggedAgain = screenPixels (knob);

    EXPECT_GT (atDragged.getSize(), 0u);
    EXPECT_NE (atZero, atDragged) << "the knob did not follow the host's value";
    EXPECT_EQ (atDraggedAgain, atDragged) << "the knob does not show the host's value as it did";

    punch->removeListener (&gestures);
}

// A session saved by the framework's LV2 client holds the settings in its state
// block only, so after the restore the host's ports stay at their defaults while
// the plug-in plays the session. Opening the editor shows the session's values
// and hands them to the host, which then shows them too.
TEST_F (HostedLv2Editor, OpeningItAfterAnOldSessionShowsTheHostTheSessionsValues)
{

    const auto session = juce::File (CORVANE_HOSTING_FIXTURES).getChildFile ("framework-client-session.ttl").loadFileAsString();
    ASSERT_TRUE (session.isNotEmpty());
    plugin->setStateInformation (session.toRawUTF8(), static_cast<int> (session.getNumBytesAsUTF8()));
    play (*plugin, 200);

    // What the session holds, as the in-process processor takes it.
    const std::unique_ptr<juce::AudioProcessor> reference (createPluginFilter());
    const std::pair<const char*, float> saved[] = {
        { punchName, 62.5f }, { speedName, 33.0f }, { releaseName, 120.0f }, { inputName, 3.5f }, { outputName, -9.25f },
    };
    for (const auto& [name, value] : saved)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameterNamed (*reference, name));
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    EXPECT_EQ (parameterNamed (*plugin, punchName)->getValue(), 0.0f) << "the host should not know the session's values yet";

    const EditorWindow window (*plugin);
    ASSERT_NE (window.get(), nullptr);
    play (*plugin, 600);

    for (const auto& [name, value] : saved)
        EXPECT_FLOAT_EQ (parameterNamed (*plugin, name)->getValue(), parameterNamed (*reference, name)->getValue()) << name;
}

// A port the host holds between the parameter's steps (automation, a host's slider
// at 33.4 ms on the whole-millisecond Release) is no disagreement with what the
// plug-in plays: the open editor follows it and writes nothing back.
TEST_F (HostedLv2Editor, APortBetweenStepsIsNotWrittenBack)
{
    auto* release = parameterNamed (*plugin, releaseName);
    ASSERT_NE (release, nullptr);

    const EditorWindow window (*plugin);
    ASSERT_NE (window.get(), nullptr);
    play (*plugin, 500);

    const auto& info = corvane::parameterInfo (corvane::releaseIndex);
    const float betweenSteps = (33.4f - info.minimum) / (info.maximum - info.minimum);
    release->setValueNotifyingHost (betweenSteps);

    GestureCount writes;
    release->addListener (&writes);
    play (*plugin, 600);
    release->removeListener (&writes);

    EXPECT_EQ (writes.changes, 0) << "the editor wrote the port back";
    EXPECT_EQ (release->getValue(), betweenSteps);
}
