/*
 * Checks the description the plug-in gives its host and the stem-format table behind it. It covers
 * one effect with its identity, chunk ids and no MIDI, meters or page table, and two components
 * whose properties must come in a fixed order. It also covers six host parameters, the error when
 * the collection gives no descriptor, how the component list follows a processor's layout rule,
 * the plug-in IDs taken from channel-set positions, and the JSON dump of the same description.
 * Small helpers flatten components into pairs, so that a whole list compares in one expectation.
 * RuleProcessor is an inert processor whose only real answer is whichever layout rule a test
 * passes in.
 */
#include "DescriptionJson.h"
#include "StemFormats.h"

#include <gtest/gtest.h>

using namespace corvane::aax;

namespace
{
using Set = juce::AudioChannelSet;

// Flattens a component's properties into (id, value) pairs in stored order. A wrong order then
// fails the comparison as surely as a wrong value.
std::vector<std::pair<PropertyId, std::int32_t>> pairsOf (const ComponentDescription& component)
{
    std::vector<std::pair<PropertyId, std::int32_t>> pairs;

    for (const auto& property : component.properties)
        pairs.emplace_back (property.id, property.value);

    return pairs;
}

// The integer a property stores for a four-character code. The array-reference parameter accepts
// only a four-letter literal with its terminator.
std::int32_t code (const char (&text)[5]) { return static_cast<std::int32_t> (fourCC (text)); }

// Describes the plug-in into a fresh collection and expects no error. The collection is returned
// for inspection either way.
Collection describedCollection()
{
    Collection collection;
    EXPECT_EQ (describePlugIn (collection), errors::none);
    return collection;
}

// A processor whose only interesting answer is its layout rule.
class RuleProcessor final : public juce::AudioProcessor
{
public:
    using Rule = std::function<bool (const BusesLayout&)>;

    // Both main buses start stereo and enabled. The rule is taken by value and moved in.
    explicit RuleProcessor (Rule r) :
        AudioProcessor (BusesProperties().withInput ("Input", Set::stereo(), true).withOutput ("Output", Set::stereo(), true)),
        rule (std::move (r))
    {
    }

    // Layout support is whatever the rule says. Every other override returns a fixed or empty
    // answer.
    bool isBusesLayoutSupported (const BusesLayout& layout) const override { return rule (layout); }

    using AudioProcessor::processBlock;

