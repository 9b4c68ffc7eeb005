#include "EditorControls.h"

#include "ArrowKeySteps.h"
#include "TypingFocus.h"

#include <cmath>

Knob::Knob (const corvane::ParameterInfo& info) : Slider (RotaryVerticalDrag, TextBoxAbove)
{
    setTextBoxStyle (TextBoxAbove, false, getTextBoxWidth(), getTextBoxHeight());
    setTextValueSuffix (juce::String (" ") + info.unit);
    keepValueBoxOutOfTabOrder();
    setTitle (info.name);
    setTooltip (info.help); // the framework reads a slider's help text from its tooltip
    setWantsKeyboardFocus (true);
    // Screen readers then meet the value box above the knob as part of the knob,
    // not as a control of its own between two knobs.
    setFocusContainerType (FocusContainerType::focusContainer);
}

// Arrow keys step the knob inside one gesture (ArrowKeySteps.h).
bool Knob::keyPressed (const juce::KeyPress& key) { return corvane::stepWithArrowKey (*this, key) || Slider::keyPressed (key); }

void Knob::lookAndFeelChanged()
{
    Slider::lookAndFeelChanged();
    keepValueBoxOutOfTabOrder();
}

void Knob::enablementChanged()
{
    Slider::enablementChanged();
    keepValueBoxOutOfTabOrder();
}

void Knob::focusGained (FocusChangeType cause)
{
    Slider::focusGained (cause);
    corvane::keepFocusOnTyping (*this, cause);
}

// Tab goes from knob to knob; the value box above a knob is reached by clicking it.
// The framework means it to stay out of the tab order but makes any editable
// label a tab stop, and it rebuilds the box when the look and feel changes.
void Knob::keepValueBoxOutOfTabOrder()
{
    for (auto* child : getChildren())
        if (auto* valueBox = dynamic_cast<juce::Label*> (child))
            valueBox->setWantsKeyboardFocus (false);
}

namespace
{
class TrimBoxAccessibility : public juce::AccessibilityHandler
{
public:
    explicit TrimBoxAccessibility (TrimBox& boxToWrap) :
        AccessibilityHandler (
            boxToWrap, juce::AccessibilityRole::editableText,
            juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [&boxToWrap] { boxToWrap.showEditor(); }),
            { std::make_unique<Value> (boxToWrap) }),
        box (boxToWrap)
    {
    }

    juce::String getHelp() const override { return box.getTooltip(); }

    juce::AccessibleState getCurrentState() const override
    {
        // While typing, focus belongs to the text editor inside.
        return box.isBeingEdited() ? juce::AccessibleState() : AccessibilityHandler::getCurrentState();
    }

private:
    class Value : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit Value (TrimBox& boxToWrap) : box (boxToWrap) {}

        bool isReadOnly() const override { return false; }
        juce::String getCurrentValueAsString() const override { return box.valueText(); }
        void setValueAsString (const juce::String& newValue) override { box.commit (newValue); }

    private:
        TrimBox& box;
    };

    TrimBox& box;
};
} // namespace

TrimBox::TrimBox (juce::RangedAudioParameter& p, const corvane::ParameterInfo& i) :
    parameter (p), info (i), attachment (p, [this] (float) { showValue(); })
{
    setTitle (info.name);
    setTooltip (info.help);
    setEditable (true, false, false);
    showValue();
}

juce::String TrimBox::valueText() const { return juce::String (parameter.convertFrom0to1 (parameter.getValue()), 2) + " " + info.unit; }

void TrimBox::commit (const juce::String& typed)
{
    auto number = typed.getFloatValue();

    if (std::isnan (number)) // "nan" reads as a number, but as no value
        number = 0.0f;

    // Snapped first, so that the host is sent the value the parameter keeps, and an
    // edit that changes nothing sends nothing.
    attachment.setValueAsCompleteGesture (parameter.convertFrom0to1 (parameter.convertTo0to1 (number)));
    showValue();
}

void TrimBox::showValue()
{
    // Setting the text would close the editor and throw away what is being typed;
    // the edit's end shows the value instead.
    if (!isBeingEdited())
        setText (valueText(), juce::dontSendNotification);
}

void TrimBox::textWasEdited() { commit (getText()); }

void TrimBox::textEditorReturnKeyPressed (juce::TextEditor& textEditor)
{
    Label::textEditorReturnKeyPressed (textEditor);
    showValue(); // in case the parameter moved while the text was unchanged
}

void TrimBox::textEditorEscapeKeyPressed (juce::TextEditor& textEditor)
{
    Label::textEditorEscapeKeyPressed (textEditor);
    showValue();
}

std::unique_ptr<juce::AccessibilityHandler> TrimBox::createAccessibilityHandler() { return std::make_unique<TrimBoxAccessibility> (*this); }
