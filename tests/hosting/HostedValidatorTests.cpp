// What third-party validators check of a plug-in binary and its instances, made
// part of the suite: the exported names, the program list, the metadata links, a
// state that survives randomised parameters, and blocks of odd sizes at every
// common rate, bit for bit as in-process.
#include "DrumSignals.h"
#include "HostedFormatTest.h"
#include "Presets.h"

#include <gtest/gtest.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wpedantic", "-Wzero-as-null-pointer-constant", "-Wsign-conversion", "-Wnon-virtual-dtor",
                                     "-Wextra", "-Wunused-parameter")
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <set>

using namespace hosting;
using corvane::signals::drumPattern;

namespace
{
// The shared library inside a bundle.
juce::File binaryIn (const juce::File& bundle)
{
    const auto found = bundle.findChildFiles (juce::File::findFiles, true, "*.so");
    return found.size() == 1 ? found.getFirst() : juce::File();
}

std::set<std::string> exportedNames (const juce::File& binary)
{
    juce::ChildProcess nm;
    std::set<std::string> names;

    if (!nm.start (juce::StringArray{ "nm", "-D", "--defined-only", "--format=posix", binary.getFullPathName() }))
        return names;

    for (const auto& line : juce::StringArray::fromLines (nm.readAllProcessOutput()))
        if (line.isNotEmpty())
            names.insert (line.upToFirstOccurrenceOf (" ", false, false).toStdString());

    return names;
}

// The programs a VST3 publishes, read from its program lists as a validator does:
// the framework's host lists programs only behind a program-change parameter,
// which a plug-in with one program has not.
juce::StringArray vst3ProgramNames (juce::AudioPluginInstance& plugin)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    plugin.getExtensions (visitor);

    juce::StringArray names;
    Steinberg::Vst::IUnitInfo* units = nullptr;

    if (visitor.component == nullptr ||
        visitor.component->queryInterface (Steinberg::Vst::IUnitInfo::iid, reinterpret_cast<void**> (&units)) != Steinberg::kResultOk)
        return names;

    for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
    {
        Steinberg::Vst::ProgramListInfo info{};

        if (units->getProgramListInfo (list, info) != Steinberg::kResultOk)
            continue;

        for (Steinberg::int32 program = 0; program < info.programCount; ++program)
        {
            Steinberg::Vst::String128 name{};
            units->getProgramName (info.id, program, name);
            names.add (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))));
        }
    }

    units->release();
    return names;
}

class HostedValidation : public HostedInstanceTest
{
};

TEST_P (HostedValidation, ExportsOnlyItsEntryPoints)
{
    const auto binary = binaryIn (artefactFor (GetParam().format, GetParam().product));
    ASSERT_TRUE (binary.existsAsFile());

    const std::set<std::string> expected = GetParam().format == Format::vst3
                                               ? std::set<std::string>{ "GetPluginFactory", "ModuleEntry", "ModuleExit" }
                                               : std::set<std::string>{ "lv2_descriptor", "lv2ui_descriptor" };
    EXPECT_EQ (exportedNames (binary), expected);
}

TEST_P (HostedValidation, ListsOneProgramWithAName)
{
    auto plugin = loadPrepared (44100.0, 512);
    ASSERT_NE (plugin, nullptr);

    if (GetParam().format == Format::vst3)
    {
        EXPECT_EQ (vst3ProgramNames (*plugin), juce::StringArray ("Default"));
        return;
    }

    // An LV2 host lists the bundle's presets as programs: the one program, then the
    // factory presets.
    juce::StringArray names, expected ("Default");
    for (int program = 0; program < plugin->getNumPrograms(); ++program)
        names.add (plugin->getProgramName (program));
    if (GetParam().product == Product::corvane)
        for (const auto& preset : corvane::presetTable)
            expected.add (preset.name);
    names.sort (false);
    expected.sort (false);
    EXPECT_EQ (names, expected);
    EXPECT_EQ (plugin->getCurrentProgram(), 0);
}

