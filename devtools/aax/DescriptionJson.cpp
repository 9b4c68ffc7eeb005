#include "DescriptionJson.h"

#include "StemFormats.h"

namespace corvane::aax
{
namespace
{
juce::var text (const std::string& s) { return juce::String (s); }

juce::var codeText (FourCC code) { return text (toString (code)); }

juce::var propertyValue (const Property& property)
{
    switch (properties::kindOf (property.id))
    {
    case properties::ValueKind::code:
        return codeText (static_cast<FourCC> (property.value));
    case properties::ValueKind::boolean:
        return property.value != 0;
    case properties::ValueKind::number:
        return property.value;
    }

    return property.value;
}

juce::var componentJson (const ComponentDescription& component)
{
    juce::Array<juce::var> props;

    for (const auto& property : component.properties)
    {
        auto* p = new juce::DynamicObject();
        p->setProperty ("id", property.id);
        p->setProperty ("name", properties::nameOf (property.id));
        p->setProperty ("value", propertyValue (property));
        props.add (p);
    }

    auto* c = new juce::DynamicObject();
    c->setProperty ("inputStemFormat", static_cast<juce::int64> (component.inputStemFormat));
    c->setProperty ("inputStemFormatName", stems::nameOf (component.inputStemFormat));
    c->setProperty ("outputStemFormat", static_cast<juce::int64> (component.outputStemFormat));
    c->setProperty ("outputStemFormatName", stems::nameOf (component.outputStemFormat));
    c->setProperty ("properties", props);
    return c;
}

juce::var parameterJson (const ParameterDescription& parameter)
{
    auto* p = new juce::DynamicObject();
    p->setProperty ("id", text (parameter.id));
    p->setProperty ("name", text (parameter.name));
    p->setProperty ("shortName", text (parameter.shortName));
    p->setProperty ("kind", toString (parameter.kind));
    p->setProperty ("automatable", parameter.automatable);
    p->setProperty ("defaultNormalised", parameter.defaultNormalised);
    return p;
}

juce::var textList (const std::vector<std::string>& items)
{
    juce::Array<juce::var> list;

    for (const auto& item : items)
        list.add (text (item));

    return list;
}
} // namespace

juce::var toJson (const Collection& collection)
{
    if (collection.effects.empty())
        return {};

    const auto& effect = collection.effects.front();
    const auto& description = effect.description;

    juce::Array<juce::var> components, parameters, chunks;

    for (const auto& component : description.components)
        components.add (componentJson (component));

    for (const auto& parameter : description.parameters)
        parameters.add (parameterJson (parameter));

    for (const auto chunkId : description.chunkIds)
        chunks.add (codeText (chunkId));

    auto* root = new juce::DynamicObject();
    root->setProperty ("name", description.names.empty() ? juce::var (juce::String()) : text (description.names.front()));
    root->setProperty ("names", textList (description.names));
    root->setProperty ("manufacturer", text (collection.manufacturerName));
    root->setProperty ("packageNames", textList (collection.packageNames));
    root->setProperty ("effectId", text (effect.id));
    root->setProperty ("category", static_cast<juce::int64> (description.category));
    root->setProperty ("version", static_cast<juce::int64> (collection.packageVersion));
    root->setProperty ("components", components);
    root->setProperty ("parameters", parameters);
    root->setProperty ("chunks", chunks);
    root->setProperty ("midiNodes", textList (description.midiNodes));
    root->setProperty ("meters", textList (description.meters));
    root->setProperty ("pageTableFile", text (description.pageTableFile));
    return root;
}

juce::String describePlugInAsJson()
{
    Collection collection;

    if (describePlugIn (collection) != errors::none)
        return {};

    return juce::JSON::toString (toJson (collection));
}
} // namespace corvane::aax
