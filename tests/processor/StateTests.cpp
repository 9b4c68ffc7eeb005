/*
 * Checks the saved state block byte for byte and the rules a restore follows. A block is the four
 * bytes VC2!, a little-endian 32-bit text length, the XML text and one zero byte. The helpers
 * build such blocks from text, take the text back out while checking the frame, and read or set
 * the five values in index order through normalised values, as a host does. Every test in the
 * table starts from a fresh processor, so an ignored block must leave both its values and its
 * saved bytes unchanged.
 */
#include "Parameters.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace
{
// Parameter index order: punch, speed, release, input, output.
using Values = std::array<float, 5>;
// Entry i of a Values array belongs to the id at position i here.
const char* const idsInIndexOrder[] = { punchID, speedID, releaseID, inputID, outputID };

// A save begins with exactly this declaration, including the space after it, as the fresh-block
// test checks.
const std::string declaration = R"(<?xml version="1.0" encoding="UTF-8"?> )";
// The fresh text lists the parameters sorted by id, with each default written with one decimal.
const std::string freshText =
    declaration + R"(<PARAMETERS><PARAM id="input" value="0.0"/><PARAM id="output" value="0.0"/>)"
                  R"(<PARAM id="punch" value="0.0"/><PARAM id="release" value="5.0"/><PARAM id="speed" value="0.0"/></PARAMETERS>)";

std::string document (const std::string& body, const std::string& root = "PARAMETERS")
{
    // root is changed only to test other root names; every saved block uses PARAMETERS.
    return declaration + "<" + root + ">" + body + "</" + root + ">";
}

std::string param (const std::string& id, const std::string& value) { return R"(<PARAM id=")" + id + R"(" value=")" + value + R"("/>)"; }

// Header, text and terminator; lengthField defaults to the text's size.
std::string block (const std::string& text, std::optional<juce::int32> lengthField = {})
{
    // The length is given as signed so rows can write 0, -1 or INT_MIN, and it is stored as
    // unsigned, so -1 is written as four bytes of 255.
    const auto length = static_cast<juce::uint32> (lengthField.value_or (static_cast<juce::int32> (text.size())));
    std::string bytes = "VC2!";

    // The low byte comes first: a length of 222 is written as 222, 0, 0, 0.
    for (int shift = 0; shift < 32; shift += 8)
        bytes += static_cast<char> ((length >> shift) & 0xffu);

    // The zero byte comes after the text and is not counted in the length.
    return bytes + text + '\0';
}

std::string bytesOf (const juce::MemoryBlock& memory) { return { static_cast<const char*> (memory.getData()), memory.getSize() }; }

std::string save (CorvaneAudioProcessor& processor)
{
    juce::MemoryBlock memory;
    processor.getStateInformation (memory);
    return bytesOf (memory);
}

// The XML text of a saved block, after checking the frame around it.
std::string textOf (const std::string& saved)
{
    // Fewer than 9 bytes cannot hold the 8 header bytes and the terminator, so the failure is
    // recorded and an empty text is returned instead of reading past the end.
    if (saved.size() < 9)
    {
        ADD_FAILURE() << "a saved block of " << saved.size() << " bytes";
        return {};
    }

    EXPECT_EQ (saved.substr (0, 4), "VC2!");
    const auto length = juce::ByteOrder::littleEndianInt (saved.data() + 4);
    // The length counts only the text: the total minus the 8 header bytes and 1 terminator.
    EXPECT_EQ (length, saved.size() - 9) << "length field";
    EXPECT_EQ (saved.back(), '\0') << "terminator";
    // The text runs from byte 8 and leaves out the terminator.
    return saved.substr (8, saved.size() - 9);
}

void restore (CorvaneAudioProcessor& processor, const std::string& bytes)
{
    processor.setStateInformation (bytes.data(), static_cast<int> (bytes.size()));
}

Values valuesOf (CorvaneAudioProcessor& processor)
{
    Values values{};

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = processor.valueTreeState.getRawParameterValue (idsInIndexOrder[i])->load();

    return values;
}

// Values go in through normalised values, so they snap to each interval as a host's values would.
void setValues (CorvaneAudioProcessor& processor, const Values& values)
{
    for (size_t i = 0; i < values.size(); ++i)
    {
        auto* parameter = processor.valueTreeState.getParameter (idsInIndexOrder[i]);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (values[i]));
    }
}

// A tolerance is needed because snapped floats such as 12.34 are not stored exactly.
void expectValues (const Values& actual, const Values& expected)
{
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1.0e-4f) << idsInIndexOrder[i];
}
} // namespace

