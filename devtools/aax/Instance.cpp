#include "Instance.h"

#include "StemFormats.h"

#include <cmath>

namespace corvane::aax
{
namespace
{
// Set while a host change is handed to the processor on this thread, so the
// processor's echo of it is not reported back to the host as an edit of its own.
thread_local const void* hostChangeInProgress = nullptr;

int channelCountOf (StemFormat format)
{
    const auto set = stems::channelSetFor (format);
    return set ? set->size() : 0;
}

int totalChannels (const juce::Array<juce::AudioChannelSet>& buses)
{
    int total = 0;

    for (const auto& bus : buses)
        total += bus.size();

    return total;
}
} // namespace

Instance::Instance (StemFormat input, StemFormat output) :
    inputStemFormat (input), outputStemFormat (output), processor (createPluginFilter()), numInputs (channelCountOf (input)),
    numOutputs (channelCountOf (output))
{
    processor->addListener (this);
}

Instance::Instance (const ComponentDescription& component) : Instance (component.inputStemFormat, component.outputStemFormat) {}

Instance::~Instance()
{
    processor->removeListener (this);

    if (initialised)
        processor->releaseResources();
}

Result Instance::initialise (double sampleRate, int maximumBlockSize)
{
    if (!(sampleRate > 0.0) || maximumBlockSize <= 0)
        return errors::invalidArgument;

    const auto layout = layoutForStemFormats (*processor, inputStemFormat, outputStemFormat);

    // The block is processed in the output channels, which must hold every
    // channel the processor works on.
    if (!layout || numOutputs < juce::jmax (totalChannels (layout->inputBuses), totalChannels (layout->outputBuses)) ||
        !processor->setBusesLayout (*layout))
        return errors::incompatibleStemFormats;

    processor->setNonRealtime (false);
    processor->setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    processor->prepareToPlay (sampleRate, maximumBlockSize);

    maximumBlock = maximumBlockSize;
    channelPointers.assign (static_cast<size_t> (numOutputs), nullptr);
    latencySamples = processor->getLatencySamples();

    if (hostParameters == nullptr)
        publishParameters();

    initialised = true;
    return errors::none;
}

void Instance::publishParameters()
{
    auto published = describeParameters (*processor);
    auto copies = std::make_unique<HostParameter[]> (published.size());

    for (size_t i = 0; i < published.size(); ++i)
    {
        if (published[i].id == masterBypassId)
        {
            bypassIndex = i;
            copies[i].value = published[i].defaultNormalised;
            continue;
        }

        for (auto* parameter : processor->getParameters())
        {
            const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (parameter);

            if (hosted != nullptr && hosted->getParameterID().toStdString() == published[i].id)
            {
                copies[i].parameter = parameter;
                copies[i].value = static_cast<double> (parameter->getValue());
            }
        }
    }

    parameters = std::move (published);
    hostParameters = std::move (copies);
}

void Instance::process (const float* const* inputs, float* const* outputs, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    const auto copied = juce::jmin (numInputs, numOutputs);

    for (int channel = 0; channel < numOutputs; ++channel)
    {
        if (!initialised || channel >= copied)
            juce::FloatVectorOperations::clear (outputs[channel], numSamples);
        else if (outputs[channel] != inputs[channel])
            juce::FloatVectorOperations::copy (outputs[channel], inputs[channel], numSamples);
    }

    if (!initialised)
        return;

    // The processor was promised blocks of at most the prepared size.
    for (int offset = 0; offset < numSamples; offset += maximumBlock)
    {
        for (size_t channel = 0; channel < channelPointers.size(); ++channel)
            channelPointers[channel] = outputs[channel] + offset;

        processSlice (juce::jmin (maximumBlock, numSamples - offset));
    }
}

void Instance::processSlice (int numSamples) noexcept
{
    blockView.setDataToReferTo (channelPointers.data(), numOutputs, numSamples);

    if (processor->isSuspended())
        blockView.clear();
    else if (bypassed.load (std::memory_order_relaxed))
        processor->processBlockBypassed (blockView, noMidi);
    else
        processor->processBlock (blockView, noMidi);

    noMidi.clear();
}

int Instance::indexOf (const std::string& parameterId) const noexcept
{
    if (hostParameters == nullptr)
        return -1;

    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].id == parameterId)
            return static_cast<int> (i);

    return -1;
}

Result Instance::getParameterNormalised (const std::string& parameterId, double& value) const
{
    const auto index = indexOf (parameterId);

    if (index < 0)
        return errors::unknownParameter;

    value = hostParameters[static_cast<size_t> (index)].value.load();
    return errors::none;
}

Result Instance::setParameterNormalised (const std::string& parameterId, double value)
{
    const auto index = indexOf (parameterId);

    if (index < 0)
        return errors::unknownParameter;

    if (!std::isfinite (value))
        return errors::invalidArgument;

    value = juce::jlimit (0.0, 1.0, value);
    auto& copy = hostParameters[static_cast<size_t> (index)];

    if (copy.parameter == nullptr)
    {
        const bool on = value >= 0.5;
        copy.value = on ? 1.0 : 0.0;
        bypassed = on;
        return errors::none;
    }

    copy.value = value;
    hostChangeInProgress = this;
    copy.parameter->setValue (static_cast<float> (value));
    copy.parameter->sendValueChangedMessageToListeners (static_cast<float> (value));
    hostChangeInProgress = nullptr;
    return errors::none;
}

