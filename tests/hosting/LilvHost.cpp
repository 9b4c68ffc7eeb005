#include "LilvHost.h"

#include "Lv2InlineDisplay.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>

namespace lilvhost
{
namespace
{
// The lilv functions this host calls, from Debian's library.
struct Lilv
{
#define CORVANE_LILV_FUNCTIONS(X)                                                                                                          \
    X (lilv_world_new)                                                                                                                     \
    X (lilv_world_free)                                                                                                                    \
    X (lilv_world_load_bundle)                                                                                                             \
    X (lilv_world_get_all_plugins)                                                                                                         \
    X (lilv_plugins_get_by_uri)                                                                                                            \
    X (lilv_new_uri)                                                                                                                       \
    X (lilv_node_free)                                                                                                                     \
    X (lilv_node_as_string)                                                                                                                \
    X (lilv_plugin_get_num_ports)                                                                                                          \
    X (lilv_plugin_get_port_by_index)                                                                                                      \
    X (lilv_plugin_get_port_ranges_float)                                                                                                  \
    X (lilv_port_get_symbol)                                                                                                               \
    X (lilv_port_is_a)                                                                                                                     \
    X (lilv_port_has_property)                                                                                                             \
    X (lilv_plugin_get_value)                                                                                                              \
    X (lilv_nodes_get_first)                                                                                                               \
    X (lilv_nodes_free)                                                                                                                    \
    X (lilv_node_as_int)                                                                                                                   \
    X (lilv_plugin_get_author_name)                                                                                                        \
    X (lilv_plugin_instantiate)                                                                                                            \
    X (lilv_instance_free)                                                                                                                 \
    X (lilv_state_new_from_instance)                                                                                                       \
    X (lilv_state_new_from_string)                                                                                                         \
    X (lilv_state_restore)                                                                                                                 \
    X (lilv_state_to_string)                                                                                                               \
    X (lilv_state_free)                                                                                                                    \
    X (lilv_free)

#define CORVANE_LILV_POINTER(name) decltype (&::name) name = nullptr;
    CORVANE_LILV_FUNCTIONS (CORVANE_LILV_POINTER)

    Lilv()
    {
        library = dlopen ("liblilv-0.so.0", RTLD_NOW | RTLD_LOCAL);

        if (library == nullptr)
            throw std::runtime_error (std::string ("cannot open Debian's lilv: ") + dlerror());

#define CORVANE_LILV_LOOKUP(name)                                                                                                          \
    name = reinterpret_cast<decltype (&::name)> (dlsym (library, #name));                                                                  \
    if (name == nullptr)                                                                                                                   \
        throw std::runtime_error ("lilv lacks " #name);
        CORVANE_LILV_FUNCTIONS (CORVANE_LILV_LOOKUP)
    }

    void* library = nullptr;
};

const Lilv& lilv()
{
    static const Lilv loaded;
    return loaded;
}

// URIDs as a host hands them out: any thread, never on the audio path.
class UridMap
{
public:
    UridMap()
    {
        mapFeature.handle = this;
        mapFeature.map = [] (LV2_URID_Map_Handle handle, const char* uri) { return static_cast<UridMap*> (handle)->map (uri); };
        unmapFeature.handle = this;
        unmapFeature.unmap = [] (LV2_URID_Unmap_Handle handle, LV2_URID urid) { return static_cast<UridMap*> (handle)->unmap (urid); };
    }

    LV2_URID map (const char* uri)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto [position, added] = ids.emplace (uri, static_cast<LV2_URID> (uris.size() + 1));

        if (added)
            uris.push_back (&position->first);

        return position->second;
    }

    const char* unmap (LV2_URID urid)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return urid >= 1 && urid <= uris.size() ? uris[urid - 1]->c_str() : nullptr;
    }

    LV2_URID_Map mapFeature{};
    LV2_URID_Unmap unmapFeature{};

private:
    std::mutex mutex;
    std::map<std::string, LV2_URID> ids;
    std::vector<const std::string*> uris;
};
} // namespace

struct Plugin::Impl
{
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    UridMap urids;
    std::int32_t maximumBlock = 0, nominalBlock = 0;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature{ LV2_URID__map, nullptr }, unmapFeature{ LV2_URID__unmap, nullptr },
        optionsFeature{ LV2_OPTIONS__options, nullptr };
    // queue_draw is called on the audio thread: it only counts.
    std::atomic<int> drawsQueued{ 0 };
    corvane::lv2::InlineDisplayQueueDraw queueDraw{ this, [] (void* handle) { static_cast<Impl*> (handle)->drawsQueued.fetch_add (1); } };
    LV2_Feature queueDrawFeature{ corvane::lv2::inlineDisplayQueueDrawUri, &queueDraw };
    std::vector<const LV2_Feature*> features;

