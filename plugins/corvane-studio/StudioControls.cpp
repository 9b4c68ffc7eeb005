#include "StudioControls.h"

#include "ArrowKeySteps.h"
#include "ParameterText.h"
#include "TypingFocus.h"

#include <algorithm>

namespace corvane::studio::ui
{
juce::Font font (float height, bool bold)
{
    const auto style = bold ? juce::Font::bold : juce::Font::plain;
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (height, style));
#else
    return juce::Font (height, style);
#endif
}

Look::Look()
{
    setColour (juce::Label::textColourId, palette::text);
    setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::textWhenEditingColourId, palette::text);
    setColour (juce::Label::outlineWhenEditingColourId, palette::accent);
    setColour (juce::TextEditor::backgroundColourId, palette::background);
    setColour (juce::TextEditor::textColourId, palette::text);
    setColour (juce::TextEditor::highlightColourId, palette::accent.withAlpha (0.4f));
    setColour (juce::TextEditor::focusedOutlineColourId, palette::accent);
    setColour (juce::TextEditor::outlineColourId, palette::outline);
    setColour (juce::CaretComponent::caretColourId, palette::text);
}

void Look::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position, float startAngle, float endAngle,
                             juce::Slider& slider)
{
    const auto area = juce::Rectangle<int> (x, y, width, height).toFloat();
    const float diameter = juce::jmin (area.getWidth(), area.getHeight());
    const auto centre = area.getCentre();
    const float radius = 0.5f * diameter * 0.9f;
    const float track = juce::jmax (1.5f, diameter * 0.07f);
    const float angle = startAngle + position * (endAngle - startAngle);

    // A control whose range holds 0 inside it (a boost or a cut) lights the arc from
    // 0; the others from their lowest value.
    const auto range = slider.getRange();
    const float zero = range.getStart() < 0.0 && range.getEnd() > 0.0 ? static_cast<float> (slider.valueToProportionOfLength (0.0)) : 0.0f;
    const float zeroAngle = startAngle + zero * (endAngle - startAngle);

    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, startAngle, endAngle, true);
    g.setColour (palette::outline);
    g.strokePath (arc, juce::PathStrokeType (track, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    if (std::abs (angle - zeroAngle) > 0.001f)
    {
        juce::Path value;
        value.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, juce::jmin (zeroAngle, angle), juce::jmax (zeroAngle, angle), true);
        g.setColour (slider.isEnabled() ? palette::accent : palette::dimText);
        g.strokePath (value, juce::PathStrokeType (track, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    const float bodyRadius = radius - 1.6f * track;
    g.setColour (palette::panel.brighter (0.25f));
    g.fillEllipse (juce::Rectangle<float> (2.0f * bodyRadius, 2.0f * bodyRadius).withCentre (centre));

    juce::Path pointer;
    pointer.startNewSubPath (centre.getPointOnCircumference (bodyRadius * 0.35f, angle));
    pointer.lineTo (centre.getPointOnCircumference (bodyRadius * 0.9f, angle));
    g.setColour (palette::text);
    g.strokePath (pointer, juce::PathStrokeType (track * 0.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    if (slider.hasKeyboardFocus (true))
    {
        g.setColour (palette::accent.withAlpha (0.8f));
        g.drawEllipse (juce::Rectangle<float> (2.0f * radius + 2.5f * track, 2.0f * radius + 2.5f * track).withCentre (centre),
                       juce::jmax (1.0f, track * 0.4f));
    }
}

// The value text takes the lowest fifth of a knob (less where the knob is narrow),
// so that it grows with the window.
juce::Rectangle<int> Look::valueTextArea (juce::Rectangle<int> knobBounds)
{
    const float height = juce::jmin (static_cast<float> (knobBounds.getHeight()) * 0.2f, static_cast<float> (knobBounds.getWidth()) * 0.3f);
    return knobBounds.removeFromBottom (juce::jmax (12, juce::roundToInt (height)));
}

juce::Slider::SliderLayout Look::getSliderLayout (juce::Slider& slider)
{
    if (!slider.isRotary())
        return LookAndFeel_V4::getSliderLayout (slider);

    juce::Slider::SliderLayout layout;
    const auto bounds = slider.getLocalBounds();
    layout.sliderBounds = bounds.withTrimmedBottom (valueTextArea (bounds).getHeight());
    return layout;
}

juce::Font Look::getLabelFont (juce::Label& label)
{
    if (dynamic_cast<juce::Slider*> (label.getParentComponent()) != nullptr)
        return font (juce::jmax (9.0f, static_cast<float> (label.getHeight()) * 0.7f));

    return LookAndFeel_V4::getLabelFont (label);
}

ValueText::ValueText()
{
    setJustificationType (juce::Justification::centred);
    setMinimumHorizontalScale (0.7f);
    setEditable (true, false, false);
    // Tab goes from knob to knob; the value text is reached by clicking it.
    setWantsKeyboardFocus (false);
}

// Screen readers meet the value as the knob's.
std::unique_ptr<juce::AccessibilityHandler> ValueText::createAccessibilityHandler() { return createIgnoredAccessibilityHandler (*this); }

// Also the end of an edit by a click elsewhere. The label itself only reports text
// that differs from what it showed, which may be out of date by then.
void ValueText::textEditorReturnKeyPressed (juce::TextEditor& textEditor)
{
    const auto typed = textEditor.getText();
    Label::textEditorReturnKeyPressed (textEditor);
    if (onCommit)
        onCommit (typed);
}

void ValueText::textEditorEscapeKeyPressed (juce::TextEditor& textEditor)
{
    Label::textEditorEscapeKeyPressed (textEditor);
    if (onCancel)
        onCancel();
}

Knob::Knob (juce::RangedAudioParameter& p, ParameterIndex index) :
    Slider (RotaryVerticalDrag, NoTextBox), parameter (p), info (parameterInfo (index)), labels (valueLabels (index)), attachment (p, *this)
{
    // The unit follows a number but not a name ("10.0 ms", "Off").
    textFromValueFunction = [this] (double value)
    {
        const auto shown = valueText (info, labels, static_cast<float> (value));
        const bool named = std::any_of (labels.begin(), labels.end(), [&shown] (const ValueLabel& l) { return shown == l.label; });
        return named || juce::String (info.unit).isEmpty() ? shown : shown + " " + info.unit;
    };
    valueFromTextFunction = [this] (const juce::String& typed)
    { return static_cast<double> (valueFromText (labels, typed).value_or (static_cast<float> (getValue()))); };

    text.onCommit = [this] (const juce::String& typed) { commit (typed); };
    text.onCancel = [this] { showValue(); };
    addAndMakeVisible (text);
    showValue();

    setTitle (info.name);
    setTooltip (info.help); // the framework reads a slider's help text from its tooltip
    setWantsKeyboardFocus (true);
    // Screen readers meet the value text as part of the knob, not as a control of
    // its own between two knobs.
    setFocusContainerType (FocusContainerType::focusContainer);
}

void Knob::resized()
{
    Slider::resized();
    text.setBounds (Look::valueTextArea (getLocalBounds()));
}

void Knob::valueChanged() { showValue(); }

void Knob::showValue()
{
    // Setting the text would close the edit and throw away what is being typed; the
    // edit's end shows the value instead.
    if (!text.isBeingEdited())
        text.setText (getTextFromValue (getValue()), juce::dontSendNotification);
}

void Knob::commit (const juce::String& typed)
{
    if (const auto number = valueFromText (labels, typed))
    {
        // Snapped first, so that an edit that changes nothing sends nothing.
        const auto target = static_cast<double> (parameter.convertFrom0to1 (parameter.convertTo0to1 (*number)));

        if (target != getValue())
        {
            const ScopedDragNotification gesture (*this);
            setValue (target, juce::sendNotificationSync);
        }
    }

    showValue();
}

// Arrow keys step the knob inside one gesture (ArrowKeySteps.h).
bool Knob::keyPressed (const juce::KeyPress& key) { return stepWithArrowKey (*this, key) || Slider::keyPressed (key); }

// A value text being typed in keeps the focus (TypingFocus.h).
void Knob::focusGained (FocusChangeType cause)
{
    Slider::focusGained (cause);
    keepFocusOnTyping (*this, cause);
}

Switch::Switch (juce::RangedAudioParameter& p, ParameterIndex i) :
    index (i), info (parameterInfo (i)), labels (valueLabels (i)), attachment (p, [this] (float value) { showValue (value); })
{
    jassert (labels.count >= 2);
    setTitle (info.name);
    setHelpText (info.help);
    setTooltip (info.help);
    setWantsKeyboardFocus (true);
    attachment.sendInitialUpdate();
}

int Switch::position() const noexcept { return shown; }

juce::String Switch::positionText (int p) const
{
    return labels.labels[static_cast<size_t> (juce::jlimit (0, numPositions() - 1, p))].label;
}

void Switch::select (int p)
{
    attachment.setValueAsCompleteGesture (labels.labels[static_cast<size_t> (juce::jlimit (0, numPositions() - 1, p))].value);
}

void Switch::showValue (float value)
{
    const int p = positionOf (index, value);

    if (p == shown)
        return;

    shown = p;
    repaint();

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

juce::Rectangle<float> Switch::segment (int p) const
{
    const float height = static_cast<float> (getHeight()) / static_cast<float> (numPositions());
    return { 0.0f, height * static_cast<float> (p), static_cast<float> (getWidth()), height };
}

void Switch::paint (juce::Graphics& g)
{
    const float height = segment (0).getHeight();
    const float gap = juce::jmax (1.0f, height * 0.08f);
    const float corner = height * 0.2f;

    for (int p = 0; p < numPositions(); ++p)
    {
        const auto box = segment (p).reduced (gap * 0.5f);
        const bool on = p == shown;
        g.setColour (on ? palette::accent : palette::panel.brighter (0.15f));
        g.fillRoundedRectangle (box, corner);
        g.setColour (on ? palette::background : palette::dimText);
        g.setFont (font (juce::jmin (box.getHeight() * 0.55f, box.getWidth() * 0.2f), on));
        g.drawFittedText (positionText (p), box.toNearestInt(), juce::Justification::centred, 1, 0.7f);
    }

    if (hasKeyboardFocus (false))
    {
        g.setColour (palette::accent.withAlpha (0.8f));
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), corner, juce::jmax (1.0f, gap * 0.6f));
    }
}

void Switch::mouseDown (const juce::MouseEvent& event)
{
    for (int p = 0; p < numPositions(); ++p)
        if (segment (p).contains (event.position))
            select (p);
}

bool Switch::keyPressed (const juce::KeyPress& key)
{
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    if (key == juce::KeyPress::downKey || key == juce::KeyPress::rightKey)
        select (shown + 1);
    else if (key == juce::KeyPress::upKey || key == juce::KeyPress::leftKey)
        select (shown - 1);
    else if (key == juce::KeyPress::spaceKey || key == juce::KeyPress::returnKey)
        select ((shown + 1) % numPositions());
    else
        return false;

    return true;
}

namespace
{
// A two-way switch is a toggle button to screen readers; one of more positions a
// slider stepping through its names. Both show the position's name as the value.
class SwitchAccessibility : public juce::AccessibilityHandler
{
public:
    explicit SwitchAccessibility (Switch& switchToWrap) :
        AccessibilityHandler (switchToWrap,
                              switchToWrap.numPositions() == 2 ? juce::AccessibilityRole::toggleButton : juce::AccessibilityRole::slider,
                              actionsFor (switchToWrap), { std::make_unique<Value> (switchToWrap) }),
        control (switchToWrap)
    {
    }

    juce::String getHelp() const override { return control.info.help; }

    juce::AccessibleState getCurrentState() const override
    {
        auto state = AccessibilityHandler::getCurrentState();

        if (control.numPositions() == 2)
        {
            state = state.withCheckable();
            if (control.position() == 1)
                state = state.withChecked();
        }

        return state;
    }

private:
    static juce::AccessibilityActions actionsFor (Switch& s)
    {
        const auto next = [&s] { s.select ((s.position() + 1) % s.numPositions()); };
        return juce::AccessibilityActions()
            .addAction (juce::AccessibilityActionType::press, next)
            .addAction (juce::AccessibilityActionType::toggle, next);
    }

    class Value : public juce::AccessibilityValueInterface
    {
    public:
        explicit Value (Switch& s) : control (s) {}

        bool isReadOnly() const override { return false; }
        double getCurrentValue() const override { return control.position(); }
        juce::String getCurrentValueAsString() const override { return control.positionText (control.position()); }
        void setValue (double newValue) override { control.select (juce::roundToInt (newValue)); }

        void setValueAsString (const juce::String& text) override
        {
            if (const auto value = valueFromText (control.labels, text))
                control.select (positionOf (control.index, *value));
        }

        AccessibleValueRange getRange() const override { return { { 0.0, static_cast<double> (control.numPositions() - 1) }, 1.0 }; }

    private:
        Switch& control;
    };

    Switch& control;
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> Switch::createAccessibilityHandler() { return std::make_unique<SwitchAccessibility> (*this); }
} // namespace corvane::studio::ui