Result Instance::getParameterText (const std::string& parameterId, double normalisedValue, int maximumLength, std::string& text) const
{
    const auto index = indexOf (parameterId);

    if (index < 0)
        return errors::unknownParameter;

    const auto* parameter = hostParameters[static_cast<size_t> (index)].parameter;
    const auto value = static_cast<float> (juce::jlimit (0.0, 1.0, normalisedValue));
    const auto full = parameter != nullptr ? parameter->getText (value, maximumLength) : juce::String (value >= 0.5f ? "On" : "Off");
    text = full.substring (0, juce::jmax (0, maximumLength)).toStdString();
    return errors::none;
}

Result Instance::getParameterValueFromText (const std::string& parameterId, const std::string& text, double& value) const
{
    const auto index = indexOf (parameterId);

    if (index < 0)
        return errors::unknownParameter;

    const auto* parameter = hostParameters[static_cast<size_t> (index)].parameter;
    const auto typed = juce::String (text).trim();

    if (parameter != nullptr)
        value = static_cast<double> (parameter->getValueForText (typed));
    else
        value = typed.equalsIgnoreCase ("on") || typed.getIntValue() != 0 ? 1.0 : 0.0;

    return errors::none;
}

void Instance::setHostCopy (size_t index, double value, bool tellHost)
{
    hostParameters[index].value = value;

    if (tellHost && hostListener != nullptr)
        hostListener->hostValueUpdated (parameters[index].id, value);
}

void Instance::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    if (hostChangeInProgress == this || hostParameters == nullptr)
        return;

    for (size_t i = 0; i < parameters.size(); ++i)
        if (auto* parameter = hostParameters[i].parameter; parameter != nullptr && parameter->getParameterIndex() == parameterIndex)
            setHostCopy (i, static_cast<double> (newValue), true);
}

void Instance::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    if (hostParameters == nullptr || hostListener == nullptr)
        return;

    for (size_t i = 0; i < parameters.size(); ++i)
        if (auto* parameter = hostParameters[i].parameter; parameter != nullptr && parameter->getParameterIndex() == parameterIndex)
            hostListener->gestureBegan (parameters[i].id);
}

void Instance::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    if (hostParameters == nullptr || hostListener == nullptr)
        return;

    for (size_t i = 0; i < parameters.size(); ++i)
        if (auto* parameter = hostParameters[i].parameter; parameter != nullptr && parameter->getParameterIndex() == parameterIndex)
            hostListener->gestureEnded (parameters[i].id);
}

Result Instance::getChunkIdFromIndex (int index, FourCC& chunkId) const
{
    if (index == 0)
        chunkId = parameterChunkId;
    else if (index == 1)
        chunkId = stateChunkId;
    else
        return errors::invalidChunkIndex;

    return errors::none;
}

Result Instance::getChunkSize (FourCC chunkId, std::uint32_t& size)
{
    if (chunkId == parameterChunkId)
    {
        size = static_cast<std::uint32_t> (writeParameterChunk().getSize());
        return errors::none;
    }

    if (chunkId != stateChunkId)
        return errors::unknownChunk;

    // Saved outside the lock: the processor takes its own.
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    size = static_cast<std::uint32_t> (state.getSize());

    const std::lock_guard<std::mutex> lock (chunkLock);
    auto& buffer = chunkBuffers[std::this_thread::get_id()];
    buffer.data = std::move (state);
    buffer.ready = true;
    return errors::none;
}

Result Instance::getChunk (FourCC chunkId, ChunkRecord& chunk)
{
    if (chunkId == parameterChunkId)
    {
        const auto data = writeParameterChunk();
        chunk.size = static_cast<std::int32_t> (data.getSize());
        chunk.data.assign (data.begin(), data.end());
        return errors::none;
    }

    if (chunkId != stateChunkId)
        return errors::unknownChunk;

    const std::lock_guard<std::mutex> lock (chunkLock);
    const auto found = chunkBuffers.find (std::this_thread::get_id());

    if (found == chunkBuffers.end() || !found->second.ready)
        return errors::chunkNotReady;

    const auto& data = found->second.data;
    chunk.size = static_cast<std::int32_t> (data.getSize());
    chunk.data.assign (data.begin(), data.end());
    found->second.ready = false;
    return errors::none;
}

Result Instance::setChunk (FourCC chunkId, const ChunkRecord& chunk)
{
    if (chunk.size < 0 || static_cast<size_t> (chunk.size) > chunk.data.size())
        return errors::invalidArgument;

    if (chunkId == parameterChunkId)
    {
        readParameterChunk (chunk.data.data(), static_cast<size_t> (chunk.size));
        return errors::none;
    }

    if (chunkId != stateChunkId)
        return errors::unknownChunk;

    processor->setStateInformation (chunk.data.data(), chunk.size);

    // The host's controls and automation must show the restored values.
    if (hostParameters != nullptr)
        for (size_t i = 0; i < parameters.size(); ++i)
            if (auto* parameter = hostParameters[i].parameter)
                setHostCopy (i, static_cast<double> (parameter->getValue()), true);

    return errors::none;
}

// The host-side record: the number of values, then each identifier as
// zero-terminated UTF-8 followed by its normalised value as a little-endian double.
juce::MemoryBlock Instance::writeParameterChunk() const
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    const auto count = hostParameters != nullptr ? parameters.size() : size_t{ 0 };
    out.writeInt (static_cast<int> (count));

    for (size_t i = 0; i < count; ++i)
    {
        out.writeString (juce::String (parameters[i].id));
        out.writeDouble (hostParameters[i].value.load());
    }

    out.flush();
    return block;
}

void Instance::readParameterChunk (const char* data, size_t size)
{
    juce::MemoryInputStream in (data, size, false);
    const auto count = in.readInt();

    for (int i = 0; i < count && !in.isExhausted(); ++i)
    {
        const auto id = in.readString().toStdString();

        if (in.getNumBytesRemaining() < 8)
            return;

        setParameterNormalised (id, in.readDouble());
    }
}
} // namespace corvane::aax
