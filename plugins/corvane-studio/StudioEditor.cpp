#include "StudioEditor.h"

#include "StudioIdentity.h"

namespace studio = corvane::studio;
namespace ui = corvane::studio::ui;

namespace
{
// The controls' groups, left to right, each with its parameters in the table's
// order (which is also Tab's).
struct Group
{
    const char* title;
    std::initializer_list<studio::ParameterIndex> parameters;
};

const std::array<Group, 4>& groups()
{
    static const std::array<Group, 4> all{ {
        { "Shape", { studio::attackIndex, studio::sustainIndex } },
        { "Detector",
          { studio::attackTimeIndex, studio::releaseTimeIndex, studio::highPassIndex, studio::lowPassIndex, studio::listenIndex } },
        { "Stereo", { studio::stereoModeIndex } },
        { "Output", { studio::mixIndex, studio::trimIndex, studio::ceilingModeIndex, studio::ceilingIndex } },
    } };
    return all;
}

// A parameter whose every value has a name is a switch; the others are knobs.
bool isSwitch (studio::ParameterIndex index)
{
    const auto& info = studio::parameterInfo (index);
    const auto steps = static_cast<std::size_t> (juce::roundToInt ((info.maximum - info.minimum) / info.interval)) + 1;
    return studio::valueLabels (index).count == steps;
}

std::unique_ptr<juce::Component> makeControl (StudioAudioProcessor& p, studio::ParameterIndex index)
{
    if (isSwitch (index))
        return std::make_unique<ui::Switch> (p.parameter (index), index);
    return std::make_unique<ui::Knob> (p.parameter (index), index);
}
} // namespace

StudioAudioProcessorEditor::StudioAudioProcessorEditor (StudioAudioProcessor& p) : AudioProcessorEditor (&p), feed (p.getMeterFeed())
{
    setLookAndFeel (&look);

    for (std::size_t i = 0; i < controls.size(); ++i)
    {
        const auto index = static_cast<studio::ParameterIndex> (i);
        controls[i] = makeControl (p, index);
        // Tab and screen readers go through the controls in the parameters' order,
        // not in the order of their places in the window.
        controls[i]->setExplicitFocusOrder (static_cast<int> (i) + 1);
        addAndMakeVisible (*controls[i]);
    }

    // Pictures of the sound with no value to set: screen readers skip them.
    view.setAccessible (false);
    meters.setAccessible (false);
    addAndMakeVisible (view);
    addAndMakeVisible (meters);

    setFocusContainerType (FocusContainerType::focusContainer);
    setResizable (true, false);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    setSize (defaultWidth, defaultHeight);

    // What the processor measured while no view was open is old news.
    feed.attachReader();
    feed.discardAll();
    lastPull = juce::Time::getMillisecondCounterHiRes();
    startTimerHz (30);
}

StudioAudioProcessorEditor::~StudioAudioProcessorEditor()
{
    stopTimer();
    feed.detachReader();
    setLookAndFeel (nullptr);
}

void StudioAudioProcessorEditor::pullMeters()
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    // A late frame (a busy message thread) lets the meters fall no further than a
    // quarter of a second's worth.
    const double seconds = juce::jlimit (0.0, 0.25, (now - lastPull) / 1000.0);
    lastPull = now;

    float inputPeak = 0.0f, outputPeak = 0.0f;
    bool any = false;

    for (int n; (n = feed.pull (incoming.data(), static_cast<int> (incoming.size()))) > 0;)
        for (int i = 0; i < n; ++i)
        {
            const auto& slice = incoming[static_cast<std::size_t> (i)];
            view.add (slice);
            inputPeak = juce::jmax (inputPeak, slice.inputPeak);
            outputPeak = juce::jmax (outputPeak, slice.outputPeak);
            any = true;
        }

    if (any)
        view.repaint();
    if (meters.update (inputPeak, outputPeak, seconds))
        meters.repaint();
}

void StudioAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (ui::palette::background);

    const float titleHeight = titleArea.getHeight();
    g.setColour (ui::palette::text);
    g.setFont (ui::font (titleHeight * 0.8f, true));
    g.drawText (studio::identity::productName, titleArea, juce::Justification::centredLeft, false);

    for (const auto& group : groupAreas)
    {
        g.setColour (ui::palette::panel);
        g.fillRoundedRectangle (group.area, titleHeight * 0.25f);
    }

    for (const auto& title : groupTitles)
    {
        g.setColour (ui::palette::dimText);
        g.setFont (ui::font (juce::jmin (title.area.getHeight() * 0.6f, title.area.getWidth() * 0.22f), true));
        g.drawFittedText (juce::String (title.text).toUpperCase(), title.area.toNearestInt(), juce::Justification::centredLeft, 1, 0.8f);
    }

    g.setColour (ui::palette::text);
    for (const auto& caption : captions)
    {
        g.setFont (ui::font (juce::jmin (caption.area.getHeight() * 0.45f, caption.area.getWidth() * 0.2f)));
        g.drawFittedText (caption.text, caption.area.toNearestInt(), juce::Justification::centredBottom, 2, 0.8f);
    }
}

// Everything in proportion to the window: a title strip, the view and meters in
// the upper part, the groups in the lower, each column of a group as wide as any
// other's.
void StudioAudioProcessorEditor::resized()
{
    const auto bounds = getLocalBounds().toFloat();
    const float w = bounds.getWidth(), h = bounds.getHeight();
    const float margin = 10.0f * juce::jmin (w / defaultWidth, h / defaultHeight);
    auto area = bounds.reduced (margin);

    titleArea = area.removeFromTop (h * 0.06f);
    area.removeFromTop (margin * 0.5f);

    auto upper = area.removeFromTop (h * 0.40f);
    meters.setBounds (upper.removeFromRight (w * 0.09f).toNearestInt());
    upper.removeFromRight (margin);
    view.setBounds (upper.toNearestInt());
    area.removeFromTop (margin);

    // A group of one control is a column and a half wide, room for its title.
    const auto columnsOf = [] (const Group& group) { return juce::jmax (1.5f, static_cast<float> (group.parameters.size())); };
    float columns = 0.0f;
    for (const auto& group : groups())
        columns += columnsOf (group);
    const float columnWidth = (area.getWidth() - margin * static_cast<float> (groups().size() - 1)) / columns;
    const float titleHeight = area.getHeight() * 0.14f, captionHeight = area.getHeight() * 0.14f;

    // Names in one row and knobs in the next, the pair a little above the panels' middle.
    const float inner = area.getHeight() - titleHeight;
    const float knobHeight = juce::jmin (inner - captionHeight, columnWidth * 1.3f);
    const float top = area.getY() + titleHeight + 0.3f * (inner - captionHeight - knobHeight);
    const float dialCentre =
        top + captionHeight +
        0.5f * (knobHeight -
                static_cast<float> (ui::Look::valueTextArea (juce::Rectangle<float> (columnWidth, knobHeight).toNearestInt()).getHeight()));

    for (std::size_t g = 0; g < groups().size(); ++g)
    {
        const auto& group = groups()[g];
        auto panel = area.removeFromLeft (columnWidth * columnsOf (group));
        area.removeFromLeft (margin);
        groupAreas[g] = { panel, group.title };
        groupTitles[g] = { panel.removeFromTop (titleHeight).reduced (columnWidth * 0.1f, 0.0f), group.title };
        panel.reduce (0.5f * (panel.getWidth() - columnWidth * static_cast<float> (group.parameters.size())), 0.0f);

        for (const auto index : group.parameters)
        {
            const auto column = panel.removeFromLeft (columnWidth).reduced (columnWidth * 0.05f, 0.0f);
            captions[index] = { column.withY (top).withHeight (captionHeight), studio::parameterInfo (index).name };
            auto& c = *controls[index];

            if (auto* s = dynamic_cast<ui::Switch*> (&c))
            {
                // Centred on the knobs' dials, below its name.
                const float height = juce::jmin (knobHeight, h * 0.07f * static_cast<float> (s->numPositions()));
                const float y = juce::jmax (top + captionHeight, dialCentre - 0.5f * height);
                c.setBounds (column.withY (y).withHeight (height).toNearestInt());
            }
            else
            {
                c.setBounds (column.withY (top + captionHeight).withHeight (knobHeight).toNearestInt());
            }
        }
    }
}
