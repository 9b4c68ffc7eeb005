/*
 * Holds each of the five float parameters to a table of identifiers, names, ranges, defaults and
 * default texts. It then checks how a normalised value becomes text, how text becomes a value, and
 * how normalised values snap to the interval. Parameters are reached by index in the processor's
 * list, and row i of the table describes parameter i. Some calls go through the base class because
 * the float type cannot be called for those directly.
 */
#include "Parameters.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct ParameterRow
{
    const char* id;
    const char* name;
    float minimum, maximum, interval, defaultValue, normalisedDefault;
    const char* defaultText;
};

// Rows follow parameter-index order: punch, speed, release, input, output.
const ParameterRow parameterTable[] = {
    { "punch", "Punch", 0.0f, 100.0f, 0.01f, 0.0f, 0.0f, "0.00" },    { "speed", "Speed", 0.0f, 100.0f, 0.01f, 0.0f, 0.0f, "0.00" },
    { "release", "Release", 5.0f, 300.0f, 1.0f, 5.0f, 0.0f, "5" },    { "input", "Input", -24.0f, 24.0f, 0.01f, 0.0f, 0.5f, "0.00" },
    { "output", "Output", -24.0f, 24.0f, 0.01f, 0.0f, 0.5f, "0.00" },
};

juce::AudioParameterFloat& floatParameter (juce::AudioProcessor& processor, int index)
{
    // The parameter at the index must be an AudioParameterFloat, because the cast result is
    // dereferenced directly.
    return *dynamic_cast<juce::AudioParameterFloat*> (processor.getParameters()[index]);
}

// The framework makes the float parameter's overrides private; hosts call them through the base.
juce::AudioProcessorParameter& asBase (juce::AudioProcessorParameter& parameter) { return parameter; }
} // namespace

TEST (Parameters, TableOfIdentifiersRangesDefaultsAndTexts)
{
    CorvaneAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // Exactly five parameters, so the fixed loop below covers every one of them.
    ASSERT_EQ (parameters.size(), 5);

    for (int index = 0; index < 5; ++index)
    {
        const auto& row = parameterTable[index];
        SCOPED_TRACE (row.id);
        auto& parameter = floatParameter (processor, index);
        juce::AudioProcessorParameter& base = parameter;

        EXPECT_EQ (parameter.getParameterID(), row.id);
        EXPECT_EQ (parameter.paramID, row.id);
        EXPECT_EQ (parameter.getVersionHint(), 1);
        // A limit of 100 characters is longer than any of these names, so the whole name comes
        // back.
        EXPECT_EQ (base.getName (100), row.name);
        EXPECT_EQ (base.getLabel(), "");
        EXPECT_EQ (parameter.getParameterIndex(), index);
        EXPECT_FLOAT_EQ (parameter.range.start, row.minimum);
        EXPECT_FLOAT_EQ (parameter.range.end, row.maximum);
        EXPECT_EQ (parameter.range.interval, row.interval);
        EXPECT_EQ (parameter.range.skew, 1.0f);
        EXPECT_FALSE (parameter.range.symmetricSkew);
        EXPECT_EQ (parameter.get(), row.defaultValue);
        EXPECT_EQ (base.getValue(), row.normalisedDefault);
        EXPECT_EQ (base.getDefaultValue(), row.normalisedDefault);
        EXPECT_EQ (base.getCurrentValueAsText(), row.defaultText);
        EXPECT_TRUE (base.isAutomatable());
        EXPECT_FALSE (base.isMetaParameter());
        EXPECT_FALSE (base.isDiscrete());
        EXPECT_FALSE (base.isBoolean());
        EXPECT_FALSE (base.isOrientationInverted());
        EXPECT_EQ (base.getCategory(), juce::AudioProcessorParameter::genericParameter);
        // The value tree state must give out the same object the processor lists, not a second
        // one.
        EXPECT_EQ (processor.valueTreeState.getParameter (row.id), &parameter);
        EXPECT_EQ (processor.valueTreeState.getRawParameterValue (row.id)->load(), row.defaultValue);
    }

    // No subgroups: all five parameters sit at the top level of the tree.
    EXPECT_TRUE (processor.getParameterTree().getSubgroups (false).isEmpty());
}

