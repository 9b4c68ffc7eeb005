/*
 * Maps Corvane Studio's parameter table to command-line flags and back, reads a flag's value text,
 * and lists every flag for help. indexOf finds a parameter by rebuilding each flag with flagFor,
 * so the two cannot disagree. parseValue accepts any finite number, so its result must still go
 * through rangeError before use.
 */
#include "StudioFlags.h"

#include "ParameterText.h"

#include <cmath>
#include <cstdlib>

namespace corvane::render::studioflags
{
namespace
{
const ParameterInfo& infoOf (studio::ParameterIndex index) { return studio::parameterTable[index]; }

juce::String unitText (const ParameterInfo& info)
{
    // With no unit this gives an empty string, so the range text does not end in a space.
    return juce::String (info.unit).isEmpty() ? juce::String() : " " + juce::String (info.unit);
}

juce::String rangeText (const ParameterInfo& info)
{
    return juce::String (info.minimum) + " to " + juce::String (info.maximum) + unitText (info);
}

juce::String namesOf (studio::ParameterIndex index, const juce::String& separator)
{
    juce::StringArray names;
    for (const auto& label : studio::valueLabels (index))
        names.add (label.label);
    return names.joinIntoString (separator);
}

// The whole text one finite number, as for every other flag: "12abc" and "nan" are refused.
std::optional<double> numberIn (const juce::String& text)
{
    const auto utf8 = text.trim().toStdString();
    char* end = nullptr;
    const double value = std::strtod (utf8.c_str(), &end);

    // The empty case needs its own test, because strtod leaves end at the start of an empty
    // string, which is also its end, so the string would pass as 0. For "12abc", end stops at 'a'.
    // "nan" and "inf" both parse but fail isfinite.
    if (utf8.empty() || end != utf8.c_str() + utf8.size() || !std::isfinite (value))
        return {};

    return value;
}
} // namespace

juce::String flagFor (studio::ParameterIndex index)
{
    juce::String flag ("--");

    // Each uppercase letter becomes a hyphen and its lowercase form, and every other character is
    // kept, so an id "attackTime" gives "--attack-time".
    for (const auto c : juce::String (infoOf (index).id))
        flag << (juce::CharacterFunctions::isUpperCase (c) ? juce::String ("-") + juce::CharacterFunctions::toLowerCase (c)
                                                           : juce::String::charToString (c));

    return flag;
}

std::optional<studio::ParameterIndex> indexOf (const juce::String& flag)
{
    // Rebuilds every flag on each call. The match is exact and case-sensitive, and an unknown flag
    // gives an empty optional.
    for (size_t i = 0; i < studio::numParameters; ++i)
        if (flag == flagFor (static_cast<studio::ParameterIndex> (i)))
            return static_cast<studio::ParameterIndex> (i);

    return {};
}

ParsedValue parseValue (studio::ParameterIndex index, const juce::String& text)
{
    // Names are tried first, so a label that could also be read as a number is taken as the label.
    if (const auto named = namedValue (studio::valueLabels (index), text))
        return { *named, {} };

    if (const auto number = numberIn (text))
        return { static_cast<float> (*number), {} };

    const auto labels = studio::valueLabels (index);
    // On failure the value is 0 and error is set. The list of names is added only when the
    // parameter has labels.
    return { 0.0f, flagFor (index) + " needs a number" + (labels.count > 0 ? " or one of " + namesOf (index, ", ") : juce::String()) +
                       ", got '" + text + "'" };
}

juce::String rangeError (studio::ParameterIndex index, float value)
{
    const auto& info = infoOf (index);

    if (value >= info.minimum && value <= info.maximum)
        return {};

    return flagFor (index) + " must be from " + rangeText (info) + ", got " + juce::String (value);
}

juce::StringArray describeRanges()
{
    juce::StringArray lines;

    for (size_t i = 0; i < studio::numParameters; ++i)
    {
        const auto index = static_cast<studio::ParameterIndex> (i);
        const auto& info = infoOf (index);
        // The default by its name where it has one ("Off"), else as a number and its unit.
        juce::String defaultText = juce::String (info.defaultValue) + unitText (info);
        juce::StringArray names;
        for (const auto& label : studio::valueLabels (index))
        {
            names.add (juce::String (label.label) + " = " + juce::String (label.value));
            if (label.value == info.defaultValue)
                defaultText = label.label;
        }

        // The flag is padded to 16 columns, so the named-values line below, indented 16 spaces,
        // starts under the range.
        lines.add (flagFor (index).paddedRight (' ', 16) + rangeText (info).paddedRight (' ', 18) + info.name + ", default " + defaultText);
        if (!names.isEmpty())
            lines.add (juce::String::repeatedString (" ", 16) + names.joinIntoString (", "));
    }

    return lines;
}
} // namespace corvane::render::studioflags
