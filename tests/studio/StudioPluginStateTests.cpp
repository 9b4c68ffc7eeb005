// Corvane Studio's saved state: its own root and version, a round trip that keeps
// every value and byte, and strict refusal of anything else, as hosts hand over
// whatever they kept.
#include "PluginProcessor.h"
#include "StateBlock.h"
#include "StudioPluginHarness.h"

#include <gtest/gtest.h>

using namespace studiotest;
namespace studio = corvane::studio;

namespace
{
// Wraps the XML text with writeBlock, the framing the plug-in itself writes, so malformed contents
// get past the framing and reach restoreState's own checks; the text must parse, since the result
// is dereferenced.
juce::MemoryBlock blockOf (const std::string& xml)
{
    juce::MemoryBlock block;
    corvane::state::writeBlock (*juce::parseXML (xml), block);
    return block;
}

// The bytes a host would keep; comparing two of these checks every byte of the state, not only the
// values.
juce::MemoryBlock savedBy (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Values away from the defaults, fractional ones and both switches among them, so a round trip
// that lost precision or reset a switch would show.
const Settings edited{ { attack, -42.5f },   { sustain, 66.0f }, { attackTime, 3.2f }, { highPass, 80.0f },
                       { stereoMode, 2.0f }, { mix, 55.5f },     { trim, -2.25f },     { ceilingMode, 2.0f } };
} // namespace

TEST (StudioState, RoundTripKeepsEveryValueAndEveryByte)
{
    PluginHarness first (2);
    for (const auto& [index, value] : edited)
        first.set (index, value);
    const auto saved = savedBy (first.processor);

    // Unwraps with the plug-in's own format to check the root tag and version before the block is
    // restored anywhere.
    const auto xml = corvane::state::readBlock (saved.getData(), static_cast<int> (saved.getSize()), studio::stateFormat);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "CORVANE_STUDIO");
    EXPECT_EQ (xml->getStringAttribute ("version"), "1");

    PluginHarness second (2);
    ASSERT_TRUE (second.processor.restoreState (saved.getData(), static_cast<int> (saved.getSize())));
    // Values first, then the re-saved bytes, so a restore that kept the values but changed their
    // order or text would still fail.
    EXPECT_EQ (second.taken(), first.taken());
    EXPECT_EQ (savedBy (second.processor), saved);
}

TEST (StudioState, RefusesWhatIsNotItsOwnAndChangesNothing)
{
    // Serves both as a source of foreign state and, at the end, as a receiver of this plug-in's
    // state.
    CorvaneAudioProcessor corvane;
    const auto param = [] (const char* id, const char* value)
    { return std::string ("<PARAM id=\"") + id + "\" value=\"" + value + "\"/>"; };
    // The version is spliced in as raw attribute text, so a case can leave it out or give it in
    // any malformed form.
    const auto tree = [&param] (const std::string& root, const std::string& version)
    { return "<" + root + version + ">" + param ("attack", "50.0") + "</" + root + ">"; };

    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
    };
    // Each case departs from a valid block in one way: another plug-in's state or root, a missing,
    // out-of-range, non-integer or empty version, a repeated attribute, no framing, or no bytes at
    // all.
    const Case cases[] = {
        { "Corvane's state", savedBy (corvane) },
        { "Corvane's root", blockOf (tree ("PARAMETERS", " version=\"1\"")) },
        { "no version", blockOf (tree ("CORVANE_STUDIO", "")) },
        { "a newer version", blockOf (tree ("CORVANE_STUDIO", " version=\"2\"")) },
        { "version 0", blockOf (tree ("CORVANE_STUDIO", " version=\"0\"")) },
        { "version -1", blockOf (tree ("CORVANE_STUDIO", " version=\"-1\"")) },
        { "version 1.0", blockOf (tree ("CORVANE_STUDIO", " version=\"1.0\"")) },
        { "an empty version", blockOf (tree ("CORVANE_STUDIO", " version=\"\"")) },
        { "a repeated attribute",
          blockOf ("<CORVANE_STUDIO version=\"1\"><PARAM id=\"attack\" value=\"1\" value=\"2\"/></CORVANE_STUDIO>") },
        { "no magic number", juce::MemoryBlock ("<CORVANE_STUDIO version=\"1\"/>", 29) },
        { "nothing", juce::MemoryBlock() },
    };

    for (const auto& c : cases)
    {
        // A fresh plug-in with edited values for each case, so a refused restore that still
        // changed a value shows in the re-saved bytes.
        PluginHarness plugin (2);
        for (const auto& [index, value] : edited)
            plugin.set (index, value);
        const auto before = savedBy (plugin.processor);

        EXPECT_FALSE (plugin.processor.restoreState (c.block.getData(), static_cast<int> (c.block.getSize()))) << c.name;
        EXPECT_EQ (savedBy (plugin.processor), before) << c.name;
    }

    // And Corvane takes none of Corvane Studio's.
    PluginHarness studioPlugin (2);
    const auto studioBlock = savedBy (studioPlugin.processor);
    EXPECT_FALSE (corvane.restoreState (studioBlock.getData(), static_cast<int> (studioBlock.getSize())));
}

// What hosts may hand over from this version: the root's case and the order of the
// nodes do not matter, and parameters the block leaves out keep their values.
TEST (StudioState, TakesItsOwnBlockAsTheRestoreRulesSay)
{
    PluginHarness plugin (2);
    // Set before the restore, to check that a parameter the block leaves out keeps 25 rather than
    // going back to its default.
    plugin.set (sustain, 25.0f);
    // The root is in lower case and mix comes before attack, both of which the restore must
    // accept.
    const auto block =
        blockOf (R"(<corvane_studio version="1"><PARAM id="mix" value="40.0"/><PARAM id="attack" value="-12.5"/></corvane_studio>)");

    ASSERT_TRUE (plugin.processor.restoreState (block.getData(), static_cast<int> (block.getSize())));
    const auto values = plugin.taken();
    EXPECT_EQ (values.at (attack), -12.5f);
    EXPECT_EQ (values.at (mix), 40.0f);
    EXPECT_EQ (values.at (sustain), 25.0f);
    // Neither set nor in the block, so it stays at its table default.
    EXPECT_EQ (values.at (ceiling), studio::parameterInfo (ceiling).defaultValue);

    // Saved again at this version.
    const auto saved = savedBy (plugin.processor);
    const auto xml = corvane::state::readBlock (saved.getData(), static_cast<int> (saved.getSize()), studio::stateFormat);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("version"), "1");
}
