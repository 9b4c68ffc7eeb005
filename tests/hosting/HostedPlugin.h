#pragma once

#include "MessageLoop.h"
#include "ParameterInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

// Loads the built plug-in files through the framework's own hosting classes, the
// way a host would, and runs audio through any processor block by block.
namespace hosting
{
enum class Format
{
    vst3,
    lv2
};

// Which of the two plug-ins.
enum class Product
{
    corvane,
    studio
};

const char* formatName (Format format);

// The built plug-in file of a format; an empty file when that format is not built.
// CORVANE_HOSTED_VST3 / CORVANE_HOSTED_LV2 (CORVANE_STUDIO_HOSTED_VST3 / _LV2 for
// Corvane Studio) name another copy of a bundle instead, such as one unpacked from
// the Debian package.
juce::File artefactFor (Format format, Product product = Product::corvane);

// One host of one plug-in: the two plug-in formats, kept for as long as instances
// made by them.
class PluginHost
{
public:
    explicit PluginHost (Product product = Product::corvane);
    ~PluginHost();

    // A new instance prepared for sampleRate and blockSize by the format itself (the
    // VST3 instance is not yet active; the LV2 instance already runs its plug-in at
    // that rate). Null, with the reason in error, when loading fails.
    std::unique_ptr<juce::AudioPluginInstance> load (Format format, double sampleRate, int blockSize, juce::String& error);

private:
    juce::PluginDescription describe (Format format, juce::String& error);

    const Product product;
    juce::VST3PluginFormat vst3;
    const juce::TemporaryFile lv2Home; // what the LV2 format takes for HOME
    std::unique_ptr<juce::LV2PluginFormat> lv2;
};

// The plug-in in this process, as the built one is made.
std::unique_ptr<juce::AudioProcessor> createInProcess (Product product);

// The plug-in's parameter table, in the host's order.
std::vector<corvane::ParameterInfo> parameterTableOf (Product product);

// Called before each block with the block index; returns true when that block
// should go through processBlockBypassed instead of processBlock.
using BeforeBlock = std::function<bool (int block)>;

// Runs input through processor in blocks of at most blockSize samples (the last
// block may be shorter) on the calling thread and returns the output.
juce::AudioBuffer<float> render (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input, int blockSize,
                                 const BeforeBlock& beforeBlock = {});

// Applies layout (mono or stereo on both sides) and prepares the processor.
bool prepare (juce::AudioProcessor& processor, const juce::AudioChannelSet& layout, double sampleRate, int blockSize);

// The parameter of processor with the display name, or null.
juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& processor, const juce::String& name);

// Index of the first sample where a and b differ (by bits), or -1 when identical.
struct Difference
{
    int channel = -1;
    int sample = -1;
    float expected = 0.0f, actual = 0.0f;
};
Difference firstDifference (const juce::AudioBuffer<float>& expected, const juce::AudioBuffer<float>& actual);
} // namespace hosting