// Save, move every parameter somewhere random, restore: every value comes back (to
// within the step the plug-in snaps it to), and saving again gives the same block.
TEST_P (HostedValidation, StateRestoresOverRandomisedParameters)
{
    auto plugin = loadPrepared (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    juce::Random random (7);

    // LV2 carries parameter changes both ways inside the processing call, so a
    // block runs after each change, as in a host that is playing.
    juce::AudioBuffer<float> silence (GetParam().numChannels, 256);
    juce::MidiBuffer midi;
    const auto settle = [&]
    {
        silence.clear();
        plugin->processBlock (silence, midi);
        runMessageLoop (20);
    };
    const auto randomise = [&]
    {
        for (auto* parameter : plugin->getParameters())
            if (parameter != plugin->getBypassParameter())
                parameter->setValueNotifyingHost (random.nextFloat());
        settle();
    };

    for (int round = 0; round < 5; ++round)
    {
        randomise();
        juce::MemoryBlock saved;
        plugin->getStateInformation (saved);
        std::vector<float> before;
        for (auto* parameter : plugin->getParameters())
            before.push_back (parameter->getValue());

        randomise();
        plugin->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        settle();

        for (const auto& info : parameterTableOf (GetParam().product))
        {
            auto* parameter = parameterNamed (*plugin, info.name);
            ASSERT_NE (parameter, nullptr) << info.name;
            // Compared as plain values: an LV2 host spreads the port's range evenly
            // over its parameter, a VST3 host has the plug-in's own (skewed) one.
            const auto range = GetParam().format == Format::lv2
                                   ? juce::NormalisableRange<float> (info.minimum, info.maximum)
                                   : juce::NormalisableRange<float> (info.minimum, info.maximum, 0.0f, info.skew);
            const auto plain = [&range] (float normalised) { return range.convertFrom0to1 (normalised); };
            EXPECT_NEAR (plain (parameter->getValue()), plain (before[static_cast<size_t> (plugin->getParameters().indexOf (parameter))]),
                         0.5f * info.interval)
                << "round " << round << ", " << info.name;
        }

        juce::MemoryBlock again;
        plugin->getStateInformation (again);
        EXPECT_EQ (again, saved) << "round " << round;
    }
}

// Blocks of one sample and, where the format allows it, blocks eight times larger
// than announced, from 22.05 to 192 kHz: the hosted output equals the in-process
// output sample for sample.
TEST_P (HostedValidation, OddBlockSizesAtEveryRateMatchInProcess)
{
    constexpr int announced = 512;

    for (const double rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        // VST3 forbids a host to exceed the block size it announced (JUCE 7.0.5's
        // wrapper then writes past its buffers), so only LV2 gets larger blocks.
        for (const int blockSize : { 1, GetParam().format == Format::lv2 ? announced * 8 : 1 })
        {
            SCOPED_TRACE (std::to_string (rate) + " Hz, blocks of " + std::to_string (blockSize));
            auto plugin = loadPrepared (rate, announced);
            ASSERT_NE (plugin, nullptr);
            const auto reference = createInProcess (GetParam().product);
            ASSERT_TRUE (prepare (*reference, layout(), rate, announced));

            // Every control at 0.7 of its own range; an LV2 host's parameter is spread
            // evenly over the port's plain range, so it gets the same plain value.
            for (const auto& info : parameterTableOf (GetParam().product))
            {
                const juce::NormalisableRange<float> own (info.minimum, info.maximum, 0.0f, info.skew), even (info.minimum, info.maximum);
                parameterNamed (*reference, info.name)->setValueNotifyingHost (0.7f);
                parameterNamed (*plugin, info.name)
                    ->setValueNotifyingHost (GetParam().format == Format::lv2 ? even.convertTo0to1 (own.convertFrom0to1 (0.7f)) : 0.7f);
            }

            const auto input = drumPattern (GetParam().numChannels, blockSize == 1 ? 3000 : announced * 8 * 3, rate);
            const auto expected = render (*reference, input, blockSize);
            const auto actual = render (*plugin, input, blockSize);
            const auto difference = firstDifference (expected, actual);
            EXPECT_EQ (difference.sample, -1) << "channel " << difference.channel << ": in-process " << difference.expected << ", hosted "
                                              << difference.actual;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedValidation,
                          testing::Values (FormatCase{ Format::vst3, 1 }, FormatCase{ Format::vst3, 2 }, FormatCase{ Format::lv2, 2 },
                                           FormatCase{ Format::vst3, 1, Product::studio }, FormatCase{ Format::vst3, 2, Product::studio },
                                           FormatCase{ Format::lv2, 2, Product::studio }),
                          formatCaseName);

// JUCE writes a maker's missing website and e-mail as empty links, which hosts
// resolve to the manifest file itself.
TEST (HostedMetadata, Lv2ManifestsHaveNoEmptyLinks)
{
    for (const auto product : { Product::corvane, Product::studio })
    {
        const auto bundle = artefactFor (Format::lv2, product);

        if (bundle == juce::File())
            continue;

        for (const auto& ttl : bundle.findChildFiles (juce::File::findFiles, false, "*.ttl"))
            EXPECT_FALSE (ttl.loadFileAsString().contains ("<>")) << bundle.getFileName() << "/" << ttl.getFileName();
    }
}
} // namespace