    const juce::String getName() const override { return "Rule"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    // Called on each isBusesLayoutSupported query, with the layout under test.
    Rule rule;
};

// Reduces components to their (input, output) stem formats in order. This is what the layout-walk
// test compares.
std::vector<std::pair<StemFormat, StemFormat>> stemPairsOf (const std::vector<ComponentDescription>& components)
{
    std::vector<std::pair<StemFormat, StemFormat>> pairs;

    for (const auto& component : components)
        pairs.emplace_back (component.inputStemFormat, component.outputStemFormat);

    return pairs;
}
} // namespace

TEST (AaxDescription, TheHostFindsOneEffectWithThePlugInsIdentity)
{
    const auto collection = describedCollection();

    // Exactly one effect. Everything below reads it.
    ASSERT_EQ (collection.effects.size(), 1u);
    const auto& effect = collection.effects.front();
    EXPECT_EQ (effect.id, "com.Tellmark.Corvane");
    EXPECT_EQ (effect.description.names, std::vector<std::string> ({ "Corvane" }));
    // Category and package version are compared as raw numbers. The JSON test expects the same two
    // values.
    EXPECT_EQ (effect.description.category, 0x2000u);
    EXPECT_EQ (collection.manufacturerName, "Tellmark");
    EXPECT_EQ (collection.packageNames, std::vector<std::string> ({ "Corvane", "Corvane" }));
    EXPECT_EQ (collection.packageVersion, 0x10300u);
    // Same ids and order as the Instance lists by index in the chunk tests.
    EXPECT_EQ (effect.description.chunkIds, std::vector<FourCC> ({ fourCC ("elck"), fourCC ("juce") }));

    // No MIDI port, meter or page table.
    EXPECT_TRUE (effect.description.midiNodes.empty());
    EXPECT_TRUE (effect.description.meters.empty());
    EXPECT_TRUE (effect.description.pageTableFile.empty());
}

TEST (AaxDescription, TwoComponentsCarryEveryPropertyInOrder)
{
    const auto collection = describedCollection();
    ASSERT_EQ (collection.effects.size(), 1u);
    const auto& components = collection.effects.front().description.components;

    // The mono component's properties in order. The stereo list differs only in the two
    // stem-format values and the two plug-in ID codes.
    const std::vector<std::pair<PropertyId, std::int32_t>> mono = {
        { 11, code ("Tlmk") }, { 12, code ("Crvn") }, { 60, 1 },  { 51, 0x00000001 }, { 52, 0x00000001 }, { 151, 0 },
        { 13, code ("jcbb") }, { 14, code ("jybb") }, { 304, 1 }, { 309, 1 },
    };
    const std::vector<std::pair<PropertyId, std::int32_t>> stereo = {
        { 11, code ("Tlmk") }, { 12, code ("Crvn") }, { 60, 1 },  { 51, 0x00010002 }, { 52, 0x00010002 }, { 151, 0 },
        { 13, code ("jccc") }, { 14, code ("jycc") }, { 304, 1 }, { 309, 1 },
    };

    // Mono, then stereo, each with the same format on input and output.
    ASSERT_EQ (components.size(), 2u);
    // The low 16 bits hold the channel count: 0x00000001 gives 1, and 0x00010002 & 0xffff gives 2.
    EXPECT_EQ (components[0].inputStemFormat, 0x00000001u);
    EXPECT_EQ (components[0].outputStemFormat, 0x00000001u);
    EXPECT_EQ (pairsOf (components[0]), mono);
    EXPECT_EQ (components[1].inputStemFormat, 0x00010002u);
    EXPECT_EQ (components[1].outputStemFormat, 0x00010002u);
    EXPECT_EQ (pairsOf (components[1]), stereo);

    // Neither component declares a side-chain stem format.
    for (const auto& component : components)
        EXPECT_FALSE (component.find (properties::sideChainStemFormat).has_value());
}

TEST (AaxDescription, SixHostParametersWithNamesShortNamesAndDefaults)
{
    const auto collection = describedCollection();
    ASSERT_EQ (collection.effects.size(), 1u);
    const auto& parameters = collection.effects.front().description.parameters;

    struct Expected
    {
        const char* id;
        const char* name;
        const char* shortName;
        ParameterKind kind;
        double defaultNormalised;
    };

    // Compared by index, so order matters, and bypass comes last. Each short name is the first
    // four characters of the name. Only input and output default to the middle of their range.
    const Expected expected[] = {
        { "punch", "Punch", "Punc", ParameterKind::continuous, 0.0 },
        { "speed", "Speed", "Spee", ParameterKind::continuous, 0.0 },
        { "release", "Release", "Rele", ParameterKind::continuous, 0.0 },
        { "input", "Input", "Inpu", ParameterKind::continuous, 0.5 },
        { "output", "Output", "Outp", ParameterKind::continuous, 0.5 },
        { "MasterBypassID", "Master Bypass", "Mast", ParameterKind::onOff, 0.0 },
    };

    ASSERT_EQ (parameters.size(), std::size (expected));

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        SCOPED_TRACE (expected[i].id);
        EXPECT_EQ (parameters[i].id, expected[i].id);
        EXPECT_EQ (parameters[i].name, expected[i].name);
        EXPECT_EQ (parameters[i].shortName, expected[i].shortName);
        EXPECT_EQ (parameters[i].kind, expected[i].kind);
        // Every parameter, bypass included, must be automatable.
        EXPECT_TRUE (parameters[i].automatable);
        // Defaults are normalised values, compared within 1e-7 rather than exactly.
        EXPECT_NEAR (parameters[i].defaultNormalised, expected[i].defaultNormalised, 1e-7);
    }
}

TEST (AaxDescription, ACollectionWithoutDescriptorsGetsNoEffect)
{
    // A collection that can never hand out a descriptor.
    struct Exhausted : Collection
    {
        std::unique_ptr<EffectDescription> newDescriptor() override { return nullptr; }
    } collection;

    // The call fails with this code and fills in nothing: no effect, no manufacturer name and a
    // zero version.
    EXPECT_EQ (describePlugIn (collection), -20004);
    EXPECT_TRUE (collection.effects.empty());
    EXPECT_TRUE (collection.manufacturerName.empty());
    EXPECT_EQ (collection.packageVersion, 0u);
}

