#include "CorvaneEngine.h"

namespace corvane
{
CorvaneEngine::CorvaneEngine() : parameters (parameterTable.data(), parameterTable.size())
{
    // As the plug-in's processor: any change hands every parameter's value on.
    parameters.onChange = [this] (size_t, float)
    {
        for (size_t i = 0; i < numParameters; ++i)
            signalPath.post (static_cast<ParameterIndex> (i), parameters.get (i));
    };
}

void CorvaneEngine::prepare (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    signalPath.prepare (sampleRate, maximumExpectedSamplesPerBlock);

    for (size_t i = 0; i < numParameters; ++i)
        signalPath.post (static_cast<ParameterIndex> (i), parameters.get (i));
}
} // namespace corvane
