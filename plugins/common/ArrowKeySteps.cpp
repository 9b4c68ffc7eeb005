#include "ArrowKeySteps.h"

namespace corvane
{
bool stepWithArrowKey (juce::Slider& slider, const juce::KeyPress& key)
{
    const bool up = key == juce::KeyPress::upKey || key == juce::KeyPress::rightKey;
    const bool down = key == juce::KeyPress::downKey || key == juce::KeyPress::leftKey;

    if ((!up && !down) || key.getModifiers().isAnyModifierKeyDown())
        return false;

    const auto target =
        juce::jlimit (slider.getMinimum(), slider.getMaximum(), slider.getValue() + (up ? slider.getInterval() : -slider.getInterval()));

    if (target != slider.getValue())
    {
        const juce::Slider::ScopedDragNotification gesture (slider);
        slider.setValue (target, juce::sendNotificationSync);
    }

    return true;
}
} // namespace corvane
