#include "TypingFocus.h"

namespace corvane
{
namespace
{
// The text field of a value box being typed in, anywhere below component.
juce::TextEditor* fieldBeingTyped (juce::Component& component)
{
    if (auto* box = dynamic_cast<juce::Label*> (&component); box != nullptr && box->isBeingEdited())
        return box->getCurrentTextEditor();

    for (auto* child : component.getChildren())
        if (auto* field = fieldBeingTyped (*child))
            return field;

    return nullptr;
}
} // namespace

void keepFocusOnTyping (juce::Component& control, juce::Component::FocusChangeType cause)
{
    if (cause != juce::Component::focusChangedDirectly)
        return;

    if (auto* window = control.getTopLevelComponent())
        if (auto* field = fieldBeingTyped (*window))
            field->grabKeyboardFocus();
}
} // namespace corvane
