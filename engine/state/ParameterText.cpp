/*
 * Turns parameter values into text and back. A value with a name shows that name, and the name
 * parses back to it. Other values show as many decimals as the parameter's step, and typed text
 * yields its leading number.
 */
#include "ParameterText.h"

#include <cmath>

namespace corvane
{
int decimalsFor (float interval)
{
    int decimals = 7;

    if (interval != 0.0f)
    {
        if (juce::approximatelyEqual (std::abs (interval - std::floor (interval)), 0.0f))
            return 0;

        // For example, 0.25 scales to 2500000; five trailing zeros are stripped, leaving 2
        // decimals. A zero interval keeps 7.
        auto scaled = std::abs (juce::roundToInt (interval * std::pow (10, decimals)));

        while (scaled % 10 == 0 && decimals > 0)
        {
            --decimals;
            scaled /= 10;
        }
    }

    return decimals;
}

juce::String valueText (const ParameterInfo& info, ValueLabels labels, float value)
{
    // Only an exact match counts, and the first label wins.
    for (const auto& label : labels)
        if (label.value == value)
            return label.label;

    return juce::String (value, decimalsFor (info.interval));
}

std::optional<float> namedValue (ValueLabels labels, const juce::String& text)
{
    const auto trimmed = text.trim();

    for (const auto& label : labels)
        if (trimmed.equalsIgnoreCase (label.label))
            return label.value;

    return std::nullopt;
}

std::optional<float> valueFromText (ValueLabels labels, const juce::String& text)
{
    if (const auto named = namedValue (labels, text))
        return named;

    const auto trimmed = text.trim();

    // "12.5 ms" gives "12.5"; a lone sign or point is rejected below for want of a digit.
    const auto number = trimmed.initialSectionContainingOnly ("+-0123456789.eE");

    if (number.isEmpty() || !number.containsAnyOf ("0123456789"))
        return std::nullopt;

    const double value = number.getDoubleValue();
    return std::isfinite (value) ? std::optional<float> (static_cast<float> (value)) : std::nullopt;
}
} // namespace corvane