TEST (AaxComponentWalk, TheResultFollowsTheProcessorsLayoutRule)
{
    // Three rules: equal formats on both sides; mono or stereo in with stereo out; and stereo or
    // 5.1 with equal formats on both sides.
    const auto sameOnBothSides = [] (const juce::AudioProcessor::BusesLayout& l)
    { return l.getMainInputChannelSet() == l.getMainOutputChannelSet(); };
    const auto upmixer = [] (const juce::AudioProcessor::BusesLayout& l)
    {
        return l.getMainOutputChannelSet() == Set::stereo() &&
               (l.getMainInputChannelSet() == Set::mono() || l.getMainInputChannelSet() == Set::stereo());
    };
    const auto surroundOnly = [] (const juce::AudioProcessor::BusesLayout& l)
    {
        return (l.getMainInputChannelSet() == Set::create5point1() || l.getMainInputChannelSet() == Set::stereo()) &&
               l.getMainOutputChannelSet() == l.getMainInputChannelSet();
    };

    // The 5.1 entry's format, unwrapped from the optional result, since 5.1 is in the table.
    const auto fivePointOne = *stems::formatFor (Set::create5point1());

    // Mono in with stereo out needs the input changed to stereo: dropped.
    EXPECT_EQ (stemPairsOf (describeComponents (*std::unique_ptr<juce::AudioProcessor> (createPluginFilter()))),
               (std::vector<std::pair<StemFormat, StemFormat>>{ { stems::mono, stems::mono }, { stems::stereo, stems::stereo } }));
    // The upmixer yields mono to stereo and then stereo to stereo. Mono to mono is absent because
    // the rule turns it down.
    EXPECT_EQ (stemPairsOf (describeComponents (RuleProcessor (upmixer))),
               (std::vector<std::pair<StemFormat, StemFormat>>{ { stems::mono, stems::stereo }, { stems::stereo, stems::stereo } }));
    // Only stereo and 5.1 pass, listed in table order, stereo first.
    EXPECT_EQ (stemPairsOf (describeComponents (RuleProcessor (surroundOnly))),
               (std::vector<std::pair<StemFormat, StemFormat>>{ { stems::stereo, stems::stereo }, { fivePointOne, fivePointOne } }));

    // Every known format on both sides, input in the outer loop, each with the
    // plug-in IDs the default rule gives its position.
    const auto all = describeComponents (RuleProcessor (sameOnBothSides));
    // With equal formats required, each input format passes only with itself as output. That gives
    // one component per table entry, in table order.
    ASSERT_EQ (all.size(), stems::all().size());

    for (size_t i = 0; i < all.size(); ++i)
    {
        const auto& entry = stems::all()[i];
        EXPECT_EQ (all[i].inputStemFormat, entry.format);
        EXPECT_EQ (all[i].outputStemFormat, entry.format);
        // The native plug-in ID must equal plugInIdFor on the same channel set with the AudioSuite
        // flag off.
        EXPECT_EQ (all[i].find (properties::plugInIdNative),
                   static_cast<std::int32_t> (*stems::plugInIdFor (entry.channels, entry.channels, false)));
    }

    // Fixed spot checks at the eighth entry and the last, taken from the inline comments.
    EXPECT_EQ (all[7].find (properties::plugInIdNative), code ("jcii"));      // 5.1, position 8
    EXPECT_EQ (all[33].find (properties::plugInIdAudioSuite), code ("jyII")); // the last, position 34
}

TEST (AaxStemFormats, ThirtyFourDistinctFormatsMonoAndStereoFirst)
{
    const auto& all = stems::all();
    // 34 entries, mono first and stereo second.
    ASSERT_EQ (all.size(), 34u);
    EXPECT_EQ (all[0].format, 0x00000001u);
    EXPECT_EQ (all[0].channels, Set::mono());
    EXPECT_EQ (all[1].format, 0x00010002u);
    EXPECT_EQ (all[1].channels, Set::stereo());

    for (size_t i = 0; i < all.size(); ++i)
    {
        SCOPED_TRACE (all[i].name);
        // The low 16 bits equal the channel count, as in 0x00010002 & 0xffff = 2 for stereo.
        EXPECT_EQ (all[i].format & 0xffffu, static_cast<StemFormat> (all[i].channels.size()));
        // Lookups in both directions must lead back to the same entry.
        EXPECT_EQ (stems::formatFor (all[i].channels), all[i].format);
        EXPECT_EQ (stems::channelSetFor (all[i].format), all[i].channels);

        // Formats and channel sets are pairwise distinct, so each lookup has a single answer.
        for (size_t j = i + 1; j < all.size(); ++j)
        {
            EXPECT_NE (all[i].format, all[j].format) << all[j].name;
            EXPECT_NE (all[i].channels, all[j].channels) << all[j].name;
        }
    }

    // The low bits here claim two channels, but no entry has this format. A one-channel discrete
    // set is likewise not mono and has no format.
    EXPECT_FALSE (stems::channelSetFor (0x00000002).has_value());
    EXPECT_FALSE (stems::formatFor (Set::discreteChannels (1)).has_value());
}

