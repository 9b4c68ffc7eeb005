#include "RenderEngine.h"

#include "CorvaneEngine.h"
#include "EngineSetup.h"
#include "ParameterText.h"
#include "StudioEngine.h"
#include "StudioFlags.h"
#include "StudioIdentity.h"

namespace corvane::render
{
namespace
{
// Corvane Studio: its own parameters and state, and the attack and sustain gains
// its signal path reports for each block.
class StudioRender final : public RenderEngine
{
public:
    juce::String productName() const override { return studio::identity::productName; }

    juce::String loadState (const juce::File& file) override
    {
        auto error = render::loadState (engine.parameters, file, productName());

        if (CorvaneEngine other; error.isNotEmpty() && takesState (other.parameters, file))
            return "state file " + file.getFullPathName().quoted ('\'') + " is a Corvane state; leave out --studio to render with it";

        return error;
    }

    // Kept until the engine is prepared: a host prepares the plug-in with what it
    // holds (its defaults, or a restored state) and sets its controls after, so the
    // settings glide in at the start, as --preroll 0 keeps.
    void applyParameters (const Options& options) override { flagValues = options.studioParameters; }

    void saveState (juce::MemoryBlock& destData) override { engine.parameters.save (destData); }

    // "attack 50.0 %, ..., stereo-mode Mid/Side, ...": each as its flag names it, in
    // the text the plug-in shows.
    juce::String describeSettings() const override
    {
        juce::StringArray parts;

        for (size_t i = 0; i < studio::numParameters; ++i)
        {
            const auto index = static_cast<studio::ParameterIndex> (i);
            const auto& info = studio::parameterTable[i];
            const auto text = valueText (info, studio::valueLabels (index), engine.get (index));
            const bool named = text.isNotEmpty() && !juce::CharacterFunctions::isDigit (text.getLastCharacter());
            parts.add (studioflags::flagFor (index).substring (2) + " " + text +
                       (named || juce::String (info.unit).isEmpty() ? juce::String() : " " + juce::String (info.unit)));
        }

        return parts.joinIntoString (", ");
    }

    float outputTrimDb() const override { return engine.get (studio::trimIndex); }

    void prepare (double sampleRate, int blockSize, bool) override
    {
        engine.prepare (sampleRate, blockSize);

        for (size_t i = 0; i < studio::numParameters; ++i)
            if (const auto value = flagValues[i])
                engine.set (static_cast<studio::ParameterIndex> (i), *value);
    }

    void processSilence (juce::AudioBuffer<float>& scratch) override
    {
        scratch.clear();
        engine.process (scratch.getArrayOfWritePointers(), scratch.getNumChannels(), scratch.getNumSamples());
    }

    void settle (juce::AudioBuffer<float>& scratch) override
    {
        // The targets reach the glides at the start of a block, so at least one block
        // runs; silence leaves the detector, the filters and the limiter's look-ahead
        // empty, as a host's idle time does. The glides step per sample, so blocks of
        // one sample stop exactly where the last one lands.
        juce::AudioBuffer<float> oneSample (scratch.getArrayOfWritePointers(), scratch.getNumChannels(), 1);

        do
        {
            oneSample.clear();
            engine.process (oneSample.getArrayOfWritePointers(), oneSample.getNumChannels(), 1);
        } while (engine.signalPath.isGliding());
    }

    int latencySamples() const override { return engine.signalPath.latencySamples(); }

    void process (float* const* channels, int numChannels, int numSamples) noexcept override
    {
        engine.process (channels, numChannels, numSamples);
    }

    const float* const* measureShaping (Analysis& analysis, juce::int64 position, const float* const* dry, int numChannels, int numSamples,
                                        std::optional<float>) override
    {
        // The gains are the shaping's own: the trims, the mix and the ceiling are not in them.
        const auto gains = engine.signalPath.lastBlockGains();
        analysis.addBlockGains (position, dry, numChannels, numSamples, gains.attackDb, gains.sustainDb);
        return nullptr;
    }

private:
    studio::StudioEngine engine;
    decltype (Options::studioParameters) flagValues{};
};
} // namespace

std::unique_ptr<RenderEngine> makeStudioEngine() { return std::make_unique<StudioRender>(); }
} // namespace corvane::render