TEST (Parameters, ValueToTextFollowsTheInterval)
{
    CorvaneAudioProcessor processor;
    struct Case
    {
        int index;
        float normalised;
        int maximumLength;
        const char* text;
    };
    // The number of decimals follows the interval: 0.01 gives two and 1 gives none. A non-zero
    // maximum length cuts the text, so 100.00 becomes 100 at 3 characters and -24.00 becomes -2 at
    // 2. Index 1 at 0.1234 is 12.34 in 0..100.
    const Case cases[] = {
        { 0, 1.0f, 0, "100.00" }, { 0, 0.0f, 0, "0.00" }, { 2, 0.0f, 0, "5" },  { 2, 1.0f, 0, "300" },      { 3, 0.0f, 0, "-24.00" },
        { 4, 1.0f, 0, "24.00" },  { 0, 1.0f, 3, "100" },  { 3, 0.0f, 2, "-2" }, { 1, 0.1234f, 0, "12.34" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (asBase (floatParameter (processor, c.index)).getText (c.normalised, c.maximumLength), c.text)
            << "index " << c.index << " at " << c.normalised;
}

TEST (Parameters, TextToValueClampsAndReadsTheLeadingNumber)
{
    CorvaneAudioProcessor processor;
    struct Case
    {
        int index;
        const char* text;
        float expected; // range value after setting
    };
    // Text outside the range is clamped: -30 becomes -24 and 400 becomes 300. Text with no leading
    // number reads as 0 and then clamps, so release takes its minimum of 5. Leading spaces and
    // trailing units are skipped. On release's 1 ms interval, 7.4 rounds to 7 and 7.6 to 8.
    const Case cases[] = {
        { 3, "-30", -24.0f }, { 2, "400", 300.0f }, { 2, "abc", 5.0f }, { 0, "abc", 0.0f },    { 0, "  42.5", 42.5f },
        { 4, "3 dB", 3.0f },  { 2, "7.4", 7.0f },   { 2, "7.6", 8.0f }, { 3, "1.234", 1.23f }, { 1, "100", 100.0f },
    };

    for (const auto& c : cases)
    {
        auto& parameter = floatParameter (processor, c.index);
        parameter.setValueNotifyingHost (asBase (parameter).getValueForText (c.text));
        // The value comes back through the normalised form, so the tolerance allows for float
        // error.
        EXPECT_NEAR (parameter.get(), c.expected, 1.0e-4f) << c.text;
    }
}

TEST (Parameters, NormalisedValuesSnapToTheIntervalFromTheMinimum)
{
    CorvaneAudioProcessor processor;
    auto& release = floatParameter (processor, 2);

    // 0.5 of 5..300 is 152.5, which snaps to 153 on the 1 ms grid. 153 maps back to (153 - 5) /
    // 295 = 148/295, not exactly 0.5.
    EXPECT_FLOAT_EQ (release.convertFrom0to1 (0.5f), 153.0f);
    EXPECT_FLOAT_EQ (release.convertTo0to1 (153.0f), 148.0f / 295.0f);

    release.setValueNotifyingHost (0.5f);
    EXPECT_FLOAT_EQ (release.get(), 153.0f);

    auto& input = floatParameter (processor, 3);
    input.setValueNotifyingHost (0.123456f);
    // -24 + 0.123456 × 48 = -18.0741, which snaps to -18.07 on the 0.01 grid counted from -24.
    EXPECT_NEAR (input.get(), -18.07f, 1.0e-4f);
    // Plain values outside the range clamp to the ends of 0..1.
    EXPECT_FLOAT_EQ (input.convertTo0to1 (-30.0f), 0.0f);
    EXPECT_FLOAT_EQ (input.convertTo0to1 (30.0f), 1.0f);
}
