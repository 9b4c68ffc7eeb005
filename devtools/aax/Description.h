#pragma once

#include "AaxTypes.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What an AAX host is told about the plug-in when it loads the bundle.
namespace corvane::aax
{
struct Property
{
    PropertyId id;
    std::int32_t value;
};

struct ComponentDescription
{
    StemFormat inputStemFormat = 0;
    StemFormat outputStemFormat = 0;
    std::vector<Property> properties; // in the order the host is given them

    std::optional<std::int32_t> find (PropertyId id) const;
};

enum class ParameterKind
{
    continuous,
    discrete,
    onOff
};

const char* toString (ParameterKind kind) noexcept;

struct ParameterDescription
{
    std::string id;
    std::string name;
    std::string shortName;
    ParameterKind kind = ParameterKind::continuous;
    bool automatable = true;
    double defaultNormalised = 0.0;
};

struct EffectDescription
{
    std::vector<std::string> names; // longest first; the host picks the one that fits
    std::uint32_t category = 0;
    std::vector<ComponentDescription> components;
    std::vector<ParameterDescription> parameters; // as published to each instance
    std::vector<FourCC> chunkIds;                 // by chunk index
    std::vector<std::string> midiNodes;
    std::vector<std::string> meters;
    std::string pageTableFile;
};

// The host's collection: the plug-in asks it for descriptors and adds its effects.
class Collection
{
public:
    struct Effect
    {
        std::string id;
        EffectDescription description;
    };

    virtual ~Collection() = default;

    // Nothing when the host cannot provide one.
    virtual std::unique_ptr<EffectDescription> newDescriptor();

    void addEffect (std::string effectId, std::unique_ptr<EffectDescription> description);

    std::vector<Effect> effects;
    std::string manufacturerName;
    std::vector<std::string> packageNames;
    std::uint32_t packageVersion = 0;
};

// The answer to the bundle's registration: one effect, described with a
// processor made through the plug-in's factory for the purpose.
Result describePlugIn (Collection& collection);

// The full layout the framework settles on for a stem-format pair, starting from
// the processor's current layout; nothing when the processor refuses the pair or
// would have to change the requested input to accept the output.
std::optional<juce::AudioProcessor::BusesLayout> layoutForStemFormats (const juce::AudioProcessor& processor, StemFormat input,
                                                                       StemFormat output);

// Every pair of known stem formats the processor accepts, input in the outer loop.
std::vector<ComponentDescription> describeComponents (const juce::AudioProcessor& processor);

// The processor's parameters as the host sees them, then the layer's own bypass.
std::vector<ParameterDescription> describeParameters (juce::AudioProcessor& processor);
} // namespace corvane::aax
