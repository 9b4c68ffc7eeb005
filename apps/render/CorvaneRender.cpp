#include "RenderEngine.h"

#include "CorvaneIdentity.h"
#include "EngineSetup.h"
#include "StudioEngine.h"

namespace corvane::render
{
namespace
{
// Corvane, with its trims probe: a twin with the same settings fed the input 360 dB
// down. That is far too quiet for its detector to shape anything, so it applies
// the trims alone, start-up glide included; dividing its output out of the real
// one leaves the shaping's own boost.
class CorvaneRender final : public RenderEngine
{
public:
    juce::String productName() const override { return identity::productName; }

    juce::String loadState (const juce::File& file) override
    {
        auto error = render::loadState (engine, file);

        if (studio::StudioEngine other; error.isNotEmpty() && takesState (other.parameters, file))
            return "state file " + file.getFullPathName().quoted ('\'') + " is a Corvane Studio state; add --studio to render with it";

        return error;
    }

    void applyParameters (const Options& options) override { render::applyParameters (engine, options); }
    void saveState (juce::MemoryBlock& destData) override { engine.parameters.save (destData); }
    juce::String describeSettings() const override { return render::describeSettings (engine); }
    float outputTrimDb() const override { return engine.get (outputIndex); }

    void prepare (double sampleRate, int blockSize, bool inputWithinFullScale) override
    {
        for (size_t i = 0; i < engine.parameters.size(); ++i)
            trimsProbe.parameters.setNormalisedFromHost (i, engine.parameters.normalised (i));

        for (auto* p : { &engine, &trimsProbe })
            p->prepare (sampleRate, blockSize);

        withinFullScale = inputWithinFullScale;
    }

    void processSilence (juce::AudioBuffer<float>& scratch) override
    {
        for (auto* p : { &engine, &trimsProbe })
        {
            scratch.clear();
            p->process (scratch.getArrayOfWritePointers(), scratch.getNumChannels(), scratch.getNumSamples());
        }
    }

    void settle (juce::AudioBuffer<float>& scratch) override
    {
        render::settle (engine, scratch);
        render::settle (trimsProbe, scratch);
    }

    int latencySamples() const override { return 0; }

    void process (float* const* channels, int numChannels, int numSamples) noexcept override
    {
        engine.process (channels, numChannels, numSamples);
    }

    const float* const* measureShaping (Analysis&, juce::int64, const float* const* dry, int numChannels, int numSamples,
                                        std::optional<float> finalGain) override
    {
        constexpr float probeScale = 0x1p-60f;
        probe.setSize (numChannels, numSamples, false, false, true);

        for (int c = 0; c < numChannels; ++c)
            probe.copyFrom (c, 0, dry[c], numSamples, probeScale);

        // Where the file's samples stay within full scale, the probe's input leaves
        // every shaping factor exactly 1 (its detector stays below 2^-53), so its
        // followers need not run. Float and lossy files may hold samples far beyond
        // full scale, and run the whole probe.
        if (withinFullScale)
            trimsProbe.processTrimsOnly (probe.getArrayOfWritePointers(), numChannels, numSamples);
        else
            trimsProbe.process (probe.getArrayOfWritePointers(), numChannels, numSamples);

        probe.applyGain (1.0f / probeScale); // a power of two: exact both ways

        // After the processor, on the output alone; the probe follows it so that the
        // boost measured is still the shaping's own.
        if (finalGain)
            probe.applyGain (*finalGain);

        return probe.getArrayOfReadPointers();
    }

private:
    CorvaneEngine engine, trimsProbe;
    juce::AudioBuffer<float> probe;
    bool withinFullScale = false;
};
} // namespace

std::unique_ptr<RenderEngine> makeCorvaneEngine() { return std::make_unique<CorvaneRender>(); }
} // namespace corvane::render
