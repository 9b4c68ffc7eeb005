#pragma once

#include "Description.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace corvane::aax
{
// The host's chunk record: the host fills in the identity fields, the plug-in
// only the size and the data.
struct ChunkRecord
{
    FourCC chunkId = 0;
    std::int32_t version = 0;
    std::string name;
    std::int32_t size = 0;
    std::vector<char> data;
};

// What the host hears from an instance about its own copies of the parameters.
class HostParameterListener
{
public:
    virtual ~HostParameterListener() = default;
    virtual void hostValueUpdated (const std::string& parameterId, double normalisedValue) = 0;
    virtual void gestureBegan (const std::string&) {}
    virtual void gestureEnded (const std::string&) {}
};

// One instance of a component, as the host drives it: a processor made through
// the plug-in's factory, the host's copies of its parameters, the layer's bypass
// and the two chunks.
class Instance final : private juce::AudioProcessorListener
{
public:
    Instance (StemFormat inputStemFormat, StemFormat outputStemFormat);
    explicit Instance (const ComponentDescription& component);
    ~Instance() override;

    // Applies the component's layout, prepares the processor and publishes the
    // parameters; -20009 for a stem-format pair the processor refuses.
    Result initialise (double sampleRate, int maximumBlockSize);
    bool isInitialised() const noexcept { return initialised; }
    int getLatencySamples() const noexcept { return latencySamples; }
    int getNumInputChannels() const noexcept { return numInputs; }
    int getNumOutputChannels() const noexcept { return numOutputs; }

    // One block on the audio thread: inputs and outputs as many as the component's
    // stem formats name; they may be the same buffers.
    void process (const float* const* inputs, float* const* outputs, int numSamples) noexcept;

    // Host parameters, addressed by identifier, normalised to [0, 1].
    const std::vector<ParameterDescription>& getParameters() const noexcept { return parameters; }
    Result getParameterNormalised (const std::string& parameterId, double& value) const;
    Result setParameterNormalised (const std::string& parameterId, double value);
    Result getParameterText (const std::string& parameterId, double normalisedValue, int maximumLength, std::string& text) const;
    Result getParameterValueFromText (const std::string& parameterId, const std::string& text, double& value) const;
    void setHostListener (HostParameterListener* listener) noexcept { hostListener = listener; }

    // Chunks: `elck` (the host-side parameter values) at index 0, `juce` (the
    // processor's saved state) at index 1.
    int getNumChunks() const noexcept { return 2; }
    Result getChunkIdFromIndex (int index, FourCC& chunkId) const;
    Result getChunkSize (FourCC chunkId, std::uint32_t& size);
    Result getChunk (FourCC chunkId, ChunkRecord& chunk);
    Result setChunk (FourCC chunkId, const ChunkRecord& chunk);

    juce::AudioProcessor& getProcessor() noexcept { return *processor; }

private:
    struct HostParameter
    {
        juce::AudioProcessorParameter* parameter = nullptr; // none for the bypass
        std::atomic<double> value{ 0.0 };
    };

    struct ChunkBuffer
    {
        juce::MemoryBlock data;
        bool ready = false;
    };

    int indexOf (const std::string& parameterId) const noexcept;
    void publishParameters();
    void setHostCopy (size_t index, double value, bool tellHost);
    void processSlice (int numSamples) noexcept;

    juce::MemoryBlock writeParameterChunk() const;
    void readParameterChunk (const char* data, size_t size);

    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;

    const StemFormat inputStemFormat;
    const StemFormat outputStemFormat;
    std::unique_ptr<juce::AudioProcessor> processor;

    bool initialised = false;
    int latencySamples = 0;
    int numInputs = 0;
    int numOutputs = 0;
    int maximumBlock = 0;

    std::vector<ParameterDescription> parameters;
    std::unique_ptr<HostParameter[]> hostParameters;
    size_t bypassIndex = 0;
    std::atomic<bool> bypassed{ false };
    HostParameterListener* hostListener = nullptr;

    // The block is processed in place in the output channels.
    std::vector<float*> channelPointers;
    juce::AudioBuffer<float> blockView;
    juce::MidiBuffer noMidi;

    std::mutex chunkLock;
    std::map<std::thread::id, ChunkBuffer> chunkBuffers;

    JUCE_DECLARE_NON_COPYABLE (Instance)
};
} // namespace corvane::aax
