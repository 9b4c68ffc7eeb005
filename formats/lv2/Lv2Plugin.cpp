// A plug-in (Corvane or Corvane Studio, whichever this is compiled for) as an LV2
// plug-in: control ports for the parameters, any block size, the saved state
// through the state interface. The port layout is in Lv2Ports.h, the
// Turtle description is generated from the same tables (TtlGenerator.cpp).
#include "Lv2Hosted.h"
#include "Lv2InlineDisplay.h"
#include "Lv2InstanceAccess.h"
#include "Lv2MessageThread.h"
#include "Lv2Ports.h"
#include "Lv2Processor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace
{
using namespace corvane;
namespace product = corvane::lv2::product;

struct HostFeatures
{
    LV2_URID_Map* map = nullptr;
    const LV2_Options_Option* options = nullptr;
    const lv2::InlineDisplayQueueDraw* queueDraw = nullptr;
};

HostFeatures findFeatures (const LV2_Feature* const* features)
{
    HostFeatures found;

    for (auto* const* feature = features; feature != nullptr && *feature != nullptr; ++feature)
    {
        if (std::strcmp ((*feature)->URI, LV2_URID__map) == 0)
            found.map = static_cast<LV2_URID_Map*> ((*feature)->data);
        else if (std::strcmp ((*feature)->URI, LV2_OPTIONS__options) == 0)
            found.options = static_cast<const LV2_Options_Option*> ((*feature)->data);
        else if (product::hasInlineDisplay && std::strcmp ((*feature)->URI, lv2::inlineDisplayQueueDrawUri) == 0)
            found.queueDraw = static_cast<const lv2::InlineDisplayQueueDraw*> ((*feature)->data);
    }

    return found;
}

// The largest block the host announces (its maximum, else its usual size), or a
// default when it names none; beyond it the processor works in pieces.
int maximumBlockSize (const HostFeatures& host)
{
    if (host.map == nullptr || host.options == nullptr)
        return lv2::defaultMaximumBlock;

    const auto map = [&host] (const char* uri) { return host.map->map (host.map->handle, uri); };
    const auto intType = map (LV2_ATOM__Int);
    const auto maximumKey = map (LV2_BUF_SIZE__maxBlockLength);
    const auto nominalKey = map (LV2_BUF_SIZE__nominalBlockLength);
    std::int32_t maximum = 0, nominal = 0;

    for (auto* option = host.options; option->key != 0 || option->value != nullptr; ++option)
    {
        if (option->type != intType || option->size != sizeof (std::int32_t) || option->value == nullptr)
            continue;

        std::int32_t value = 0;
        std::memcpy (&value, option->value, sizeof (value));

        if (option->key == maximumKey)
            maximum = value;
        else if (option->key == nominalKey)
            nominal = value;
    }

    const auto announced = maximum > 0 ? maximum : nominal;
    return announced > 0 ? std::min (static_cast<int> (announced), lv2::largestPreparedBlock) : lv2::defaultMaximumBlock;
}

class Instance
{
public:
    Instance (double rate, const HostFeatures& host) :
        sampleRate (rate), maximumBlock (maximumBlockSize (host)), map (host.map), queueDraw (host.queueDraw),
        processor (dynamic_cast<product::Processor&> (*processorOwner))
    {
        // The processor starts at the defaults, and so do the host's ports.
        for (size_t i = 0; i < product::numParameters; ++i)
            applied[i].store (product::parameterTable[i].defaultValue, std::memory_order_relaxed);

        if (map != nullptr)
        {
            stateKey = map->map (map->handle, lv2::stateKey().c_str());
            stringType = map->map (map->handle, LV2_ATOM__String);
            sequenceType = map->map (map->handle, LV2_ATOM__Sequence);
        }

        prepare();
    }

    void connect (std::uint32_t port, void* data)
    {
        if (port < lv2::firstAudioOutput)
            inputs[port - lv2::firstAudioInput] = static_cast<const float*> (data);
        else if (port < lv2::eventInputPort)
            outputs[port - lv2::firstAudioOutput] = static_cast<float*> (data);
        else if (port == lv2::eventOutputPort)
            events = static_cast<LV2_Atom_Sequence*> (data);
        else if (port == lv2::latencyPort)
            latency = static_cast<float*> (data);
        else if (port == lv2::freeWheelingPort)
            freeWheeling = static_cast<const float*> (data);
        else if (port == lv2::enabledPort)
            enabled = static_cast<const float*> (data);
        else if (lv2::isControlPort (port))
            controls[port - lv2::firstControlPort] = static_cast<const float*> (data);
    }

    // LV2 resets a plug-in on activation, as a host's prepareToPlay does.
    void activate()
    {
        processor.catchUpWithAudioThread();
        prepare();
    }

    void run (std::uint32_t numSamples)
    {
        applyControlPorts();

        if (latency != nullptr)
            *latency = static_cast<float> (processor.getLatencySamples());

        if (freeWheeling != nullptr)
            processor.setNonRealtime (*freeWheeling > 0.5f);

        // An empty sequence: the host reads what the output port holds.
        if (events != nullptr)
        {
            events->atom.type = sequenceType;
            events->atom.size = sizeof (LV2_Atom_Sequence_Body);
            events->body.unit = 0;
            events->body.pad = 0;
        }

        if (numSamples == 0 || outputs[0] == nullptr || outputs[1] == nullptr)
            return;

        copyInputsToOutputs (static_cast<size_t> (numSamples));
        juce::AudioBuffer<float> audio (outputs.data(), static_cast<int> (lv2::numChannels), static_cast<int> (numSamples));

        const bool active = enabled == nullptr || *enabled > 0.5f;

        if (active)
            processor.processBlock (audio, midi);
        else
            processor.processBlockBypassed (audio, midi);

        // Only a host with the inline display pays the pass over the block's gains.
        if (queueDraw != nullptr)
            traceGain (active ? product::inlineDisplayGain (processor) : 1.0f, numSamples);
    }

    // The host's GUI thread: the inline display's picture of the gain trace.
    lv2::InlineDisplaySurface* renderInlineDisplay (std::uint32_t width, std::uint32_t maximumHeight)
    {
        return picture.render (trace.read(), static_cast<int> (std::min (width, 4096u)),
                               static_cast<int> (std::min (maximumHeight, 4096u)));
    }

    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle)
    {
        if (map == nullptr)
            return LV2_STATE_ERR_NO_FEATURE;

        processor.catchUpWithAudioThread();
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        const auto text = block.toBase64Encoding();
        return store (handle, stateKey, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, stringType,
                      LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
    }

    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
    {
        if (map == nullptr)
            return LV2_STATE_ERR_NO_FEATURE;

        size_t size = 0;
        std::uint32_t type = 0, flags = 0;
        const auto* data = static_cast<const char*> (retrieve (handle, stateKey, &size, &type, &flags));

        if (data == nullptr)
            return LV2_STATE_ERR_NO_PROPERTY;

        if (type != stringType)
            return LV2_STATE_ERR_BAD_TYPE;

        processor.catchUpWithAudioThread();
        juce::MemoryBlock block;
        block.fromBase64Encoding (juce::String::fromUTF8 (data, static_cast<int> (strnlen (data, size))));
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        return LV2_STATE_SUCCESS;
    }

    std::optional<float> heldAgainstPort (size_t index, float portValue) const
    {
        if (index >= product::numParameters || portValue != applied[index].load (std::memory_order_relaxed))
            return std::nullopt;

        // Compared as the parameter keeps the port's value: a port between the
        // parameter's steps (automation, a host's slider) is no disagreement.
        const auto& parameter = processor.parameter (static_cast<product::ParameterIndex> (index));
        const float playing = parameter.convertFrom0to1 (parameter.getValue());
        const float portAsKept = parameter.convertFrom0to1 (parameter.convertTo0to1 (portValue));
        return playing != portAsKept ? std::optional<float> (playing) : std::nullopt;
    }

    product::Processor& playingProcessor() noexcept { return processor; }

private:
    void prepare()
    {
        processor.setRateAndBufferSizeDetails (sampleRate, maximumBlock);
        processor.prepareToPlay (sampleRate, maximumBlock);
        trace.prepare (sampleRate);
    }

    // The block's gain into the trace, and a redraw asked of the host when the trace
    // moved, at most 30 times a second (the host's queue_draw is callable here).
    void traceGain (float gain, std::uint32_t numSamples) noexcept
    {
        const bool moved = trace.add (gain, numSamples);
        sinceLastDraw += numSamples;

        if (moved && static_cast<double> (sinceLastDraw) >= sampleRate / maximumDrawsPerSecond)
        {
            sinceLastDraw = 0;
            queueDraw->queueDraw (queueDraw->handle);
        }
    }

    // The processor works in place on the output buffers. A host may hand one
    // buffer to an input and to the other channel's output (LV2 lets it share
    // buffers unless a plug-in forbids it), so the order of the copies matters, and
    // a crossed pair is swapped. The block stays whole: the processor's ramps step
    // once per block.
    void copyInputsToOutputs (size_t length) noexcept
    {
        static_assert (lv2::numChannels == 2);
        const auto copy = [this, length] (size_t channel)
        {
            if (inputs[channel] == nullptr)
                std::fill_n (outputs[channel], length, 0.0f);
            else if (inputs[channel] != outputs[channel])
                std::memmove (outputs[channel], inputs[channel], length * sizeof (float));
        };

        if (inputs[0] == outputs[1] && inputs[1] == outputs[0] && outputs[0] != outputs[1])
        {
            std::swap_ranges (outputs[0], outputs[0] + length, outputs[1]);
        }
        else if (inputs[1] == outputs[0])
        {
            copy (1);
            copy (0);
        }
        else
        {
            copy (0);
            copy (1);
        }
    }

    // A port whose value moved since the last block reaches its parameter as a host's
    // automation does, without the framework's locks; ports left alone leave the
    // parameter alone, so a restored state keeps its values until the host changes them.
    void applyControlPorts()
    {
        for (size_t i = 0; i < product::numParameters; ++i)
        {
            if (controls[i] == nullptr)
                continue;

            const float value = *controls[i];

            if (value == applied[i].load (std::memory_order_relaxed) || !std::isfinite (value))
                continue;

            applied[i].store (value, std::memory_order_relaxed);
            const auto index = static_cast<product::ParameterIndex> (i);
            processor.setFromAudioThread (index, processor.parameter (index).convertTo0to1 (value));
        }
    }

    // Before the processor: the framework is set up first and shut down last.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::SharedResourcePointer<lv2::MessageThread> messageThread;
    const std::unique_ptr<juce::AudioProcessor> processorOwner = lv2::createProcessor();

    const double sampleRate;
    const int maximumBlock;
    LV2_URID_Map* const map;
    const lv2::InlineDisplayQueueDraw* const queueDraw;
    product::Processor& processor;
    LV2_URID stateKey = 0, stringType = 0, sequenceType = 0;

    std::array<const float*, product::numParameters> controls{};
    std::array<std::atomic<float>, product::numParameters> applied{}; // read by the UI's thread too
    std::array<const float*, lv2::numChannels> inputs{};
    std::array<float*, lv2::numChannels> outputs{};
    const float* enabled = nullptr;
    const float* freeWheeling = nullptr;
    float* latency = nullptr;
    LV2_Atom_Sequence* events = nullptr;

    juce::MidiBuffer midi;

    static constexpr double maximumDrawsPerSecond = 30.0;
    lv2::GainTrace trace;
    std::uint64_t sinceLastDraw = 0;
    lv2::TracePicture picture; // the host's GUI thread only
};

Instance& instanceOf (LV2_Handle handle) { return *static_cast<Instance*> (handle); }

LV2_Handle instantiate (const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features)
{
    try
    {
        return new Instance (rate, findFeatures (features));
    }
    catch (...)
    {
        return nullptr;
    }
}

LV2_State_Status saveState (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, std::uint32_t,
                            const LV2_Feature* const*)
{
    return instanceOf (handle).save (store, state);
}

LV2_State_Status restoreState (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, std::uint32_t,
                               const LV2_Feature* const*)
{
    return instanceOf (handle).restore (retrieve, state);
}

const LV2_State_Interface stateInterface{ saveState, restoreState };
const lv2::InlineDisplayInterface inlineDisplay{ [] (void* handle, std::uint32_t width, std::uint32_t maximumHeight)
                                                 { return instanceOf (handle).renderInlineDisplay (width, maximumHeight); } };

const void* extensionData (const char* uri)
{
    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return &stateInterface;
    if (product::hasInlineDisplay && std::strcmp (uri, lv2::inlineDisplayInterfaceUri) == 0)
        return &inlineDisplay;
    return nullptr;
}

const LV2_Descriptor descriptor{
    product::identity::lv2Uri,
    instantiate,
    [] (LV2_Handle handle, std::uint32_t port, void* data) { instanceOf (handle).connect (port, data); },
    [] (LV2_Handle handle) { instanceOf (handle).activate(); },
    [] (LV2_Handle handle, std::uint32_t numSamples) { instanceOf (handle).run (numSamples); },
    [] (LV2_Handle) {},
    [] (LV2_Handle handle) { delete static_cast<Instance*> (handle); },
    extensionData,
};
} // namespace

std::optional<float> corvane::lv2::valueHeldAgainstPort (LV2_Handle instance, std::size_t parameter, float portValue)
{
    return instanceOf (instance).heldAgainstPort (parameter, portValue);
}

void corvane::lv2::showPlayingInstance (LV2_Handle instance, juce::AudioProcessor& uiProcessor)
{
    if (auto* shown = dynamic_cast<product::Processor*> (&uiProcessor))
        product::showPlaying (*shown, instanceOf (instance).playingProcessor());
}

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (std::uint32_t index) { return index == 0 ? &descriptor : nullptr; }