TEST (State, FreshProcessorSavesTheFixedBlock)
{
    CorvaneAudioProcessor processor;
    const auto saved = save (processor);

    // 231 = 8 header bytes + 222 bytes of text + 1 terminator.
    ASSERT_EQ (freshText.size(), 222u);
    EXPECT_EQ (saved.size(), 231u);
    EXPECT_EQ (saved.substr (0, 8), std::string ("\x56\x43\x32\x21\xde\x00\x00\x00", 8));
    // The whole block must match, including the one-decimal defaults and the id order.
    EXPECT_EQ (saved, block (freshText));
}

TEST (State, SavingIsRepeatableAndReplacesWhateverTheBlockHeld)
{
    CorvaneAudioProcessor processor;
    // Speed stores 99.99 as the nearest float, and the save writes that float as
    // 99.98999786376953.
    setValues (processor, { 0.5f, 99.99f, 300.0f, -24.0f, 17.25f });

    const auto first = save (processor);
    EXPECT_EQ (save (processor), first);
    // Whole values get one decimal (300.0, -24.0), and other values get their digits (0.5, 17.25);
    // the attributes come out sorted by id, not in the order they were set.
    EXPECT_EQ (textOf (first), document (param ("input", "-24.0") + param ("output", "17.25") + param ("punch", "0.5") +
                                         param ("release", "300.0") + param ("speed", "99.98999786376953")));

    // The save must replace both the size and the contents of whatever the memory block held,
    // whether it was empty, shorter, the same size or far longer.
    for (const size_t previousSize : { size_t{ 0 }, size_t{ 3 }, first.size(), size_t{ 4096 } })
    {
        juce::MemoryBlock memory (previousSize);
        // The 0xab filler would show up in the result if any old byte survived.
        memory.fillWith (0xab);
        processor.getStateInformation (memory);
        EXPECT_EQ (bytesOf (memory), first) << "block held " << previousSize << " bytes";
    }
}

// The value text: a whole number with one decimal, anything else rounded to 16
// significant digits with the trailing zeros dropped. Checked for every value
// each parameter can take.
TEST (State, EveryReachableValueIsWrittenInTheFixedTextForm)
{
    // Whole values use %.1f. Otherwise the decimals give 16 significant digits: for 12.34,
    // floor(log10) is 1, so 14 decimals give 12.34000015258789; for 0.5, it is -1, so 16 decimals.
    // Trailing zeros are then cut.
    auto expectedText = [] (double value)
    {
        char text[64];

        if (value == std::trunc (value))
        {
            std::snprintf (text, sizeof (text), "%.1f", value);
            return std::string (text);
        }

        const auto decimals = 15 - static_cast<int> (std::floor (std::log10 (std::abs (value))));
        std::snprintf (text, sizeof (text), "%.*f", decimals, value);
        std::string result (text);
        return result.substr (0, result.find_last_not_of ('0') + 1);
    };

    CorvaneAudioProcessor processor;

    for (const auto* id : idsInIndexOrder)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        // The number of interval steps across the range: 100 / 0.01 = 10000 for punch, 295 for
        // release, and 48 / 0.01 = 4800 for input.
        const auto steps =
            juce::roundToInt (parameter->getNormalisableRange().getRange().getLength() / parameter->getNormalisableRange().interval);
        const auto marker = R"(<PARAM id=")" + std::string (id) + R"(" value=")";
        int mismatches = 0;

        // After five mismatches the test stops checking that parameter, so a difference in every
        // value reports only five lines.
        for (int step = 0; step <= steps && mismatches < 5; ++step)
        {
            // step / steps lands on one grid value per step, so every reachable value is saved
            // once.
            parameter->setValueNotifyingHost (static_cast<float> (step) / static_cast<float> (steps));
            const auto value = processor.valueTreeState.getRawParameterValue (id)->load();
            const auto text = textOf (save (processor));
            // The value starts right after the marker and ends at the next double quote.
            const auto start = text.find (marker) + marker.size();
            const auto written = text.substr (start, text.find ('"', start) - start);

            if (written != expectedText (value))
            {
                ++mismatches;
                ADD_FAILURE() << id << " " << value << " written as " << written << ", expected " << expectedText (value);
            }
        }
    }
}