    std::vector<std::string> symbols;
    std::vector<float> values;
    std::vector<bool> isControlInput, isAudio, isInput;
    std::vector<PortFacts> facts;
    std::vector<Range> ranges;
    // Event ports get sequence buffers, as hosts give them (8-byte aligned).
    std::map<std::uint32_t, std::vector<std::uint64_t>> sequences;
    static constexpr size_t sequenceBytes = 4096;
    LV2_URID sequenceType = 0, chunkType = 0;
    int minorVersion = -1, microVersion = -1;
    std::string maintainer;
    std::vector<std::uint32_t> audioInputs, audioOutputs;

    // What lilv's port-value callbacks get to see.
    struct StateAccess
    {
        Impl* impl;
        LV2_URID floatType;
    };

    // The port's index, or -1 when the plug-in has no port of that symbol.
    int find (const std::string& symbol) const
    {
        for (size_t i = 0; i < symbols.size(); ++i)
            if (symbols[i] == symbol)
                return static_cast<int> (i);

        return -1;
    }

    size_t indexOf (const std::string& symbol) const
    {
        const auto index = find (symbol);

        if (index < 0)
            throw std::out_of_range ("no port " + symbol);

        return static_cast<size_t> (index);
    }

    ~Impl()
    {
        if (instance != nullptr)
            lilv().lilv_instance_free (instance);
        if (world != nullptr)
            lilv().lilv_world_free (world);
    }
};

Plugin::Plugin (const juce::File& bundle, const char* uri, double sampleRate, const HostOffer& offer) : impl (std::make_unique<Impl>())
{
    try
    {
        const auto& l = lilv();
        auto& s = *impl;
        s.world = l.lilv_world_new();

        auto* bundleUri = l.lilv_new_uri (s.world, ("file://" + bundle.getFullPathName().toStdString() + "/").c_str());
        l.lilv_world_load_bundle (s.world, bundleUri);
        l.lilv_node_free (bundleUri);

        auto* pluginUri = l.lilv_new_uri (s.world, uri);
        s.plugin = l.lilv_plugins_get_by_uri (l.lilv_world_get_all_plugins (s.world), pluginUri);
        l.lilv_node_free (pluginUri);

        if (s.plugin == nullptr)
        {
            failure = std::string ("no plug-in ") + uri + " in " + bundle.getFullPathName().toStdString();
            return;
        }

        auto* controlClass = l.lilv_new_uri (s.world, LV2_CORE__ControlPort);
        auto* audioClass = l.lilv_new_uri (s.world, LV2_CORE__AudioPort);
        auto* inputClass = l.lilv_new_uri (s.world, LV2_CORE__InputPort);
        auto* atomClass = l.lilv_new_uri (s.world, LV2_ATOM__AtomPort);
        auto* optional = l.lilv_new_uri (s.world, LV2_CORE__connectionOptional);
        const auto numPorts = l.lilv_plugin_get_num_ports (s.plugin);
        std::vector<float> minima (numPorts), maxima (numPorts), defaults (numPorts);
        l.lilv_plugin_get_port_ranges_float (s.plugin, minima.data(), maxima.data(), defaults.data());

        for (std::uint32_t i = 0; i < numPorts; ++i)
        {
            const auto* port = l.lilv_plugin_get_port_by_index (s.plugin, i);
            s.symbols.push_back (l.lilv_node_as_string (l.lilv_port_get_symbol (s.plugin, port)));
            const bool input = l.lilv_port_is_a (s.plugin, port, inputClass);
            const bool audio = l.lilv_port_is_a (s.plugin, port, audioClass);
            s.isInput.push_back (input);
            s.isAudio.push_back (audio);
            const bool control = l.lilv_port_is_a (s.plugin, port, controlClass);
            const bool atom = l.lilv_port_is_a (s.plugin, port, atomClass);
            s.isControlInput.push_back (input && control);
            s.facts.push_back ({ s.symbols.back(), input,
                                 audio     ? PortFacts::audio
                                 : control ? PortFacts::control
                                 : atom    ? PortFacts::atom
                                           : PortFacts::other,
                                 l.lilv_port_has_property (s.plugin, port, optional) });
            s.ranges.push_back ({ minima[i], maxima[i], defaults[i] });
            s.values.push_back (std::isnan (defaults[i]) ? 0.0f : defaults[i]);

            if (audio)
                (input ? s.audioInputs : s.audioOutputs).push_back (i);
        }

        l.lilv_node_free (controlClass);
        l.lilv_node_free (audioClass);
        l.lilv_node_free (inputClass);
        l.lilv_node_free (atomClass);
        l.lilv_node_free (optional);

        const auto versionPart = [&] (const char* predicateUri)
        {
            auto* predicate = l.lilv_new_uri (s.world, predicateUri);
            auto* values = l.lilv_plugin_get_value (s.plugin, predicate);
            const auto* first = values != nullptr ? l.lilv_nodes_get_first (values) : nullptr;
            const int value = first != nullptr ? l.lilv_node_as_int (first) : -1;
            l.lilv_nodes_free (values);
            l.lilv_node_free (predicate);
            return value;
        };
        s.minorVersion = versionPart (LV2_CORE__minorVersion);
        s.microVersion = versionPart (LV2_CORE__microVersion);

        if (auto* author = l.lilv_plugin_get_author_name (s.plugin))
        {
            s.maintainer = l.lilv_node_as_string (author);
            l.lilv_node_free (author);
        }

        s.sequenceType = s.urids.map (LV2_ATOM__Sequence);
        s.chunkType = s.urids.map (LV2_ATOM__Chunk);

        if (offer.features)
        {
            s.mapFeature.data = &s.urids.mapFeature;
            s.unmapFeature.data = &s.urids.unmapFeature;
            s.maximumBlock = offer.maximumBlockLength;
            s.nominalBlock = offer.nominalBlockLength;
            const auto intType = s.urids.map (LV2_ATOM__Int);

            if (s.maximumBlock > 0)
                s.options.push_back ({ LV2_OPTIONS_INSTANCE, 0, s.urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (std::int32_t), intType,
                                       &s.maximumBlock });
            if (s.nominalBlock > 0)
                s.options.push_back ({ LV2_OPTIONS_INSTANCE, 0, s.urids.map (LV2_BUF_SIZE__nominalBlockLength), sizeof (std::int32_t),
                                       intType, &s.nominalBlock });

            s.options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
            s.optionsFeature.data = s.options.data();
            s.features = { &s.mapFeature, &s.unmapFeature, &s.optionsFeature };
        }

        if (offer.inlineDisplay)
            s.features.push_back (&s.queueDrawFeature);

        s.features.push_back (nullptr);
        s.instance = l.lilv_plugin_instantiate (s.plugin, sampleRate, s.features.data());

        if (s.instance == nullptr)
        {
            failure = "the plug-in refused to instantiate";
            return;
        }

        for (std::uint32_t i = 0; i < numPorts; ++i)
        {
            if (s.facts[i].kind == PortFacts::atom)
            {
                auto& buffer = s.sequences[i];
                buffer.assign (Impl::sequenceBytes / sizeof (std::uint64_t), 0);
                lilv_instance_connect_port (s.instance, i, buffer.data());
            }
            else if (!s.isAudio[i])
            {
                lilv_instance_connect_port (s.instance, i, &s.values[i]);
            }
        }
    }
    catch (const std::exception& e)
    {
        failure = e.what();
    }
}

Plugin::~Plugin()
{
    if (impl->instance != nullptr)
        lilv_instance_deactivate (impl->instance);
}

float& Plugin::control (const std::string& symbol) { return impl->values[impl->indexOf (symbol)]; }

Plugin::Range Plugin::range (const std::string& symbol) const { return impl->ranges[impl->indexOf (symbol)]; }

std::vector<std::string> Plugin::symbols() const { return impl->symbols; }

void Plugin::activate() { lilv_instance_activate (impl->instance); }

void Plugin::run (const float* const* in, float* const* out, int numSamples)
{
    auto& s = *impl;

    for (size_t channel = 0; channel < s.audioInputs.size(); ++channel)
    {
        // The ports take non-const buffers; an LV2 plug-in never writes its inputs.
        lilv_instance_connect_port (s.instance, s.audioInputs[channel], const_cast<float*> (in[channel]));
        lilv_instance_connect_port (s.instance, s.audioOutputs[channel], out[channel]);
    }

    // Inputs: an empty sequence; outputs: the space the plug-in may fill.
    for (auto& [index, buffer] : s.sequences)
    {
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (buffer.data());
        sequence->atom.type = s.isInput[index] ? s.sequenceType : s.chunkType;
        sequence->atom.size = s.isInput[index] ? sizeof (LV2_Atom_Sequence_Body) : Impl::sequenceBytes - sizeof (LV2_Atom);
        sequence->body = { 0, 0 };
    }

    lilv_instance_run (s.instance, static_cast<std::uint32_t> (numSamples));
}

std::vector<PortFacts> Plugin::ports() const { return impl->facts; }

std::pair<int, int> Plugin::version() const { return { impl->minorVersion, impl->microVersion }; }

std::string Plugin::maintainer() const { return impl->maintainer; }

bool Plugin::eventOutputIsEmptySequence (const std::string& symbol) const
{
    const auto index = static_cast<std::uint32_t> (impl->indexOf (symbol));
    const auto found = impl->sequences.find (index);

    if (found == impl->sequences.end())
        return false;

    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (found->second.data());
    return sequence->atom.type == impl->sequenceType && sequence->atom.size == sizeof (LV2_Atom_Sequence_Body);
}

juce::AudioBuffer<float> Plugin::render (const juce::AudioBuffer<float>& input, const std::vector<int>& blockSizes,
                                         const std::function<void (int)>& beforeBlock)
{
    juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());
    const int total = input.getNumSamples();

