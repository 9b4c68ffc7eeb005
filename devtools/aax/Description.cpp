#include "Description.h"

#include "CorvaneIdentity.h"
#include "StemFormats.h"

namespace corvane::aax
{
namespace
{
constexpr int maxNameLength = 31;
constexpr int shortNameLength = 4;

std::int32_t codeValue (FourCC code) { return static_cast<std::int32_t> (code); }

FourCC identityCode (const char* text) { return fourCCFromString (text); }

std::optional<ComponentDescription> describeComponent (const juce::AudioProcessor& processor, StemFormat input, StemFormat output)
{
    const auto layout = layoutForStemFormats (processor, input, output);

    if (!layout)
        return std::nullopt;

    const auto mainIn = layout->getMainInputChannelSet();
    const auto mainOut = layout->getMainOutputChannelSet();
    const auto nativeId = stems::plugInIdFor (mainIn, mainOut, false);
    const auto audioSuiteId = stems::plugInIdFor (mainIn, mainOut, true);

    if (!nativeId || !audioSuiteId)
        return std::nullopt;

    ComponentDescription component;
    component.inputStemFormat = input;
    component.outputStemFormat = output;
    component.properties = {
        { properties::manufacturerId, codeValue (identityCode (identity::manufacturerCode)) },
        { properties::productId, codeValue (identityCode (identity::pluginCode)) },
        { properties::canBypass, 1 },
        { properties::inputStemFormat, static_cast<std::int32_t> (input) },
        { properties::outputStemFormat, static_cast<std::int32_t> (output) },
        { properties::usesClientGui, processor.hasEditor() ? 0 : 1 },
        { properties::plugInIdNative, codeValue (*nativeId) },
        { properties::plugInIdAudioSuite, codeValue (*audioSuiteId) },
        { properties::multiMonoSupport, 1 },
        { properties::observesTransportState, 1 },
    };
    return component;
}

bool isMeter (const juce::AudioProcessorParameter& parameter)
{
    // Meter categories form their own group in the framework's numbering.
    return (static_cast<int> (parameter.getCategory()) >> 16) == 2;
}

ParameterKind kindOf (const juce::AudioProcessorParameter& parameter)
{
    if (parameter.isBoolean())
        return ParameterKind::onOff;

    return parameter.isDiscrete() ? ParameterKind::discrete : ParameterKind::continuous;
}
} // namespace

std::optional<std::int32_t> ComponentDescription::find (PropertyId id) const
{
    for (const auto& property : properties)
        if (property.id == id)
            return property.value;

    return std::nullopt;
}

const char* toString (ParameterKind kind) noexcept
{
    switch (kind)
    {
    case ParameterKind::continuous:
        return "continuous";
    case ParameterKind::discrete:
        return "discrete";
    case ParameterKind::onOff:
        return "onOff";
    }

    return "";
}

std::unique_ptr<EffectDescription> Collection::newDescriptor() { return std::make_unique<EffectDescription>(); }

void Collection::addEffect (std::string effectId, std::unique_ptr<EffectDescription> description)
{
    effects.push_back ({ std::move (effectId), std::move (*description) });
}

std::optional<juce::AudioProcessor::BusesLayout> layoutForStemFormats (const juce::AudioProcessor& processor, StemFormat input,
                                                                       StemFormat output)
{
    const auto inputSet = stems::channelSetFor (input);
    const auto outputSet = stems::channelSetFor (output);

    if (!inputSet || !outputSet)
        return std::nullopt;

    // The framework settles each main bus in turn, each step starting from the
    // layout the previous one left, as the processor's own rule allows.
    auto layout = processor.getBusesLayout();
    const auto* inputBus = processor.getBus (true, 0);
    const auto* outputBus = processor.getBus (false, 0);

    if (inputBus != nullptr && !inputBus->isLayoutSupported (*inputSet, &layout))
        return std::nullopt;

    if (outputBus != nullptr && !outputBus->isLayoutSupported (*outputSet, &layout))
        return std::nullopt;

    if (inputBus != nullptr && layout.getMainInputChannelSet() != *inputSet)
        return std::nullopt;

    if (!processor.checkBusesLayoutSupported (layout))
        return std::nullopt;

    return layout;
}

std::vector<ComponentDescription> describeComponents (const juce::AudioProcessor& processor)
{
    std::vector<ComponentDescription> components;

    for (const auto& input : stems::all())
        for (const auto& output : stems::all())
            if (auto component = describeComponent (processor, input.format, output.format))
                components.push_back (std::move (*component));

    return components;
}

std::vector<ParameterDescription> describeParameters (juce::AudioProcessor& processor)
{
    std::vector<ParameterDescription> parameters;

    for (auto* parameter : processor.getParameters())
    {
        if (isMeter (*parameter))
            continue;

        ParameterDescription description;

        if (const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (parameter))
            description.id = hosted->getParameterID().toStdString();
        else
            description.id = juce::String (parameter->getParameterIndex()).toStdString();

        const auto name = parameter->getName (maxNameLength);
        description.name = name.toStdString();
        description.shortName = name.substring (0, shortNameLength).toStdString();
        description.kind = kindOf (*parameter);
        description.automatable = parameter->isAutomatable();
        description.defaultNormalised = static_cast<double> (parameter->getDefaultValue());
        parameters.push_back (std::move (description));
    }

    parameters.push_back ({ masterBypassId, masterBypassName, juce::String (masterBypassName).substring (0, shortNameLength).toStdString(),
                            ParameterKind::onOff, true, 0.0 });
    return parameters;
}

Result describePlugIn (Collection& collection)
{
    auto descriptor = collection.newDescriptor();

    if (descriptor == nullptr)
        return errors::noDescriptor;

    const std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());

    auto names = processor->getAlternateDisplayNames();
    names.insert (0, identity::productName);
    names.removeDuplicates (false);

    for (const auto& name : names)
        descriptor->names.push_back (name.toStdString());

    descriptor->category = identity::aaxCategory;
    descriptor->components = describeComponents (*processor);
    descriptor->parameters = describeParameters (*processor);
    descriptor->chunkIds = { parameterChunkId, stateChunkId };

    if (processor->acceptsMidi())
        descriptor->midiNodes.push_back (identity::productName);

    if (processor->producesMidi())
        descriptor->midiNodes.push_back (std::string (identity::productName) + " Out");

    for (auto* parameter : processor->getParameters())
        if (isMeter (*parameter))
            descriptor->meters.push_back (parameter->getName (maxNameLength).toStdString());

    // The page table stays empty: the processor names no page file.
    collection.addEffect (identity::bundleId, std::move (descriptor));
    collection.manufacturerName = identity::companyName;
    collection.packageNames = { identity::description, identity::productName };
    collection.packageVersion = static_cast<std::uint32_t> (identity::versionNumber);
    return errors::none;
}
} // namespace corvane::aax