TEST (State, RestoreThenSaveInAFreshInstanceGivesTheSameBytes)
{
    // The rows cover defaults, many-digit values with a negative hundredth, and both ends of the
    // ranges.
    for (const Values& values : { Values{ 0.0f, 0.0f, 5.0f, 0.0f, 0.0f }, Values{ 0.3f, 12.34f, 153.0f, -0.01f, 24.0f },
                                  Values{ 100.0f, 0.01f, 6.0f, 23.99f, -24.0f } })
    {
        CorvaneAudioProcessor original;
        setValues (original, values);
        const auto saved = save (original);

        CorvaneAudioProcessor restored;
        // The fresh instance must read back the values and also save bytes identical to the
        // original's.
        restore (restored, saved);
        expectValues (valuesOf (restored), valuesOf (original));
        EXPECT_EQ (save (restored), saved);
    }
}

TEST (State, RestoreFollowsEveryRuleInOrder)
{
    const Values before{ 10.0f, 20.0f, 50.0f, 3.0f, -3.0f };
    const Values full{ 42.0f, 7.5f, 120.0f, -6.0f, 12.0f };
    // The body is in index order rather than the sorted order of a save, and values use short
    // forms such as 42, so texts that are kept can be told apart from texts written afresh.
    const auto fullText = document (param ("punch", "42") + param ("speed", "7.5") + param ("release", "120") + param ("input", "-6") +
                                    param ("output", "12"));
    const auto fullBlock = block (fullText);
    const auto fullLength = static_cast<juce::int32> (fullText.size());

    // Copies the block and replaces one byte, leaving the length field valid.
    auto withByte = [] (std::string bytes, size_t index, char value)
    {
        bytes[index] = value;
        return bytes;
    };
    auto only = [] (const std::string& body) { return block (document (body)); };

    struct Row
    {
        std::string name, bytes;
        std::optional<Values> after; // empty: the block is ignored
        std::string savedText = {};  // when set, the next save's exact text
    };

    std::vector<Row> rows;

    // Every prefix up to and including the full 8-byte header, the empty one too, has no text and
    // is ignored.
    for (size_t size = 0; size <= 8; ++size)
        rows.push_back ({ std::to_string (size) + "-byte prefix", fullBlock.substr (0, size), {} });

    rows.push_back ({ "wrong magic", withByte (fullBlock, 0, 'W'), {} });
    rows.push_back ({ "raw XML without header", fullText + '\0', {} });
    // Lengths of 0 and -1 are refused, and so is INT_MIN, although written unsigned it is larger
    // than any text.
    rows.push_back ({ "length 0", block (fullText, 0), {} });
    rows.push_back ({ "length -1", block (fullText, -1), {} });
    rows.push_back ({ "most negative length", block (fullText, INT_MIN), {} });
    // A length past the end of the data is taken when the whole text is present, and so is a block
    // without its final zero.
    rows.push_back ({ "length beyond the data, whole text present", block (fullText, fullLength + 1000), full });
    rows.push_back ({ "no final zero", fullBlock.substr (0, fullBlock.size() - 1), full });
    rows.push_back ({ "cut text", fullBlock.substr (0, 8 + fullText.size() / 2), {} });
    // Cutting 14 bytes removes the 13-byte closing root tag and the last PARAM's closing >, so the
    // text is no longer well formed.
    rows.push_back ({ "length shorter than the text", block (fullText, fullLength - 14), {} });
    rows.push_back ({ "first text byte zero", block (std::string (1, '\0') + fullText), {} });
    // With a length of 1, the only text byte is the terminator, so the text is empty.
    rows.push_back ({ "empty text", block ("", 1), {} });
    rows.push_back ({ "not XML", block ("punch=42"), {} });
    // Malformed UTF-8 anywhere, even in a value or in an element that is not a parameter, refuses
    // the whole block.
    rows.push_back ({ "malformed UTF-8: overlong form", only (param ("punch", "4\xc0\xae")), {} });
    rows.push_back ({ "malformed UTF-8: stray continuation byte", only (param ("punch", "42") + "<NOTE a=\"\x80\"/>"), {} });
    rows.push_back ({ "malformed UTF-8: sequence cut by the text's end", block (fullText + "\xf0\x9f"), {} });
    // The framework writes characters past ASCII as character references.
    rows.push_back ({ "well-formed UTF-8 kept", only (param ("punch", "42") + "<NOTE a=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"/>"),
                      Values{ 42.0f, 20.0f, 50.0f, 3.0f, -3.0f },
                      document (param ("punch", "42") + "<NOTE a=\"&#233;&#8364;&#128512;\"/>" + param ("input", "3.0") +
                                param ("output", "-3.0") + param ("release", "50.0") + param ("speed", "20.0")) });
    rows.push_back ({ "processing instruction inside the root", only (param ("punch", "42") + "<?x?>text"), {} });
    // A DOCTYPE is refused, so the entity &v; never turns into a value for punch.
    rows.push_back (
        { "document type declaration",
          block (declaration + R"(<!DOCTYPE PARAMETERS [<!ENTITY v "42">]><PARAMETERS>)" + param ("punch", "&v;") + "</PARAMETERS>"),
          {} });
    rows.push_back ({ "entity name that is markup", only (param ("punch", "42") + "<NOTE>&<X/>;</NOTE>"), {} });
    rows.push_back ({ "hexadecimal reference cut by the text's end", block (fullText + "&#x4"), {} });
    // Opens levels elements and then closes them all, adding twice that many tags.
    auto nested = [] (int levels)
    {
        std::string text;

        for (int i = 0; i < levels; ++i)
            text += "<A>";

        for (int i = 0; i < levels; ++i)
            text += "</A>";

        return text;
    };
    // 250 levels are taken and 300 refused. With no PARAM at all, 254 levels are refused because
    // the five parameter nodes the restore adds push the markup over the limit.
    rows.push_back ({ "nested 250 levels deep", only (param ("punch", "42") + nested (250)), Values{ 42.0f, 20.0f, 50.0f, 3.0f, -3.0f } });
    rows.push_back ({ "more markup than any saved block needs", only (param ("punch", "42") + nested (300)), {} });
    rows.push_back ({ "too much markup once the missing parameters are added", only (nested (254)), {} });
    // An attribute given twice is refused rather than one of its values being chosen.
    rows.push_back ({ "repeated attribute", only (R"(<PARAM id="punch" value="0" value="42"/>)"), {} });
    rows.push_back ({ "attribute repeated in base64",
                      only (param ("punch", "42") + R"(<NOTE a="1" base64:a=")" +
                            juce::MemoryBlock ("abc", 3).toBase64Encoding().toStdString() + R"("/>)"),
                      {} });
    // The root name is compared without case: PARAMS is refused, while parameters and Parameters
    // are both taken.
    rows.push_back ({ "other root", block (document (param ("punch", "42"), "PARAMS")), {} });
    rows.push_back (
        { "lower-case root", block (document (param ("punch", "42"), "parameters")), Values{ 42.0f, 20.0f, 50.0f, 3.0f, -3.0f } });
    rows.push_back (
        { "capitalised root", block (document (param ("punch", "42"), "Parameters")), Values{ 42.0f, 20.0f, 50.0f, 3.0f, -3.0f } });
    // Out-of-range values clamp to the limits, 400 to 300 and -30 to -24; the other values keep
    // what they held before.
    rows.push_back ({ "release above its range", only (param ("release", "400")), Values{ 10.0f, 20.0f, 300.0f, 3.0f, -3.0f } });
    rows.push_back ({ "input below its range", only (param ("input", "-30")), Values{ 10.0f, 20.0f, 50.0f, -24.0f, -3.0f } });
    // Restored values snap as a host's do: 7.4 becomes 7 and 12.3449 becomes 12.34.
    rows.push_back ({ "release snaps to whole ms", only (param ("release", "7.4")), Values{ 10.0f, 20.0f, 7.0f, 3.0f, -3.0f } });
    rows.push_back ({ "punch snaps to hundredths", only (param ("punch", "12.3449")), Values{ 12.34f, 20.0f, 50.0f, 3.0f, -3.0f } });
    // A value with no leading number reads as 0, which clamps to release's minimum of 5.
    rows.push_back ({ "value without a number", only (param ("release", "fast")), Values{ 10.0f, 20.0f, 5.0f, 3.0f, -3.0f } });
    // nan sets speed to 0; it does not keep the 20 held before.
    rows.push_back ({ "value that is not a number", only (param ("speed", "nan")), Values{ 10.0f, 0.0f, 50.0f, 3.0f, -3.0f } });
    // 1e40 is beyond float and clamps to output's maximum of 24.
    rows.push_back ({ "value beyond float", only (param ("output", "1e40")), Values{ 10.0f, 20.0f, 50.0f, 3.0f, 24.0f } });
    // An exponent too long for an int still counts by its sign: release goes to its maximum of
    // 300, and input's vanishing value becomes 0.
    rows.push_back ({ "exponent too long for an int",
                      only (param ("release", "1e12345678901") + param ("input", "-2e-0000000000012345678901")),
                      Values{ 10.0f, 20.0f, 300.0f, 0.0f, -3.0f } });
    // A PARAM with no value attribute sets punch to 0 rather than leaving it at 10.
    rows.push_back ({ "node without a value", only (R"(<PARAM id="punch"/>)"), Values{ 0.0f, 20.0f, 50.0f, 3.0f, -3.0f } });
    rows.push_back ({ "duplicate ids: the later wins", only (param ("speed", "30") + param ("speed", "60")),
                      Values{ 10.0f, 60.0f, 50.0f, 3.0f, -3.0f } });
    // Parameters the block does not name keep the values held before the restore, and the save
    // appends them after the given nodes, sorted by id, with one decimal.
    rows.push_back ({ "only punch named", only (param ("punch", "55")), Values{ 55.0f, 20.0f, 50.0f, 3.0f, -3.0f },
                      document (param ("punch", "55") + param ("input", "3.0") + param ("output", "-3.0") + param ("release", "50.0") +
                                param ("speed", "20.0")) });
    // Nodes that are not parameters, including a PARAM without an id, stay where they were and
    // come back in the save unchanged.
    rows.push_back (
        { "unknown nodes kept in place",
          only (R"(<PARAM id="gain" value="3"/>)" + param ("punch", "42") + R"(<PARAM value="9"/><NOTE text="a&amp;b"><X/></NOTE>)"),
          Values{ 42.0f, 20.0f, 50.0f, 3.0f, -3.0f },
          document (R"(<PARAM id="gain" value="3"/>)" + param ("punch", "42") + R"(<PARAM value="9"/><NOTE text="a&amp;b"><X/></NOTE>)" +
                    param ("input", "3.0") + param ("output", "-3.0") + param ("release", "50.0") + param ("speed", "20.0")) });
    // Restoring fullText saves it unchanged: the short texts 42, 7.5 and -6 and the index order
    // are all kept.
    rows.push_back ({ "restored texts kept until the value changes", block (fullText), full, fullText });
    // Only values that changed when snapping are written afresh: 12.3449 becomes 12.34000015258789
    // and 7.4 becomes 7.0, while 20, 3 and -3 keep their text.
    rows.push_back ({ "changed values written afresh",
                      only (param ("punch", "12.3449") + param ("speed", "20") + param ("release", "7.4") + param ("input", "3") +
                            param ("output", "-3")),
                      Values{ 12.34f, 20.0f, 7.0f, 3.0f, -3.0f },
                      document (param ("punch", "12.34000015258789") + param ("speed", "20") + param ("release", "7.0") +
                                param ("input", "3") + param ("output", "-3")) });

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        CorvaneAudioProcessor processor;
        setValues (processor, before);
        const auto savedBefore = save (processor);

        // The restore runs on a processor whose values and saved bytes were recorded just before.
        restore (processor, row.bytes);

        if (!row.after.has_value())
        {
            expectValues (valuesOf (processor), before);
            EXPECT_EQ (save (processor), savedBefore);
            continue;
        }

        expectValues (valuesOf (processor), *row.after);

        // An empty savedText means the row checks only the values, not the saved text.
        if (!row.savedText.empty())
        {
            EXPECT_EQ (textOf (save (processor)), row.savedText);
        }
    }
}

