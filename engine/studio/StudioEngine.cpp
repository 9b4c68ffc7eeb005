#include "StudioEngine.h"

namespace corvane::studio
{
StudioEngine::StudioEngine() :
    parameters (parameterTable.data(), parameterTable.size(), stateFormat,
                [] (size_t index) { return valueLabels (static_cast<ParameterIndex> (index)); })
{
    // As the plug-in's processor: each change is posted as it happens.
    parameters.onChange = [this] (size_t index, float value) { signalPath.post (static_cast<ParameterIndex> (index), value); };
}

void StudioEngine::prepare (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // The processor posts every value before it prepares the signal path.
    postAll();
    signalPath.prepare (sampleRate, maximumExpectedSamplesPerBlock);
}

void StudioEngine::postAll() noexcept
{
    for (size_t i = 0; i < numParameters; ++i)
        signalPath.post (static_cast<ParameterIndex> (i), parameters.get (i));
}
} // namespace corvane::studio