    for (int start = 0, block = 0; start < total; ++block)
    {
        const int length = juce::jmin (blockSizes[static_cast<size_t> (block) % blockSizes.size()], total - start);

        if (beforeBlock)
            beforeBlock (block);

        const float* in[] = { input.getReadPointer (0, start), input.getReadPointer (1, start) };
        float* out[] = { output.getWritePointer (0, start), output.getWritePointer (1, start) };
        run (in, out, length);
        start += length;
    }

    return output;
}

juce::Image Plugin::renderInlineDisplay (int width, int maximumHeight)
{
    const auto* display = static_cast<const corvane::lv2::InlineDisplayInterface*> (
        lilv_instance_get_extension_data (impl->instance, corvane::lv2::inlineDisplayInterfaceUri));

    if (display == nullptr)
        return {};

    const auto* surface = display->render (lilv_instance_get_handle (impl->instance), static_cast<std::uint32_t> (width),
                                           static_cast<std::uint32_t> (maximumHeight));

    if (surface == nullptr || surface->data == nullptr || surface->width <= 0 || surface->height <= 0)
        return {};

    // Cairo's ARGB32 is the framework's ARGB pixel: premultiplied, one native word.
    juce::Image picture (juce::Image::ARGB, surface->width, surface->height, false);
    const juce::Image::BitmapData bits (picture, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < surface->height; ++y)
        std::memcpy (bits.getLinePointer (y), surface->data + y * surface->stride, static_cast<size_t> (surface->width) * 4);

    return picture;
}

int Plugin::drawsQueued() const noexcept { return impl->drawsQueued.load(); }

std::string Plugin::saveState()
{
    const auto& l = lilv();
    auto& s = *impl;
    Impl::StateAccess access{ &s, s.urids.map (LV2_ATOM__Float) };

    const auto getValue = [] (const char* symbol, void* user, std::uint32_t* size, std::uint32_t* type) -> const void*
    {
        auto& a = *static_cast<Impl::StateAccess*> (user);
        const auto index = a.impl->find (symbol);

        if (index < 0 || !a.impl->isControlInput[static_cast<size_t> (index)])
            return nullptr;

        *size = sizeof (float);
        *type = a.floatType;
        return &a.impl->values[static_cast<size_t> (index)];
    };

    auto* state = l.lilv_state_new_from_instance (s.plugin, s.instance, &s.urids.mapFeature, nullptr, nullptr, nullptr, nullptr, getValue,
                                                  &access, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, s.features.data());

    if (state == nullptr)
        return {};

    auto* text = l.lilv_state_to_string (s.world, &s.urids.mapFeature, &s.urids.unmapFeature, state, "urn:corvane:test:session", nullptr);
    std::string result = text != nullptr ? text : "";
    l.lilv_free (text);
    l.lilv_state_free (state);
    return result;
}

bool Plugin::restoreState (const std::string& text)
{
    const auto& l = lilv();
    auto& s = *impl;
    auto* state = l.lilv_state_new_from_string (s.world, &s.urids.mapFeature, text.c_str());

    if (state == nullptr)
        return false;

    Impl::StateAccess access{ &s, s.urids.map (LV2_ATOM__Float) };
    const auto setValue = [] (const char* symbol, void* user, const void* value, std::uint32_t size, std::uint32_t type)
    {
        // A session may name ports an earlier build had (the framework's free-wheeling port).
        auto& a = *static_cast<Impl::StateAccess*> (user);
        const auto index = a.impl->find (symbol);

        if (index >= 0 && type == a.floatType && size == sizeof (float))
            std::memcpy (&a.impl->values[static_cast<size_t> (index)], value, sizeof (float));
    };

    l.lilv_state_restore (state, s.instance, setValue, &access, 0, s.features.data());
    l.lilv_state_free (state);
    return true;
}
} // namespace lilvhost