TEST (State, NullDataIsIgnored)
{
    CorvaneAudioProcessor processor;
    const auto savedBefore = save (processor);
    processor.setStateInformation (nullptr, 0);
    // A null pointer is ignored even with a non-zero size, here 231, the size of a fresh block.
    processor.setStateInformation (nullptr, 231);
    EXPECT_EQ (save (processor), savedBefore);
}

// A restore changes values on the calling thread; the audio thread learns of them
// only through the ramps' hand-over, at its next block.
TEST (State, RestoredValuesReachTheRampsAtTheNextBlock)
{
    CorvaneAudioProcessor processor;
    // Unlike an unprepared processor, this one is prepared, so the ramps are really in use.
    processor.prepareToPlay (48000.0, 64);
    setValues (processor, { 10.0f, 20.0f, 50.0f, 3.0f, -3.0f });

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // Each call processes one cleared block and then reads the five ramp targets, which the
    // hand-over during processBlock sets.
    auto targets = [&]
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        return Values{ processor.getSmoothedPunch().getTargetValue(), processor.getSmoothedSpeed().getTargetValue(),
                       processor.getSmoothedRelease().getTargetValue(), processor.getSmoothedInput().getTargetValue(),
                       processor.getSmoothedOutput().getTargetValue() };
    };
    expectValues (targets(), { 10.0f, 20.0f, 50.0f, 3.0f, -3.0f });

    // Release 400 clamps to 300, and punch becomes 60; speed, input and output, which the block
    // does not name, keep 20, 3 and -3.
    restore (processor, block (document (param ("release", "400") + param ("punch", "60"))));
    expectValues (targets(), { 60.0f, 20.0f, 300.0f, 3.0f, -3.0f });
}