TEST (AaxStemFormats, PlugInIdsFollowTheFrameworksDefaultRule)
{
    struct Case
    {
        Set input, output;
        bool audioSuite;
        const char* expected;
    };

    // The cases cover both the native and AudioSuite flags, a disabled input bus, mixed input and
    // output sizes, 5.1, and ambisonics down to mono.
    const Case cases[] = {
        { Set::mono(), Set::mono(), false, "jcbb" },
        { Set::mono(), Set::mono(), true, "jybb" },
        { Set::stereo(), Set::stereo(), false, "jccc" },
        { Set::stereo(), Set::stereo(), true, "jycc" },
        { Set::disabled(), Set::stereo(), false, "jcac" },
        { Set::mono(), Set::stereo(), true, "jybc" },
        { Set::create5point1(), Set::create5point1(), false, "jcii" },
        { Set::ambisonic (5), Set::mono(), false, "jcIb" },
    };

    for (const auto& c : cases)
    {
        // The result is optional. Every case here must produce an ID.
        const auto id = stems::plugInIdFor (c.input, c.output, c.audioSuite);
        ASSERT_TRUE (id.has_value()) << c.expected;
        EXPECT_EQ (toString (*id), c.expected);
    }

    // A set outside the framework's list has no position, so no ID.
    EXPECT_FALSE (stems::plugInIdFor (Set::discreteChannels (1), Set::mono(), false).has_value());

    // Packing puts the first character in the most significant byte. toString reverses it.
    EXPECT_EQ (fourCC ("Tlmk"), 0x546c6d6bu);
    EXPECT_EQ (toString (0x546c6d6bu), "Tlmk");
    EXPECT_EQ (fourCCFromString ("Crvn"), fourCC ("Crvn"));
    // A string of three characters gives 0 rather than a padded code.
    EXPECT_EQ (fourCCFromString ("Crv"), 0u);
}

TEST (AaxDescribeTool, PrintsWhatTheHostIsToldAsJson)
{
    // The dump is read back with the framework's JSON parser, so the checks see types as well as
    // values.
    const auto parsed = juce::JSON::parse (describePlugInAsJson());
    ASSERT_TRUE (parsed.isObject());

    EXPECT_EQ (parsed["name"], juce::var ("Corvane"));
    EXPECT_EQ (parsed["manufacturer"], juce::var ("Tellmark"));
    EXPECT_EQ (parsed["effectId"], juce::var ("com.Tellmark.Corvane"));
    EXPECT_EQ (static_cast<int> (parsed["category"]), 0x2000);
    EXPECT_EQ (static_cast<int> (parsed["version"]), 0x10300);

    // Two components. Index 1 is the stereo one.
    const auto* components = parsed["components"].getArray();
    ASSERT_NE (components, nullptr);
    ASSERT_EQ (components->size(), 2);
    const auto& stereo = components->getReference (1);
    EXPECT_EQ (static_cast<int> (stereo["inputStemFormat"]), 0x00010002);
    EXPECT_EQ (static_cast<int> (stereo["outputStemFormat"]), 0x00010002);

    // Codes as text, yes/no as booleans, stem formats as numbers, in order.
    const auto* props = stereo["properties"].getArray();
    ASSERT_NE (props, nullptr);
    ASSERT_EQ (props->size(), 10);
    // The type checks make the kind of each value part of the expectation, so a number where a
    // boolean belongs fails even if the two compare equal.
    const juce::var expectedValues[] = { "Tlmk", "Crvn", true, 0x00010002, 0x00010002, false, "jccc", "jycc", true, true };
    const int expectedIds[] = { 11, 12, 60, 51, 52, 151, 13, 14, 304, 309 };

    for (int i = 0; i < 10; ++i)
    {
        const auto& property = props->getReference (i);
        SCOPED_TRACE (expectedIds[i]);
        EXPECT_EQ (static_cast<int> (property["id"]), expectedIds[i]);
        EXPECT_EQ (property["value"].isBool(), expectedValues[i].isBool());
        EXPECT_EQ (property["value"].isString(), expectedValues[i].isString());
        EXPECT_EQ (property["value"], expectedValues[i]);
    }

    const auto* parameters = parsed["parameters"].getArray();
    ASSERT_NE (parameters, nullptr);
    // Six parameters in the description's order. Input is at index 3 and bypass at index 5, with
    // its kind given as text.
    ASSERT_EQ (parameters->size(), 6);
    EXPECT_EQ (parameters->getReference (3)["id"], juce::var ("input"));
    EXPECT_EQ (parameters->getReference (3)["shortName"], juce::var ("Inpu"));
    EXPECT_DOUBLE_EQ (static_cast<double> (parameters->getReference (3)["defaultNormalised"]), 0.5);
    EXPECT_EQ (parameters->getReference (5)["id"], juce::var ("MasterBypassID"));
    EXPECT_EQ (parameters->getReference (5)["name"], juce::var ("Master Bypass"));
    EXPECT_EQ (parameters->getReference (5)["kind"], juce::var ("onOff"));

    const auto* chunks = parsed["chunks"].getArray();
    ASSERT_NE (chunks, nullptr);
    // The chunk ids appear as text, in the same order as the description.
    EXPECT_EQ (*chunks, (juce::Array<juce::var>{ "elck", "juce" }));
}
